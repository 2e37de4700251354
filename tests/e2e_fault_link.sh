#!/bin/bash
# modgen against a simulated programmer (iupsim) at the true line pace whose
# answer to one command is three bytes longer than it said: that answer is
# not accepted (the time-out), its tail is not taken for the next command's
# length byte, and every other mode is written or read as usual. Then, at
# the plain pseudo-terminal's pace, a read whose answer holds fewer data
# bytes than asked: a failed read that leaves the mode as it was.
set -u
. "${SOURCE_DIR:?}/tests/lib/tmux.sh"
. "$SOURCE_DIR/tests/lib/e2e.sh"
e2e_setup link "$MODGEN" "$IUPSIM"

e2e_cleanup_extra() { iupsim_stop; }
export MODGEN_BACKUPS=none

# Watches the operation until its window closes: "Command timeout." must come
# exactly while mode $2 is being moved ("$3" its command letter), and no
# status may say ERROR.
watch_operation() {
  local what=$1 mode=$2 screen seen="" n=800 last
  tmux_wait_for "PROGRAMMER STATUS" || { fail "$what: no status window"; return 1; }
  while [ "$n" -gt 0 ]; do
    # The log first: by the time a busy machine has looked at the screen
    # the program may have sent the next command, never before it.
    last=$(tail -n 1 "$work/log" 2>/dev/null)
    screen=$(tmux_capture)
    # The time-out's window may cover the status window's title.
    grep -qF -e "PROGRAMMER STATUS" -e "Command timeout." <<<"$screen" || break
    if grep -qF "ERROR," <<<"$screen"; then
      fail "$what: a status says ERROR"
      echo "$screen"
      return 1
    fi
    if [ -z "$seen" ] && grep -qF "Command timeout." <<<"$screen"; then
      seen=1
      # The time-out's window covers the status window: the log says
      # which command is the last one out.
      [ "$last" = "$3 $(printf %04X $((16 * (mode - 1))))" ] ||
        { fail "$what: the time-out came after another command than mode $mode's"; cat "$work/log"; }
      # The programmer did answer: the window must not say it was silent.
      tmux_wait_for "Bad answer on" 3 || fail "$what: the time-out window does not say the answer was bad"
    fi
    sleep 0.05
    n=$((n - 1))
  done
  [ -n "$seen" ] || fail "$what: the over-long answer was taken"
  mg_in_menu "$what"
}

# The modes in memory, as the raw file modgen saves of them, must be $2.
modes_are() {
  rm -f "$work/now.bin"
  mg_save raw now.bin
  mg_in_menu "$1: saving the modes"
  wait_size "$work/now.bin" "$(stat -c %s "$2")" || { fail "$1: the modes could not be saved"; return 1; }
  cmp -s "$work/now.bin" "$2" || { fail "$1: the modes in memory are not as they should be"; cmp -l "$work/now.bin" "$2" | head -5; }
}

seq_hex() {  # letter, count: "P 0000" ... one a line
  local i
  for ((i = 0; i < $2; i++)); do printf '%s %04X\n' "$1" $((16 * i)); done
}

# Six modes of our own; an EPROM of other bytes for the reads.
head -c 96 /dev/urandom >six.bin
head -c 2048 /dev/urandom >eprom.img
# After the read-all: the EPROM's records, but for mode 4, which stays ours.
{ head -c 48 eprom.img; head -c 64 six.bin | tail -c 16; head -c 96 eprom.img | tail -c +65; } >read.bin

PC_COM1="$work/iup" start -- "$MODGEN"
mg_to_main_menu
mg_load six.bin
mg_in_menu "loading six modes"

# --- Write all: mode 4's answer is over-long --------------------------------
iupsim_start --pace --save "$work/eprom.bin" --extra 3 --only P --skip 3 --times 1
mg_data_item $MG_WRITE 2
watch_operation "over-long write answer" 4 P
want=$(printf 'C\nV\nS\nV\n'; seq_hex P 6; printf 'F\nB\n'; seq_hex R 6; printf 'F')
[ "$(cat "$work/log")" = "$want" ] || { fail "over-long write answer: commands"; cat "$work/log"; }
iupsim_stop
cmp -s <(head -c 96 "$work/eprom.bin") six.bin || fail "over-long write answer: the EPROM does not hold the modes"

# --- Read all: record 4's answer is over-long --------------------------------
iupsim_start --pace --image eprom.img --extra 3 --only R --skip 3 --times 1
mg_data_item $MG_READ 1
watch_operation "over-long read answer" 4 R
want=$(printf 'C\nV\nS\nV\nB\n'; seq_hex R 32; printf 'F')
[ "$(cat "$work/log")" = "$want" ] || { fail "over-long read answer: commands"; cat "$work/log"; }
modes_are "over-long read answer" read.bin
mg_load six.bin
mg_in_menu "loading six modes again"

# --- Read one: the answer holds 6 of the 16 bytes ---------------------------
iupsim_start --image eprom.img --short 10 --only R
mg_data_item $MG_READ 2
tmux_wait_for "Mode # to read:" || fail "short read: no prompt"
tmux_type 3
tmux_send Enter
tmux_wait_for "Read Failed." 20 || fail "short read: no \"Read Failed.\""
tmux_wait_for "6 of the 16 bytes came back." || fail "short read: no reason"
tmux_type " "
tmux_wait_gone "PROGRAMMER STATUS" 20 || fail "short read: the operation did not end"
mg_in_menu "short read"
modes_are "short read" six.bin

mg_item $MG_QUIT
expect_end 0 "modgen after the link faults" "NUMBER OF MODES"
e2e_finish "all paced link checks passed"
