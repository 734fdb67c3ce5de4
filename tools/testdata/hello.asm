; SPDX-License-Identifier: MIT
; HELLO.COM: a COM program that reports what a COM program may rely on at start: CS, DS, ES and SS
; all hold the PSP segment, SP is FFFEh, the command tail sits at PSP:0081h. It also checks a data
; block at the end of its image, so a cut-off image shows. Exit code 2.
  bits 16
  org 100h

BLOCK_LEN equ 4000

start:
  cld
  mov dx, msg_start
  call print
  mov [entry_sp], sp
  mov ax, cs
  mov bx, ds
  cmp ax, bx
  jne .segments_differ
  mov bx, es
  cmp ax, bx
  jne .segments_differ
  mov bx, ss
  cmp ax, bx
  jne .segments_differ
  cmp word [0], 20CDh           ; the PSP starts with INT 20h
  jne .segments_differ
  mov dx, msg_segments
  call print
  mov dx, msg_sp
  call print
  mov ax, [entry_sp]
  call print_hex
  call print_crlf
  mov dx, msg_tail
  call print
  mov ah, 40h                   ; DOS: write to handle
  mov bx, 1                     ; standard output
  xor ch, ch
  mov cl, [80h]                 ; command tail length
  mov dx, 81h
  int 21h
  mov dx, msg_tail_end
  call print
  mov di, block
  mov cx, BLOCK_LEN
  mov bl, 1
.next:
  mov al, bl
  scasb
  jne .damaged
  mov al, 5
  mul bl
  inc al
  mov bl, al
  loop .next
  mov dx, msg_done
  call print
  mov ax, 4C02h
  int 21h
.segments_differ:
  mov dx, msg_differ
  call print
  mov ax, 4C01h
  int 21h
.damaged:
  mov dx, msg_damaged
  call print
  mov ax, 4C01h
  int 21h

print:
  mov ah, 09h
  int 21h
  ret

print_crlf:
  mov dx, crlf
  jmp print

; AX as four hexadecimal digits
print_hex:
  mov cx, 4
.digit:
  rol ax, 1
  rol ax, 1
  rol ax, 1
  rol ax, 1
  push ax
  and al, 0Fh
  add al, '0'
  cmp al, '9'
  jbe .out
  add al, 'A' - '9' - 1
.out:
  mov dl, al
  mov ah, 02h
  int 21h
  pop ax
  loop .digit
  ret

msg_start: db 'HELLO: COM program running', 13, 10, '$'
msg_segments: db 'HELLO: CS, DS, ES and SS hold the PSP segment', 13, 10, '$'
msg_sp: db 'HELLO: SP at entry $'
msg_tail: db 'HELLO: command tail [$'
msg_tail_end: db ']', 13, 10, '$'
msg_done: db 'HELLO: data block intact, exit code 2', 13, 10, '$'
msg_differ: db 'HELLO: segment registers do not hold the PSP', 13, 10, '$'
msg_damaged: db 'HELLO: data block damaged', 13, 10, '$'
crlf: db 13, 10, '$'
entry_sp: dw 0

; x0 = 1, x(n+1) = (5 * x(n) + 1) mod 256
block:
%assign x 1
%rep BLOCK_LEN
  db x
  %assign x (x * 5 + 1) & 0FFh
%endrep
