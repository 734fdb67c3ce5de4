; SPDX-License-Identifier: MIT
; Decompressor placed in front of a compressed program (8086 real mode, DOS EXE entry).
;
; Load image of a compressed program, at load segment L:
;   L:0       the packed stream, P paragraphs
;   L+P:0     this segment: the data block, this code, the relocation table at 158h
; DOS enters at (L+P):000Eh with DS = ES = PSP and the stack above everything we move.
;
; 1. The segment copies itself G paragraphs up (G = the gap) and jumps into the copy.
; 2. The packed stream is moved up by G paragraphs as well, top chunk first.
; 3. The stream is unpacked from (L+G):0 to L:0. The gap keeps the writes behind the reads.
; 4. The relocation table is applied, and the original program starts with its own stack,
;    DS = ES = PSP and the AX that DOS gave us.
;
; Stream: 16-bit flag words, low bit first; the next word is read as soon as the 16th bit of
; the current one has been taken. Flag 1: literal byte. Flags 00 + two bits (high first) + a
; byte: length 2 to 5, distance 256 - byte. Flags 01 + a word: its low byte and the top five
; bits of its high byte form v, distance 2000h - v; the high byte's low three bits + 2 give the
; length, or when they are 0 a count byte follows: 0 ends the stream, 1 asks to renormalise
; the pointers, n gives length n + 1.

cpu 8086
bits 16
org 0

RELOC_TABLE     equ 158h        ; where the compressor puts the relocation table
CHUNK_PARAS     equ 800h        ; paragraphs moved per string instruction (32 KiB)
MATCH_WINDOW    equ 2000h       ; farthest match distance; DI is kept at least this high

; Data block, filled in by the compressor. In the template the gap field holds the smallest
; gap the self-copy below tolerates: the copy must not overwrite code it still runs.
orig_ip:        dw 0                                    ; 00h
orig_cs:        dw 0                                    ; 02h, relative to the image start
orig_sp:        dw 0                                    ; 04h
orig_ss:        dw 0                                    ; 06h, relative to the image start
packed_paras:   dw 0                                    ; 08h
gap_paras:      dw (moved_entry - $$ + 15) / 16         ; 0Ah
stub_bytes:     dw 0                                    ; 0Ch

entry:                                                  ; 0Eh
  push ax                       ; DOS's drive-validity flags, handed on to the program
  push es                       ; PSP
  mov ax, cs
  mov ds, ax
  add ax, [gap_paras]
  mov es, ax
  mov cx, [stub_bytes]
  mov si, cx
  dec si
  mov di, si
  std
  rep movsb
  cld
  push es
  mov ax, moved_entry
  push ax
  retf

moved_entry:
  ; CS = L+G+P now. DX counts the paragraphs still to move; AX and BX are the source and
  ; destination segments just above the next chunk.
  mov dx, [cs:packed_paras]
  mov bx, cs
  mov ax, bx
  sub ax, [cs:gap_paras]
move_chunk:
  mov cx, CHUNK_PARAS
  cmp dx, cx
  jae .full
  mov cx, dx
.full:
  sub dx, cx
  sub ax, cx
  sub bx, cx
  mov ds, ax
  mov es, bx
  shl cx, 1
  shl cx, 1
  shl cx, 1                     ; words in the chunk
  mov si, cx
  shl si, 1
  dec si
  dec si
  mov di, si
  std
  rep movsw
  cld
  or dx, dx
  jnz move_chunk

  ; AX = L, BX = L+G. DS:SI reads the stream, ES:DI writes the program, BX holds the flag
  ; bits still to take and DL their count.
  mov ds, bx
  mov es, ax
  xor si, si
  xor di, di
  lodsw
  mov bx, ax
  mov dx, 16
next_token:
  call take_bit
  jnc .match
  movsb
  jmp next_token
.match:
  call take_bit
  jc .far
  xor cx, cx
  call take_bit
  rcl cx, 1
  call take_bit
  rcl cx, 1
  inc cx
  inc cx
  lodsb
  mov ah, 0FFh
  jmp copy_match
.far:
  lodsw
  mov cl, ah
  and cx, 7
  shr ah, 1
  shr ah, 1
  shr ah, 1
  or ah, 0E0h
  jcxz .count_byte
  inc cx
  inc cx
  jmp copy_match
.count_byte:
  mov cl, [si]
  inc si
  cmp cl, 1
  jb relocate
  je renormalise
  inc cx
copy_match:                     ; CX bytes from ES:DI+AX (AX < 0)
  push si
  push ds
  mov si, di
  add si, ax
  push es
  pop ds
  rep movsb
  pop ds
  pop si
  jmp next_token

renormalise:
  ; Fold SI into DS, and DI into ES down to MATCH_WINDOW + (DI mod 16), so that neither
  ; offset wraps before the next marker and DI - distance stays in the segment.
  mov cl, 4
  mov ax, si
  shr ax, cl
  mov bp, ds
  add bp, ax
  mov ds, bp
  and si, 0Fh
  mov ax, di
  sub ax, MATCH_WINDOW
  shr ax, cl
  mov bp, es
  add bp, ax
  mov es, bp
  shl ax, cl
  sub di, ax
  jmp next_token

take_bit:                       ; CF = next flag bit
  shr bx, 1
  dec dl
  jnz .done
  mov bx, [si]                  ; MOV and INC leave CF alone
  inc si
  inc si
  mov dl, 16
.done:
  ret

relocate:
  ; The table holds the gaps between sorted image addresses: a byte 1-255, or 00 and a word
  ; (0000 = advance FFF0h bytes, 0001 = end). BP = L, DX:DI the current address as a
  ; segment and an offset below 16.
  mov ax, cs
  mov ds, ax
  sub ax, [packed_paras]
  sub ax, [gap_paras]
  mov bp, ax
  mov dx, ax
  mov si, RELOC_TABLE
  xor di, di
  mov cl, 4
.entry:
  lodsb
  mov ah, 0
  or al, al
  jnz .step
  lodsw
  cmp ax, 1
  je start_program
  jb .skip
.step:
  add di, ax
  mov ax, di
  shr ax, cl
  add dx, ax
  and di, 0Fh
  mov es, dx
  add [es:di], bp
  jmp .entry
.skip:
  add dx, 0FFFh
  jmp .entry

start_program:
  add [orig_cs], bp
  mov dx, [orig_ss]
  add dx, bp
  pop es
  pop ax
  mov bx, es
  mov ds, bx
  cli
  mov ss, dx
  mov sp, [cs:orig_sp]
  sti
  jmp far [cs:orig_ip]

%if ($ - $$) > RELOC_TABLE
  %error "the decompressor overlaps the relocation table"
%endif
