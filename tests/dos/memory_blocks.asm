; BLOCKS.COM, for the DOS tests of KOBHOST's memory: run by KOBHOST /R, it
; walks DOS's chain of memory blocks and writes to BLOCKS.BIN, as 16-bit
; words, its parent's PSP (KOBHOST's), the parent's environment segment, then
; the segment and the paragraphs of each block the parent owns (the segment
; is the block's header, one paragraph below its memory), and exits 0.
; Assembled with nasm -f bin.

bits 16
org 100h

WALK_LIMIT equ 256          ; blocks walked at most, should the chain be broken

    mov ax, [16h]           ; the parent's PSP, from ours
    mov [parent], ax
    mov es, ax
    mov ax, [es:2Ch]
    mov [environment], ax
    mov ah, 52h             ; DOS's list of lists: the first block's segment
    int 21h                 ; is the word before it
    mov ax, [es:bx-2]
    mov di, blocks
    mov cx, WALK_LIMIT
.walk:
    mov es, ax
    mov dx, [es:1]          ; the block's owner
    cmp dx, [parent]
    jne .next
    mov [di], ax
    mov dx, [es:3]          ; its paragraphs
    mov [di+2], dx
    add di, 4
.next:
    cmp byte [es:0], 'Z'    ; the last block
    je .write
    add ax, [es:3]
    inc ax
    loop .walk
.write:
    mov ah, 3Ch             ; create BLOCKS.BIN
    xor cx, cx
    mov dx, name
    int 21h
    jc .done
    mov bx, ax
    mov ah, 40h
    mov cx, di
    sub cx, parent
    mov dx, parent
    int 21h
    mov ah, 3Eh
    int 21h
.done:
    mov ax, 4C00h
    int 21h

name: db "BLOCKS.BIN", 0
parent: dw 0
environment: dw 0
blocks:
