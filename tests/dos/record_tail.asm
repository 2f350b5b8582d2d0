; RECORD.COM, the editor of the DOS tests of KOBHOST /R: appends its command
; tail, as DOS passed it, and a CR LF to TAILS.TXT in the current folder,
; and exits 0. Assembled with nasm -f bin.

bits 16
org 100h

    mov ax, 3D01h           ; open TAILS.TXT for writing
    mov dx, log_name
    int 21h
    jnc .opened
    mov ah, 3Ch             ; or create it
    xor cx, cx
    mov dx, log_name
    int 21h
    jc .done
.opened:
    mov bx, ax
    mov ax, 4202h           ; to its end
    xor cx, cx
    xor dx, dx
    int 21h
    mov ah, 40h             ; the tail's bytes
    xor cx, cx
    mov cl, [80h]
    mov dx, 81h
    int 21h
    mov ah, 40h
    mov cx, 2
    mov dx, line_end
    int 21h
    mov ah, 3Eh
    int 21h
.done:
    mov ax, 4C00h
    int 21h

log_name: db "TAILS.TXT", 0
line_end: db 13, 10
