; The start-up of KOB's DOS programs, tiny model (.COM, origin 100h).
;
; DOS enters with CS = DS = ES = SS = the PSP's segment and owns no memory
; for us beyond what the program's block holds; it clears none of it. So:
; the stack goes after .bss, the block shrinks to what the program uses (so
; that 48h can allocate after it), .bss is zeroed, the constructors run, and
; dos_main() is called with a 32-bit call, because gcc returns with a 32-bit
; ret. Its result is the exit code.

bits 16
section .text.start

extern dos_main
extern __bss_start
extern __bss_end
extern __init_array_start
extern __init_array_end
extern __program_end
extern __program_paragraphs
global _start

_start:
    cli
    mov esp, __program_end  ; upper half of ESP zeroed as well
    sti
    cld
    mov ah, 4Ah             ; shrink the block to the program: ES = PSP
    mov bx, __program_paragraphs
    int 21h
    mov di, __bss_start
    mov cx, __bss_end
    sub cx, di
    xor al, al
    rep stosb
    mov si, __init_array_start
.constructors:
    cmp si, __init_array_end
    jae .main
    mov eax, [si]
    push si
    o32 call eax
    pop si
    add si, 4
    jmp short .constructors
.main:
    call dword dos_main
    mov ah, 4Ch
    int 21h
