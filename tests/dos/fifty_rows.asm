; ROWS50.COM, for the DOS tests of KOBHOST /R: switches a VGA to 80 x 50
; text (colour text mode with the 8 x 8 font) and exits 0. Assembled with
; nasm -f bin.

bits 16
org 100h

    mov ax, 0003h
    int 10h
    mov ax, 1112h
    xor bl, bl
    int 10h
    mov ax, 4C00h
    int 21h
