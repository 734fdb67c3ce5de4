#!/bin/bash
# SPDX-License-Identifier: MIT
# Runs one DOS command line inside a headless DOSBox and reports what it printed and its exit code.
#
#   dosrun.sh [-t SECONDS] [-o OUTFILE] [-r RCFILE] [-e EXIT_CODE] [-m EXPECTED_FILE] DIR COMMAND [ARG...]
#
# DIR (a host directory) is mounted as drive C: and made current; COMMAND and its arguments form one DOS
# command line whose standard output is redirected to a file on a separate scratch drive (D:), so DIR
# only sees what the program itself writes. The exit code is recorded with an IF ERRORLEVEL chain.
#
# Results: the captured text (carriage returns removed) goes to standard output, or to OUTFILE with -o;
# the exit code (0..255) goes to RCFILE with -r and to standard error. With -e and/or -m the run also
# checks the exit code and compares the text with EXPECTED_FILE (carriage returns ignored on both sides).
#
# Exit status: 0 = ran (and matched), 1 = the harness failed (DOSBox missing output, timed out ...),
# 2 = a -e / -m check failed, 77 = dosbox is not installed (use as ctest SKIP_RETURN_CODE).
# DOSRUN_KEEP=1 keeps the scratch directory for inspection.
set -u

timeout_s=30
out_file=""
rc_file=""
want_rc=""
want_text=""

usage() {
  echo "usage: $0 [-t SECONDS] [-o OUTFILE] [-r RCFILE] [-e EXIT_CODE] [-m EXPECTED_FILE] DIR COMMAND [ARG...]" >&2
  exit 1
}

while getopts "t:o:r:e:m:" opt; do
  case "$opt" in
    t) timeout_s="$OPTARG" ;;
    o) out_file="$OPTARG" ;;
    r) rc_file="$OPTARG" ;;
    e) want_rc="$OPTARG" ;;
    m) want_text="$OPTARG" ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 2 ] || usage

dir="$1"
shift
command_line="$*"

dosbox_bin="${DOSBOX:-dosbox}"
if ! command -v "$dosbox_bin" >/dev/null 2>&1; then
  echo "dosrun: dosbox not installed, skipping" >&2
  exit 77
fi
if [ ! -d "$dir" ]; then
  echo "dosrun: no directory $dir" >&2
  exit 1
fi
dir="$(cd "$dir" && pwd)"

scratch="$(mktemp -d "${TMPDIR:-/tmp}/dosrun.XXXXXX")" || exit 1
cleanup() {
  if [ "${DOSRUN_KEEP:-0}" = 1 ]; then
    echo "dosrun: scratch kept in $scratch" >&2
  else
    rm -rf "$scratch"
  fi
}
trap cleanup EXIT
mkdir -p "$scratch/d" "$scratch/home"

# The batch file runs the command, then turns ERRORLEVEL into text: "IF ERRORLEVEL n" holds for every
# level >= n, so the chain is tested from 255 down and the first hit is the exact code.
{
  printf '@ECHO OFF\r\n'
  printf '%s > D:\\OUT.TXT\r\n' "$command_line"
  for ((n = 255; n >= 1; n--)); do
    printf 'IF ERRORLEVEL %d GOTO L%d\r\n' "$n" "$n"
  done
  printf 'ECHO EXIT 0 > D:\\RC.TXT\r\nGOTO END\r\n'
  for ((n = 255; n >= 1; n--)); do
    printf ':L%d\r\nECHO EXIT %d > D:\\RC.TXT\r\nGOTO END\r\n' "$n" "$n"
  done
  printf ':END\r\nEXIT\r\n'
} >"$scratch/d/RUN.BAT"

cat >"$scratch/dosbox.conf" <<EOF
[sdl]
fullscreen=false
output=surface
[dosbox]
machine=svga_s3
memsize=16
[cpu]
core=auto
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
[sblaster]
sbtype=none
[gus]
gus=false
[midi]
mpu401=none
[serial]
serial1=disabled
serial2=disabled
[autoexec]
MOUNT C "$dir"
MOUNT D "$scratch/d"
C:
D:\\RUN.BAT
EXIT
EOF

HOME="$scratch/home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  timeout -k 5 "$timeout_s" "$dosbox_bin" -conf "$scratch/dosbox.conf" -exit \
  >"$scratch/dosbox.log" 2>&1 </dev/null
status=$?
if [ $status -eq 124 ] || [ $status -eq 137 ]; then
  echo "dosrun: DOSBox did not finish within $timeout_s s: $command_line" >&2
  exit 1
fi

rc_text="$(tr -d '\r' <"$scratch/d/RC.TXT" 2>/dev/null)"
rc="$(echo "$rc_text" | awk '$1 == "EXIT" { print $2 }')"
if [ -z "$rc" ]; then
  echo "dosrun: no exit code recorded for: $command_line (DOSBox status $status)" >&2
  tail -n 20 "$scratch/dosbox.log" >&2
  exit 1
fi

tr -d '\r' <"$scratch/d/OUT.TXT" >"$scratch/out.txt" 2>/dev/null || : >"$scratch/out.txt"
if [ -n "$out_file" ]; then
  cp "$scratch/out.txt" "$out_file"
else
  cat "$scratch/out.txt"
fi
[ -n "$rc_file" ] && echo "$rc" >"$rc_file"
echo "dosrun: exit code $rc" >&2

result=0
if [ -n "$want_rc" ] && [ "$rc" != "$want_rc" ]; then
  echo "dosrun: exit code $rc, expected $want_rc" >&2
  result=2
fi
if [ -n "$want_text" ] && ! diff <(tr -d '\r' <"$want_text") "$scratch/out.txt" >&2; then
  echo "dosrun: output differs from $want_text" >&2
  result=2
fi
exit $result
