; SPDX-License-Identifier: MIT
; RELOCS.EXE: six segments that reach each other only through segment values fixed up by the loader.
; Prints what it reached, exit code 3.
%include "mz.inc"

ZEROS_LEN equ 3000
FILL_LEN equ 1500

MZ_IMAGE

MZ_SEGMENT CODE1
start:
  cld
  MZ_MOV_AX_SEG DATA1
  mov ds, ax
  mov dx, msg_main - DATA1
  call dos_print
  ; The distance between two relocated segments is the same wherever the program was loaded.
  mov dx, msg_dist - DATA1
  call dos_print
  MZ_MOV_AX_SEG CODE2
  mov bx, cs
  sub ax, bx
  call dos_print_hex
  call dos_print_crlf
  MZ_CALL_FAR CODE2, func2
  MZ_MOV_AX_SEG DATA2
  mov es, ax
  call far [es:table_func3 - DATA2]
  lds dx, [es:table_text - DATA2]
  call dos_print
  MZ_MOV_AX_SEG DATA1
  mov ds, ax
  mov es, ax
  mov di, zeros - DATA1
  mov cx, ZEROS_LEN
  xor al, al
  repe scasb
  jne .damaged
  MZ_MOV_AX_SEG DATA2
  mov es, ax
  mov di, fill - DATA2
  mov cx, FILL_LEN
  mov al, 0E5h
  repe scasb
  jne .damaged
  mov dx, msg_done - DATA1
  call dos_print
  mov al, 3
  jmp dos_exit
.damaged:
  mov dx, msg_damaged - DATA1
  call dos_print
  mov al, 1
  jmp dos_exit

%include "dosio.inc"

MZ_SEGMENT CODE2
func2:
  push ds
  MZ_MOV_AX_SEG DATA3
  mov ds, ax
  mov dx, msg_func2 - DATA3
  mov ah, 09h
  int 21h
  pop ds
  retf

MZ_SEGMENT CODE3
func3:
  push ds
  push cs
  pop ds
  mov dx, msg_func3 - CODE3
  mov ah, 09h
  int 21h
  pop ds
  retf
msg_func3: db 'RELOCS: far call through a pointer table', 13, 10, '$'

MZ_SEGMENT DATA1
msg_main: db 'RELOCS: main code segment', 13, 10, '$'
msg_dist: db 'RELOCS: CODE2 lies this many paragraphs above CODE1: $'
msg_done: db 'RELOCS: data blocks intact, exit code 3', 13, 10, '$'
msg_damaged: db 'RELOCS: data block damaged', 13, 10, '$'
zeros: times ZEROS_LEN db 0

MZ_SEGMENT DATA2
table_func3: MZ_FARPTR CODE3, func3
table_text: MZ_FARPTR DATA3, msg_far
fill: times FILL_LEN db 0E5h

MZ_SEGMENT DATA3
msg_func2: db 'RELOCS: far call into the second code segment', 13, 10, '$'
msg_far: db 'RELOCS: text reached through a far pointer', 13, 10, '$'

MZ_SEGMENT STACK
MZ_END CODE1, start, STACK, 200h, 20h, 0FFFFh
