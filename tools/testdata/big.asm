; SPDX-License-Identifier: MIT
; BIG.EXE: a load image larger than 64 KiB, with a segment above the first 64 KiB that holds
; relocated far pointers. Checks its data blocks against the pattern they were built from.
; Exit code 7.
%include "mz.inc"

PAT_A_LEN equ 40000
ZERO_LEN equ 30000
PAT_B_LEN equ 8000
ZERO_PTR_AT equ 15000

; Byte sequence of the pattern blocks: x0 = 1, x(n+1) = (5 * x(n) + 1) mod 256.
%macro PATTERN 1
  %assign pat_x 1
  %rep %1
    db pat_x
    %assign pat_x (pat_x * 5 + 1) & 0FFh
  %endrep
%endmacro

MZ_IMAGE

MZ_SEGMENT CODE
start:
  cld
  MZ_MOV_AX_SEG DATA
  mov ds, ax
  mov dx, msg_start - DATA
  call dos_print
  MZ_MOV_AX_SEG PATA
  mov es, ax
  xor di, di
  mov cx, PAT_A_LEN
  call check_pattern
  jc .damaged
  mov dx, msg_pata - DATA
  call dos_print
  MZ_MOV_AX_SEG ZERO
  mov es, ax
  xor di, di
  mov cx, ZERO_PTR_AT
  xor al, al
  repe scasb
  jne .damaged
  mov di, ZERO_PTR_AT + 4
  mov cx, ZERO_LEN - ZERO_PTR_AT - 4
  repe scasb
  jne .damaged
  push ds
  lds dx, [es:zero_ptr - ZERO]
  call dos_print
  pop ds
  MZ_MOV_AX_SEG HIGH
  mov es, ax
  mov bx, cs
  sub ax, bx
  cmp ax, 1000h
  jb .damaged
  mov dx, msg_high - DATA
  call dos_print
  mov di, patb - HIGH
  mov cx, PAT_B_LEN
  call check_pattern
  jc .damaged
  mov dx, msg_patb - DATA
  call dos_print
  call far [es:high_func - HIGH]
  push ds
  lds dx, [es:high_text - HIGH]
  call dos_print
  pop ds
  mov dx, msg_done - DATA
  call dos_print
  mov al, 7
  jmp dos_exit
.damaged:
  mov dx, msg_damaged - DATA
  call dos_print
  mov al, 1
  jmp dos_exit

; ES:DI -> CX bytes that should hold PATTERN; carry set when they do not
check_pattern:
  mov bl, 1
.next:
  mov al, bl
  scasb
  jne .bad
  mov al, 5
  mul bl
  inc al
  mov bl, al
  loop .next
  clc
  ret
.bad:
  stc
  ret

%include "dosio.inc"

MZ_SEGMENT CODE2
far_func:
  push ds
  MZ_MOV_AX_SEG DATA
  mov ds, ax
  mov dx, msg_func - DATA
  mov ah, 09h
  int 21h
  pop ds
  retf

MZ_SEGMENT DATA
msg_start: db 'BIG: load image larger than 64 KiB', 13, 10, '$'
msg_pata: db 'BIG: first pattern block intact', 13, 10, '$'
msg_high: db 'BIG: last segment lies above the first 64 KiB', 13, 10, '$'
msg_patb: db 'BIG: pattern block above 64 KiB intact', 13, 10, '$'
msg_func: db 'BIG: far call through a pointer above 64 KiB', 13, 10, '$'
msg_zero: db 'BIG: far pointer inside the zero block', 13, 10, '$'
msg_done: db 'BIG: done, exit code 7', 13, 10, '$'
msg_damaged: db 'BIG: data damaged', 13, 10, '$'
msg_hightext: db 'BIG: text reached from the segment above 64 KiB', 13, 10, '$'

MZ_SEGMENT PATA
PATTERN PAT_A_LEN

MZ_SEGMENT ZERO
times ZERO_PTR_AT db 0
zero_ptr: MZ_FARPTR DATA, msg_zero
times ZERO_LEN - ZERO_PTR_AT - 4 db 0

MZ_SEGMENT HIGH
high_func: MZ_FARPTR CODE2, far_func
high_text: MZ_FARPTR DATA, msg_hightext
patb: PATTERN PAT_B_LEN

MZ_SEGMENT STACK
MZ_END CODE, start, STACK, 400h, 40h, 0FFFFh
