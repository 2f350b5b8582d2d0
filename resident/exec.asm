; DOS's EXEC (function 4B00h) for KOBHOST /R: loads and runs a program and
; returns when it ends. DOS before version 3 keeps no register through it,
; not even SS:SP, so the stack is put back from the code segment.
;
;   uint32_t dos_exec(uint16_t path, uint16_t block)
;
; path and block are offsets in the program's one segment: the program's
; file name, and DOS's parameter block (the environment's segment and the far
; pointers of the command tail and two FCBs). Returns 0, or 10000h plus DOS's
; error code when it could not start the program.

bits 16
section .text

global dos_exec

dos_exec:
    push ebp
    push esi
    push edi
    push ebx
    push ds
    push es
    push fs
    push gs
    mov dx, [esp+28]        ; past the return address (4) and the 24 bytes above
    mov bx, [esp+32]
    mov [cs:saved_esp], esp
    mov [cs:saved_ss], ss
    mov ax, 4B00h
    int 21h
    cli
    mov ss, [cs:saved_ss]
    mov esp, [cs:saved_esp]
    sti
    cld
    movzx eax, ax
    jnc .started
    or eax, 10000h
    jmp short .back
.started:
    xor eax, eax
.back:
    pop gs
    pop fs
    pop es
    pop ds
    pop ebx
    pop edi
    pop esi
    pop ebp
    o32 ret

section .data
saved_esp: dd 0
saved_ss: dw 0
