; FONTS.COM, for the DOS tests of KOBHOST /R: writes the VGA BIOS's text
; fonts, as INT 10h AX=1130h gives them, to VGA16.FNT (256 glyphs of 16
; rows) and VGA8.FNT (256 glyphs of 8 rows), one byte a row, so that a test
; reads the text screen's cells back from a screenshot. Assembled with
; nasm -f bin.

bits 16
org 100h

    mov bh, 06h             ; 8 x 16, all 256
    mov dx, name16
    mov cx, 256 * 16
    call save
    mov bh, 03h             ; 8 x 8, the first 128
    mov dx, name8
    mov cx, 128 * 8
    call save
    mov bh, 04h             ; 8 x 8, the last 128, appended
    mov dx, name8
    mov cx, 128 * 8
    mov byte [append], 1
    call save
    mov ax, 4C00h
    int 21h

; Writes CX bytes of the font BH selects to the file named at DX.
save:
    push cx
    push dx
    mov ax, 1130h
    int 10h                 ; ES:BP = the font
    mov [font], bp
    mov [font + 2], es
    push cs
    pop es
    pop dx
    cmp byte [append], 0
    je .create
    mov ax, 3D01h
    int 21h
    jc .fail
    mov bx, ax
    mov ax, 4202h
    xor cx, cx
    push dx
    xor dx, dx
    int 21h
    pop dx
    jmp short .write
.create:
    mov ah, 3Ch
    xor cx, cx
    int 21h
    jc .fail
    mov bx, ax
.write:
    pop cx
    push ds
    lds dx, [font]
    mov ah, 40h
    int 21h
    pop ds
    mov ah, 3Eh
    int 21h
    ret
.fail:
    pop cx
    ret

name16: db "VGA16.FNT", 0
name8: db "VGA8.FNT", 0
append: db 0
font: dd 0
