; SPDX-License-Identifier: MIT
; RANDOM.EXE: a 200 KiB load image whose middle is 100000 bytes of noise, so that the packed
; stream itself is longer than 64 KiB, between zero blocks that unpack far ahead of their
; stream. Prints its entry registers and command tail, a checksum over all blocks, and what it reaches through
; relocated far pointers above 192 KiB. Exit code 5.
%include "mz.inc"

ZERO1_LEN equ 40000
RAND_LEN equ 100000
ZERO2_LEN equ 60000
STACK_TOP equ 300h

MZ_IMAGE

MZ_SEGMENT CODE
start:
  ; Entry state as DOS sets it: AX (drive flags), DS = ES = PSP, SS:SP from the header.
  mov bp, ax
  mov bx, ds
  mov cx, es
  MZ_MOV_AX_SEG DATA
  mov ds, ax
  cld
  mov dx, msg_start - DATA
  call dos_print
  mov dx, msg_ax - DATA
  call dos_print
  mov ax, bp
  call dos_print_hex
  mov dx, msg_es - DATA
  call dos_print
  mov ax, cx
  sub ax, bx
  call dos_print_hex
  mov dx, msg_cs - DATA
  call dos_print
  mov ax, cs
  sub ax, bx
  call dos_print_hex
  mov dx, msg_sp - DATA
  call dos_print
  mov ax, sp
  call dos_print_hex
  mov dx, msg_ss - DATA
  call dos_print
  mov ax, ss
  sub ax, bx
  call dos_print_hex
  call dos_print_crlf
  ; The command tail, read through the DS that DOS handed over (the PSP).
  mov dx, msg_tail - DATA
  call dos_print
  push ds
  mov ds, bx
  mov si, 80h
  lodsb
  xor ah, ah
  mov cx, ax
  jcxz .tail_done
.tail_char:
  lodsb
  mov dl, al
  mov ah, 02h                   ; DOS: write character to standard output
  int 21h
  loop .tail_char
.tail_done:
  pop ds
  mov dx, msg_tail_end - DATA
  call dos_print

  ; Checksum over the zero, noise and zero blocks, one paragraph at a time.
  push ds
  MZ_MOV_AX_SEG ZERO1
  mov ds, ax
  xor bx, bx
  mov bp, (FARSEG - ZERO1) / 16
.para:
  xor si, si
  mov cx, 16
.byte:
  lodsb
  xor ah, ah
  add bx, ax
  rol bx, 1
  loop .byte
  mov ax, ds
  inc ax
  mov ds, ax
  dec bp
  jnz .para
  pop ds
  mov dx, msg_sum - DATA
  call dos_print
  mov ax, bx
  call dos_print_hex
  call dos_print_crlf

  MZ_MOV_AX_SEG FARSEG
  mov es, ax
  call far [es:far_func - FARSEG]
  lds dx, [es:far_text - FARSEG]
  call dos_print
  mov al, 5
  jmp dos_exit

far_target:
  push ds
  MZ_MOV_AX_SEG DATA
  mov ds, ax
  mov dx, msg_far - DATA
  call dos_print
  pop ds
  retf

%include "dosio.inc"

MZ_SEGMENT DATA
msg_start: db 'RANDOM: 200 KiB image with 100000 bytes of noise', 13, 10, '$'
msg_ax: db 'RANDOM: AX=$'
msg_es: db ' ES-DS=$'
msg_cs: db ' CS-PSP=$'
msg_sp: db ' SP=$'
msg_ss: db ' SS-PSP=$'
msg_tail: db 'RANDOM: command tail [$'
msg_tail_end: db ']', 13, 10, '$'
msg_sum: db 'RANDOM: checksum $'
msg_far: db 'RANDOM: far call through a pointer above 192 KiB', 13, 10, '$'
msg_text: db 'RANDOM: text reached through a far pointer, exit code 5', 13, 10, '$'

MZ_SEGMENT ZERO1
  times ZERO1_LEN db 0

MZ_SEGMENT RAND
  %assign seed 20240601
  %rep RAND_LEN
    %assign seed (seed * 1103515245 + 12345) & 7FFFFFFFh
    db (seed >> 16) & 0FFh
  %endrep

MZ_SEGMENT ZERO2
  times ZERO2_LEN db 0

MZ_SEGMENT FARSEG
far_func: MZ_FARPTR CODE, far_target
far_text: MZ_FARPTR DATA, msg_text

MZ_SEGMENT STACK
  times STACK_TOP db 0
MZ_END CODE, start, STACK, STACK_TOP, 10h, 0FFFFh
