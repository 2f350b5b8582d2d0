; DOSV.COM, for the DOS tests of KOBHOST /R: a stand-in for a Japanese
; display, left resident. Without arguments it is DOS/V's: INT 10h AH=FEh
; gives a virtual text buffer of its own (a copy of the 80 x 25 screen at
; B800h as it was asked for), and AH=FFh copies CX cells of it from ES:DI on
; to B800h, where DOSBox shows them. With T (DOSV T) it is a DOS's that draws
; CP932 at B800h itself: INT 21h AX=6300h gives CP932's lead-byte table.
; Every other call goes on. Assembled with nasm -f bin.

bits 16
org 100h

CELLS equ 80 * 25

    jmp install

old10: dd 0
old21: dd 0
lead_bytes: db 81h, 9Fh, 0E0h, 0FCh, 0, 0

int10:
    cmp ah, 0FEh
    je .buffer
    cmp ah, 0FFh
    je .refresh
    jmp far [cs:old10]
.buffer:                    ; ES:DI = the virtual buffer, filled from B800h
    push ds
    push si
    push cx
    mov si, 0B800h
    mov ds, si
    xor si, si
    mov di, cs
    add di, (buffer - $$ + 100h) >> 4
    mov es, di
    xor di, di
    mov cx, CELLS
    cld
    rep movsw
    xor di, di
    pop cx
    pop si
    pop ds
    iret
.refresh:                   ; CX cells from ES:DI on, to B800h
    push ds
    push es
    push si
    push di
    push cx
    push es
    pop ds
    mov si, di
    push word 0B800h
    pop es
    cld
    rep movsw
    pop cx
    pop di
    pop si
    pop es
    pop ds
    iret

int21:
    cmp ax, 6300h
    je .lead
    jmp far [cs:old21]
.lead:
    push cs
    pop ds
    mov si, lead_bytes
    xor al, al
    push bp                 ; no carry in the flags that IRET takes back
    mov bp, sp
    and word [bp + 6], 0FFFEh
    pop bp
    iret

align 16
buffer:
    times CELLS * 2 db 0

install:
    mov al, [82h]           ; the tail's first letter, past its blank
    and al, 0DFh
    cmp al, 'T'
    je .table
    mov ax, 3510h
    int 21h
    mov [old10], bx
    mov [old10 + 2], es
    mov ax, 2510h
    mov dx, int10
    int 21h
    jmp short .stay
.table:
    mov ax, 3521h
    int 21h
    mov [old21], bx
    mov [old21 + 2], es
    mov ax, 2521h
    mov dx, int21
    int 21h
.stay:
    mov ax, 3100h           ; stay, with everything up to install
    mov dx, (install - $$ + 100h + 15) >> 4
    int 21h
