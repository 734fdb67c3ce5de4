; SPDX-License-Identifier: MIT
; The unpacker that the test packer puts at the end of a packed program. Assembled twice: plain for
; the 16-byte variables block, with -DHEADER18 for the 18-byte block that carries skip_len.
;
; Layout of the packed program's image: packed data | (skip_len - 1) paragraphs | this code, whose
; first bytes are the variables below (the program's CS:0), followed by the relocation table that
; the packer appends right behind the message.
;
; At start CS:IP points at `entry` and ES holds the PSP. The unpacker copies itself (variables,
; code, message and table: exepack_size bytes) to the paragraph after the unpacked image, unpacks
; the data backwards in place, applies the relocations and starts the program with its real
; registers.
  bits 16
  org 0

real_ip: dw 0
real_cs: dw 0
mem_start: dw 0                 ; filled in at run time: the load segment
exepack_size: dw 0              ; variables + code + message + relocation table, in bytes
real_sp: dw 0
real_ss: dw 0
dest_len: dw 0                  ; paragraphs of the unpacked image
%ifdef HEADER18
skip_len: dw 1                  ; paragraphs between packed data and variables, plus one
%endif
  db 'RB'

CMD_FILL equ 0B0h               ; count word, fill byte
CMD_COPY equ 0B2h               ; count word, that many bytes
CMD_LAST equ 01h                ; set on the last command
CMD_KIND equ 0FEh               ; the command without its last-command bit
MAX_PADDING equ 16              ; FFh bytes that may end the packed data
STACK_BYTES equ 200h

entry:
  mov ax, es
  add ax, 10h
  mov [cs:mem_start], ax
  mov [cs:packed_cs], cs
  add ax, [cs:dest_len]
  mov [cs:moved_at + 2], ax
  mov es, ax
  push cs
  pop ds
  mov cx, [cs:exepack_size]
  mov si, cx
  dec si
  mov di, si
  std
  rep movsb
  jmp far [cs:moved_at]

moved:
  mov ax, cs
  mov bx, [cs:exepack_size]
  add bx, STACK_BYTES + 15
  and bx, 0FFF0h
  mov ss, ax
  mov sp, bx
  mov bp, [cs:mem_start]
  ; DS:SI -> last byte of the packed data
  mov bx, [cs:packed_cs]
%ifdef HEADER18
  sub bx, [cs:skip_len]
  inc bx
%endif
  dec bx
  mov ax, 15
  call anti_normalize
  mov ds, bx
  mov si, ax
  ; ES:DI -> last byte of the unpacked image
  mov bx, bp
  add bx, [cs:dest_len]
  dec bx
  mov ax, 15
  call anti_normalize
  mov es, bx
  mov di, ax
  std
  mov cx, MAX_PADDING
.padding:
  lodsb
  cmp al, 0FFh
  jne .command
  loop .padding
  jmp corrupt

.next:
  call normalize_both
  lodsb
.command:
  mov dl, al
  dec si
  lodsw
  inc si
  mov cx, ax
  mov al, dl
  and al, CMD_KIND
  cmp al, CMD_FILL
  je .fill
  cmp al, CMD_COPY
  jne corrupt
  rep movsb
  jmp .done
.fill:
  lodsb
  rep stosb
.done:
  test dl, CMD_LAST
  jz .next

  ; Relocations: 16 groups, group i for segment i * 1000h: count word, then that many offsets.
  cld
  push cs
  pop ds
  mov si, relocations
  xor dx, dx
.group:
  lodsw
  mov cx, ax
  jcxz .group_done
  mov ax, bp
  add ax, dx
  mov es, ax
.entry:
  lodsw
  mov bx, ax
  add [es:bx], bp
  loop .entry
.group_done:
  add dx, 1000h
  jnz .group

  mov ax, bp
  add ax, [cs:real_cs]
  mov [cs:start_at + 2], ax
  mov ax, [cs:real_ip]
  mov [cs:start_at], ax
  mov ax, bp
  add ax, [cs:real_ss]
  mov bx, [cs:real_sp]
  mov ss, ax
  mov sp, bx
  mov ax, bp
  sub ax, 10h
  mov ds, ax
  mov es, ax
  xor ax, ax
  jmp far [cs:start_at]

corrupt:
  push cs
  pop ds
  mov dx, message
  mov cx, MESSAGE_LEN
  mov bx, 2                     ; standard error
  mov ah, 40h                   ; DOS: write to handle
  int 21h
  mov ax, 4CFFh                 ; DOS: terminate, exit code 255
  int 21h

normalize_both:
  mov bx, ds
  mov ax, si
  call anti_normalize
  mov ds, bx
  mov si, ax
  mov bx, es
  mov ax, di
  call anti_normalize
  mov es, bx
  mov di, ax
  ret

; BX:AX -> the same address with the offset as high as it can be while the segment stays at or
; above the load segment in BP, so that a backward string operation of up to FFF0h bytes cannot
; wrap the offset.
anti_normalize:
  push cx
  push dx
  mov dx, ax
  mov cl, 4
  shr dx, cl
  add bx, dx
  and ax, 0Fh
  mov dx, bx
  sub dx, bp
  cmp dx, 0FFFh
  jb .low
  sub bx, 0FFFh
  add ax, 0FFF0h
  jmp .out
.low:
  shl dx, cl
  add ax, dx
  mov bx, bp
.out:
  pop dx
  pop cx
  ret

moved_at: dw moved, 0
start_at: dw 0, 0
packed_cs: dw 0

message: db 'Packed file is corrupt'
MESSAGE_LEN equ $ - message
relocations:
