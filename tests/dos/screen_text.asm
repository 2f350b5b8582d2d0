; SCREEN.COM, for the DOS tests of KOBHOST /R: writes the characters of the
; 80 x 25 colour text screen (B800h, attributes left out), row by row, to
; SCREEN.TXT, so that a test reads what KOBHOST wrote on the console.
; Assembled with nasm -f bin.

bits 16
org 100h

CELLS equ 80 * 25

    push ds
    mov ax, 0B800h
    mov ds, ax
    xor si, si
    mov di, chars
    mov cx, CELLS
.copy:
    lodsw
    stosb
    loop .copy
    pop ds
    mov ah, 3Ch             ; create SCREEN.TXT
    xor cx, cx
    mov dx, name
    int 21h
    jc .done
    mov bx, ax
    mov ah, 40h
    mov cx, CELLS
    mov dx, chars
    int 21h
    mov ah, 3Eh
    int 21h
.done:
    mov ax, 4C00h
    int 21h

name: db "SCREEN.TXT", 0
chars:
