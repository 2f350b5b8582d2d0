; COLS40.COM, for the DOS tests of KOBHOST /R: switches the screen to 40 x 25
; colour text (BIOS mode 1) and exits 0. Assembled with nasm -f bin.

bits 16
org 100h

    mov ax, 0001h
    int 10h
    mov ax, 4C00h
    int 21h
