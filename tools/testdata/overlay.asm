; SPDX-License-Identifier: MIT
; OVERLAY.EXE: a program whose file carries data behind its load image, as programs with internal
; overlays do. The program itself never reads that data. Exit code 4.
%include "mz.inc"

BUFFER_LEN equ 3000
TRAILER_LINES equ 40

MZ_IMAGE

MZ_SEGMENT CODE
start:
  cld
  MZ_MOV_AX_SEG DATA
  mov ds, ax
  mov es, ax
  mov dx, msg_start - DATA
  call dos_print
  mov di, buffer - DATA
  mov cx, BUFFER_LEN
  mov al, ' '
  repe scasb
  jne .damaged
  mov dx, msg_done - DATA
  call dos_print
  mov al, 4
  jmp dos_exit
.damaged:
  mov dx, msg_damaged - DATA
  call dos_print
  mov al, 1
  jmp dos_exit

%include "dosio.inc"

MZ_SEGMENT DATA
msg_start: db 'OVERLAY: program with data behind its image', 13, 10, '$'
msg_done: db 'OVERLAY: buffer intact, exit code 4', 13, 10, '$'
msg_damaged: db 'OVERLAY: buffer damaged', 13, 10, '$'
buffer: times BUFFER_LEN db ' '

MZ_SEGMENT STACK
MZ_END CODE, start, STACK, 200h, 20h, 0FFFFh

MZ_TRAILER
%assign line 1
%rep TRAILER_LINES
  db 'overlay data behind the load image, not loaded by DOS, line '
  db '0' + line / 10, '0' + line % 10, 13, 10
  %assign line line + 1
%endrep
