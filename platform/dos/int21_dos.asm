; The real INT 21h for KOB's DOS programs: see int21_dos.h.
;
; gcc's 16-bit code is 32-bit code with operand-size prefixes: it calls with
; a 32-bit return address and takes its arguments at [esp+4] on. It expects
; EBX, ESI, EDI and EBP kept, and DS = ES = SS on return.

bits 16
section .text

global dos_int21
global dos_call_vector
global dos_segment

%include "platform/dos/dos_regs.inc"

dos_int21:
    xor eax, eax
    jmp short dos_common

dos_call_vector:
    mov eax, [esp+8]

dos_common:
    push ebp
    mov ebp, esp
    push esi
    push edi
    push ebx
    push ds
    push es
    mov [cs:vector], eax
    mov bx, [bp+8]          ; the register block
    push bx                 ; kept at [bp-18]
    mov ax, [bx+R_AX]
    mov cx, [bx+R_CX]
    mov dx, [bx+R_DX]
    mov si, [bx+R_SI]
    mov di, [bx+R_DI]
    mov es, [bx+R_ES]
    push word [bx+R_DS]
    mov bx, [bx+R_BX]
    pop ds
    cmp dword [cs:vector], 0
    jne .through_vector
    int 21h
    jmp short .answered
.through_vector:
    pushf
    call far [cs:vector]
.answered:
    pushf
    push ds
    push bx
    mov bx, ss
    mov ds, bx
    mov bx, [bp-18]
    mov [bx+R_AX], ax
    mov [bx+R_CX], cx
    mov [bx+R_DX], dx
    mov [bx+R_SI], si
    mov [bx+R_DI], di
    mov [bx+R_ES], es
    pop ax
    mov [bx+R_BX], ax
    pop ax
    mov [bx+R_DS], ax
    pop ax
    and ax, 1
    mov [bx+R_CARRY], ax
    add sp, 2
    pop es
    pop ds
    pop ebx
    pop edi
    pop esi
    pop ebp
    o32 ret

dos_segment:
    xor eax, eax
    mov ax, cs
    o32 ret

section .bss
vector: resd 1
