; KOBHOST's INT 21h entry: the calls it answers or records go to C++ on a
; stack of its own; everything else goes straight on to DOS.
;
; C++ (kobhost_on_int21 in resident.cpp) gets the caller's registers in
; HookRegs and returns 0 to give the caller the registers it left there, or 1
; to pass the call on to DOS unchanged (function 4Ch, which does not return).
; The caller's flags are kept: no call of the host reports through carry.

bits 16
section .text

extern kobhost_on_int21
global kobhost_int21_entry
global kobhost_old_int21
global HookRegs

%include "platform/dos/dos_regs.inc"

; The calls that go to C++ (see resident.h).
%define HOST_FUNCTION 20CAh
%define PRIVATE_FUNCTION 20CBh

HOOK_STACK_BYTES equ 4096

kobhost_int21_entry:
    cmp ax, HOST_FUNCTION
    je .ours
    cmp ax, PRIVATE_FUNCTION
    je .ours
    cmp ah, 19h
    je .ours
    cmp ah, 0Eh
    je .ours
    cmp ah, 4Ch
    je .ours
    jmp far [cs:kobhost_old_int21]
.ours:
    mov [cs:HookRegs+R_AX], ax
    mov [cs:HookRegs+R_BX], bx
    mov [cs:HookRegs+R_CX], cx
    mov [cs:HookRegs+R_DX], dx
    mov [cs:HookRegs+R_SI], si
    mov [cs:HookRegs+R_DI], di
    mov [cs:HookRegs+R_ES], es
    mov [cs:HookRegs+R_DS], ds
    mov [cs:caller_ss], ss
    mov [cs:caller_sp], sp
    mov ax, cs
    mov ds, ax
    mov es, ax
    cli
    mov ss, ax
    mov esp, hook_stack_top     ; the upper half of ESP zeroed as well
    sti
    cld
    pushad
    push fs
    push gs
    push dword HookRegs
    call dword kobhost_on_int21
    add esp, 4
    mov [pass_on], al
    pop gs
    pop fs
    popad
    cli
    mov ss, [cs:caller_ss]
    mov sp, [cs:caller_sp]
    sti
    mov ax, [cs:HookRegs+R_AX]
    mov bx, [cs:HookRegs+R_BX]
    mov cx, [cs:HookRegs+R_CX]
    mov dx, [cs:HookRegs+R_DX]
    mov si, [cs:HookRegs+R_SI]
    mov di, [cs:HookRegs+R_DI]
    mov es, [cs:HookRegs+R_ES]
    mov ds, [cs:HookRegs+R_DS]
    cmp byte [cs:pass_on], 0
    jne .pass_on
    iret
.pass_on:
    jmp far [cs:kobhost_old_int21]

section .data
kobhost_old_int21: dd 0

section .bss
alignb 4
HookRegs: resw 9
caller_ss: resw 1
caller_sp: resw 1
pass_on: resb 1
alignb 4
hook_stack: resb HOOK_STACK_BYTES
hook_stack_top:
