#!/bin/bash
# modgen against a simulated programmer (iupsim) that fails: it hangs up in
# the middle of a write-all and of a read-all, it is silent, it answers
# garbage. Each shows a message, ends the operation, keeps the modes in
# memory safe (a read mode changes only on a good answer) and the
# saved file as it was, and the program goes on: a sound programmer on the
# same port then takes a whole write.
set -u
. "${SOURCE_DIR:?}/tests/lib/tmux.sh"
. "$SOURCE_DIR/tests/lib/e2e.sh"
. "$SOURCE_DIR/tests/lib/faults.sh"
e2e_setup programmer "$MODGEN" "$IUPSIM"

e2e_cleanup_extra() { iupsim_stop; }

# Data menu item: WRITE 2 = all modes to the programmer; READ 1 = all modes
# from it.
write_all() { mg_data_item $MG_WRITE 2; }
read_all() { mg_data_item $MG_READ 1; }

# The modes in memory, as the raw file modgen saves of them, must be $2.
modes_are() {
  rm -f "$work/now.bin"
  mg_save raw now.bin
  mg_in_menu "$1: saving the modes"
  wait_size "$work/now.bin" 256 || { fail "$1: the modes could not be saved"; return 1; }
  cmp -s "$work/now.bin" "$2" || {
    fail "$1: the modes in memory are not as they should be"
    cmp -l "$work/now.bin" "$2" | head -5
  }
}

# The programmer's answer to a command is missing or garbled: one of the two
# messages for it, which goes by itself.
link_message() {
  local n=400 screen
  while [ "$n" -gt 0 ]; do
    screen=$(tmux_capture)
    if grep -qF "Command timeout." <<<"$screen" || grep -qF "Bad response from programmer." <<<"$screen"; then
      grep -qF "Dumping Serial Buffer." <<<"$screen" || fail "$1: no \"Dumping Serial Buffer.\""
      return 0
    fi
    sleep 0.05
    n=$((n - 1))
  done
  fail "$1: no time-out or bad-response message"
  tmux_capture
  return 1
}

# The link is lost: its message with the reason, until a key.
lost_message() {
  tmux_wait_for "Programmer connection lost." 20 || { fail "$1: no lost-link message"; return 1; }
  tmux_capture | grep -qF "Write Failed." && fail "$1: a failure message for each mode"
  tmux_capture | grep -qF "Read Failed." && fail "$1: a failure message for each mode"
  tmux_type " "
}

# 16 modes of our own, saved; and an EPROM of other bytes for the reads.
head -c 256 /dev/urandom >mine.bin
head -c 2048 /dev/urandom >eprom.img
cp mine.bin kept.bin
kept=$(sha256sum kept.bin)
# After reading modes 1-3: those from the EPROM, the rest ours.
{ head -c 48 eprom.img; tail -c +49 mine.bin; } >read3.bin
# After reading all but mode 2 (its answer garbled).
{ head -c 16 eprom.img; head -c 32 mine.bin | tail -c 16; head -c 256 eprom.img | tail -c +33; } >skip2.bin

PC_COM1="$work/iup" start -- "$MODGEN"
mg_to_main_menu
mg_load mine.bin
mg_in_menu "loading our modes"

# --- Hang-up in the middle of a write-all: after C V S V and four modes ------
iupsim_start --hangup 8
write_all
lost_message "write-all hang-up"
mg_operation_over "write-all hang-up"
# Four modes went, the line went with the fifth.
[ "$(grep -c '^P 0' "$work/log")" = 4 ] || { fail "write-all hang-up: not after the fourth mode"; cat "$work/log"; }
modes_are "write-all hang-up" mine.bin

# --- Hang-up in the middle of a read-all: after C V S V B and three modes ----
iupsim_start --image eprom.img --hangup 8
read_all
lost_message "read-all hang-up"
mg_operation_over "read-all hang-up"
modes_are "read-all hang-up" read3.bin
mg_load mine.bin
mg_in_menu "loading our modes again"

# --- A silent programmer: the time-out, then the operation ends -------------
iupsim_start --silent
write_all
link_message "silent"
mg_operation_over "silent"
[ "$(cat "$work/log")" = C ] || { fail "silent: went on after the unanswered C"; cat "$work/log"; }
modes_are "silent" mine.bin

# --- Garbage for every command: the message, then the operation ends --------
iupsim_start --garbage 30
write_all
link_message "garbage"
mg_operation_over "garbage"
modes_are "garbage" mine.bin

# --- Garbage for mode 2 of a read-all: that mode stays, the others are read --
iupsim_start --image eprom.img --garbage 40 --only R --skip 1 --times 1
read_all
link_message "garbage for mode 2"
# A mode's unanswered "R" is said once more, and waits for a key.
tmux_wait_for "Read Failed." 20 || fail "garbage for mode 2: no \"Read Failed.\""
tmux_type " "
tmux_wait_for "Mode 32 of 32" 15 || fail "garbage for mode 2: the other modes were not read"
mg_operation_over "garbage for mode 2"
modes_are "garbage for mode 2" skip2.bin
mg_load mine.bin
mg_in_menu "loading our modes at the end"

# --- A sound programmer on the same port takes the whole write ---------------
iupsim_start --save "$work/written.bin"
write_all
# Unpaced, the whole write may come and go between two looks at the screen.
n=400
while [ "$n" -gt 0 ] && [ "$(tail -n 2 "$work/log" 2>/dev/null | tr '\n' ' ')" != "R 00F0 F " ]; do sleep 0.05; n=$((n - 1)); done
[ "$(grep -c '^P 0' "$work/log")" = 16 ] && [ "$n" -gt 0 ] || { fail "sound programmer: commands"; cat "$work/log"; }
mg_operation_over "sound programmer"
iupsim_stop
cmp -s <(head -c 256 "$work/written.bin") mine.bin || fail "sound programmer: the EPROM does not hold our modes"

[ "$(sha256sum kept.bin)" = "$kept" ] || fail "the saved file changed"
mg_item $MG_QUIT
expect_end 0 "modgen after the programmer faults" "NUMBER OF MODES"

e2e_finish "all programmer fault checks passed"
