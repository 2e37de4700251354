#!/bin/bash
# modgen (in tmux, PC_COM1 at the link) against a strict programmer written
# from the protocol alone (tests/strict_programmer.py): WRITE ALL with its
# read-back, WRITE ONE, READ ALL, each with a fault of the programmer's
# (silence, garbage, short, long and over-long answers, length 0, an error
# status, a hang-up). After each, the programmer must have seen no half
# packet, no stray byte, no command out of step and no byte while an answer
# was still going out, and the next operation must work. Then a stuck EPROM
# bit: the read-back names it and the backup says the verify failed.
set -u
. "${SOURCE_DIR:?}/tests/lib/tmux.sh"
. "$SOURCE_DIR/tests/lib/e2e.sh"
e2e_setup standin "$MODGEN"
command -v python3 >/dev/null || { echo "python3 is missing; skipping"; exit 77; }

PROG_PID=""
e2e_cleanup_extra() { [ -n "$PROG_PID" ] && kill "$PROG_PID" 2>/dev/null; wait 2>/dev/null; }
python3 "$SOURCE_DIR/tests/strict_programmer.py" "$work/iup" "$work/log" "$work/ctl" 2>"$work/prog.err" &
PROG_PID=$!
wait_until 20 test -L "$work/iup" || { fail "the programmer did not come up"; cat "$work/prog.err"; e2e_finish ""; }

# A request to the programmer, and its "OK" in the log.
_logged() { grep -qxF -- "$1" "$work/log"; }
ask() {
  echo "$*" >"$work/ctl"
  wait_until 20 _logged "OK $*" || fail "the programmer did not take \"$*\""
}

# The programmer holds nothing against the host and waits for a command.
in_step() {
  local state
  if grep '^!' "$work/log"; then fail "$1: the programmer fell out of step"; fi
  ask state
  state=$(grep '^STATE' "$work/log" | tail -n 1)
  [ "$state" = "STATE idle" ] || fail "$1: the programmer is left in $state"
  : >"$work/log"
}

# Runs the operation to its end, taking every box that waits for a key;
# $seen gets the link's messages shown on the way.
seen=""
settle() {
  local n=1200 screen t last=""
  seen=""
  while [ "$n" -gt 0 ]; do
    screen=$(tmux_capture)
    # STANDIN_SCREENS=FILE keeps every screen on the way, for a look.
    if [ -n "${STANDIN_SCREENS:-}" ] && [ "$screen" != "$last" ]; then
      printf '%s\n%s\n' "--- $1" "$screen" >>"$STANDIN_SCREENS"
      last=$screen
    fi
    for t in "Command timeout." "Bad response from programmer." "Write Failed." "Read Failed." \
      "Programmer connection lost." "Verify failed[:.][^.]*" "Verified: [0-9]* modes\?" "ERROR,"; do
      t=$(grep -o -- "$t" <<<"$screen" | head -n 1)
      if [ -n "$t" ] && [[ $seen != *"$t"* ]]; then seen+="$t|"; fi
    done
    if grep -qF -e "Failed." -e "connection lost." -e "Press a key" <<<"$screen"; then
      tmux_type " "
      sleep 0.2
    elif ! grep -qF "PROGRAMMER STATUS" <<<"$screen" && grep -qF "NUMBER OF MODES" <<<"$screen" &&
      ! grep -qF -e "SELECT " -e "Mode # to" <<<"$screen"; then
      return 0
    fi
    sleep 0.05
    n=$((n - 1))
  done
  fail "$1: the operation did not end"
  tmux_capture
}

write_all() { mg_data_item $MG_WRITE 2; }
read_all() { mg_data_item $MG_READ 1; }
write_one() {
  mg_data_item $MG_WRITE 3
  tmux_wait_for "Mode # to write:" || { fail "no mode prompt"; return 1; }
  tmux_type "$1"
  tmux_send Enter
}

# The next operation works: mode 1 written and read back.
next_works() {
  write_one 1
  settle "$1: the next write"
  [[ $seen == *"Verified: 1 mode|"* ]] || fail "$1: the next write was not verified ($seen)"
  in_step "$1: the next write"
}

# Four modes of our own; byte 9 of mode 3 is 80h for the stuck bit below.
head -c 64 /dev/urandom >mine.bin
printf '\x80' | dd of=mine.bin bs=1 seek=41 conv=notrunc status=none
PC_COM1="$work/iup" XDG_STATE_HOME="$work/state" start -- env -u MODGEN_BACKUPS "$MODGEN"
mg_to_main_menu
mg_load mine.bin
mg_in_menu "loading our modes"

# --- Sound: write all with its read-back, write one, read all -------------------
write_all
settle "write all"
[[ $seen == *"Verified: 4 modes"* ]] || fail "write all: not \"Verified: 4 modes\" ($seen)"
grep -q '^S$' "$work/log" || fail "write all: the EPROM type was not stepped to"
in_step "write all"
ask dump "$work/eprom.bin"
cmp -s <(head -c 64 "$work/eprom.bin") mine.bin || fail "write all: the EPROM does not hold our modes"
write_one 4
settle "write one"
[[ $seen == *"Verified: 1 mode|"* ]] || fail "write one: not verified ($seen)"
in_step "write one"
read_all
settle "read all"
[ "$(grep -c '^R ' "$work/log")" = 32 ] || fail "read all: not 32 reads"
in_step "read all"

# --- Each fault once: KIND LETTER SKIP OPERATION MESSAGE ---------------------
# (SKIP commands LETTER go well first; MESSAGE, when not -, must be shown.)
while read -r kind letter skip op message; do
  what="$kind answer to $letter in $op"
  ask fault "$kind" "$letter" "$skip"
  case $op in
    write_all) write_all ;;
    write_one) write_one 2 ;;
    read_all) read_all ;;
  esac
  settle "$what"
  if [ "$message" != - ] && [[ $seen != *"$message"* ]]; then
    fail "$what: \"$message\" not shown (shown: $seen)"
  fi
  grep -q "^FAULT $kind $letter" "$work/log" || fail "$what: the fault was not reached"
  in_step "$what"
  next_works "$what"
done <<'EOF'
silent P 1 write_all Write Failed.
garbage R 1 write_all Verify failed
noise P 2 write_all Command timeout.
short R 2 read_all Command timeout.
long R 0 read_all -
overlong P 1 write_all Command timeout.
overlong R 2 read_all Command timeout.
overlong V 0 write_all Command timeout.
overlong R 0 write_one Verify failed
zero P 0 write_one -
zero R 3 read_all -
error R 0 write_one Verify failed
hangup R 1 write_all Programmer connection lost.
hangup P 2 write_all Programmer connection lost.
EOF

# --- A stuck bit: the read-back names it, the backup's name says so ----------
mg_load mine.bin
mg_in_menu "loading our modes again"
ask stuck 0029 0 1
write_all
tmux_wait_for "Verify failed: 1 of 4 modes differs." 30 || fail "stuck bit: no verify failure"
expect_shown "stuck bit" "Mode 3, byte 9 (address 0029h): written 80h, read 81h."
settle "stuck bit"
in_step "stuck bit"
ls "$work/state/modgen/backups" | grep -q -- '-write-verify-failed\.bin$' || { fail "stuck bit: no -verify-failed backup"; ls "$work/state/modgen/backups"; }

ask clear

# --- Ctrl-C in the read-back ends the program; a new one finds the programmer in step
ask fault silent R 2
write_all
tmux_wait_for "Verifying Mode 3" 30 || fail "Ctrl-C: the read-back did not reach mode 3"
tmux_send C-c
expect_end 1 "Ctrl-C in the read-back"
tmux_wait_for "Program terminated by operator." || fail "Ctrl-C in the read-back: break lines"
in_step "Ctrl-C in the read-back"
# The write's backup keeps its plain name: nothing was verified, nothing failed.
[ "$(ls "$work/state/modgen/backups" | grep -c -- '-write\.bin$')" -ge 1 ] ||
  { fail "Ctrl-C in the read-back: no write backup"; ls "$work/state/modgen/backups"; }
PC_COM1="$work/iup" XDG_STATE_HOME="$work/state" start -- env -u MODGEN_BACKUPS "$MODGEN"
mg_to_main_menu
next_works "after Ctrl-C"
mg_item $MG_QUIT
expect_end 0 "modgen after the strict programmer" "NUMBER OF MODES"
e2e_finish "the strict programmer stayed in step through every fault"
