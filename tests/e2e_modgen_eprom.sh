#!/bin/bash
# modgen's EPROM menus in a real terminal (tmux, 80 x 25) against the
# simulated programmer iupsim on a pseudo-terminal, PC_COM1 pointing at its
# link: write all modes, one mode, read all and one; then the faults (a
# silent programmer, a hang-up, a missing device, Ctrl-C in an operation),
# each ending with a message and the program still running.
set -u
. "${SOURCE_DIR:?}/tests/lib/tmux.sh"
. "$SOURCE_DIR/tests/lib/e2e.sh"
BIN=$MODGEN
e2e_setup mge "$BIN" "$IUPSIM"
e2e_cleanup_extra() { iupsim_stop; }

# modgen in tmux with COM1 at $1, up to the main menu.
start_modgen() {
  start -- env PC_COM1="$1" "$BIN"
  mg_to_main_menu
}

# Waits until the log has n lines.
log_lines() {
  local n=$1 k
  for _ in $(seq 400); do
    k=$(wc -l <"$work/log" 2>/dev/null || echo 0)
    [ "$k" -ge "$n" ] && return 0
    sleep 0.05
  done
  return 1
}

expect_quit() {
  tmux_send Home
  tmux_send End Enter
  expect_end 0 "$1: QUIT"
}

seq_hex() {  # letter, count: "P 0000" ... one a line
  local i
  for ((i = 0; i < $2; i++)); do printf '%s %04X\n' "$1" $((16 * i)); done
}

# --- Write all, write one, read all, read one (paced at 2400 baud) ----------
iupsim_start --save "$work/eprom.bin" --pace
start_modgen "$work/iup"

# The raw file of the modes, for comparison with the EPROM.
mg_data_item $MG_WRITE 0
tmux_wait_for "Datafile to write:" || fail "no name prompt"
tmux_type "$work/modes.bin"
tmux_send Enter
tmux_wait_for "NUMBER OF MODES" || fail "raw file: back to the menu"

mg_data_item $MG_WRITE 2
# Writing all reads the modes back, and what that came to stays for 2 s.
tmux_wait_for "PROGRAMMER STATUS" || fail "write all: no status window"
tmux_wait_for "Verified: 16 modes" 20 || fail "write all: not verified"
tmux_wait_gone "PROGRAMMER STATUS" 15 || fail "write all: the window stays"
want=$(printf 'C\nV\nS\nV\n'; seq_hex P 16; printf 'F\nB\n'; seq_hex R 16; printf 'F\n')
log_lines 39
[ "$(cat "$work/log")" = "$want" ] || { fail "write all: commands"; cat "$work/log"; }
# The simulator saves its EPROM once it has taken the "F".
_eprom_holds_raw() { [ "$(head -c 256 "$work/eprom.bin" 2>/dev/null | od -An -tx1)" = "$(od -An -tx1 <"$work/modes.bin")" ]; }
wait_until 20 _eprom_holds_raw || fail "write all: the EPROM does not hold the raw file"
[ "$(stat -c %s "$work/modes.bin")" = 256 ] || fail "raw file size"
tmux_wait_for "NUMBER OF MODES:      16" || fail "write all: modes count"

: >"$work/log"
mg_data_item $MG_WRITE 3
tmux_wait_for "Mode # to write:" || fail "write one: no prompt"
tmux_type "32"
tmux_send Enter
tmux_wait_for "(iUP-200A) OK, COMPLETED." 20 || fail "write one: no status"
tmux_wait_for "Verified: 1 mode" 20 || fail "write one: not verified"
tmux_wait_for "Verifying Mode 32" || fail "write one: mode line"
tmux_wait_gone "PROGRAMMER STATUS" 10 || fail "write one: the window stays"
log_lines 5
[ "$(cat "$work/log")" = "$(printf 'C\nV\nP 01F0\nF\nR 01F0\nF')" ] || { fail "write one: commands"; cat "$work/log"; }

: >"$work/log"
mg_data_item $MG_READ 1
tmux_wait_for "Mode 32 of 32" 20 || fail "read all: progress"
tmux_wait_for "Reading Mode 32" || fail "read all: mode line"
tmux_wait_for "(iUP-200A) OK, COMPLETED." || fail "read all: status"
tmux_wait_gone "PROGRAMMER STATUS" 10 || fail "read all: the window stays"
want=$(printf 'C\nV\nB\n'; seq_hex R 32; printf 'F\n')
[ "$(cat "$work/log")" = "$want" ] || { fail "read all: commands"; cat "$work/log"; }
tmux_wait_for "NUMBER OF MODES:      16" || fail "read all changed the number of modes"

: >"$work/log"
mg_data_item $MG_READ 2
tmux_wait_for "Mode # to read:" || fail "read one: no prompt"
tmux_type "3"
tmux_send Enter
tmux_wait_gone "PROGRAMMER STATUS" 10 || fail "read one: the window stays"
[ "$(cat "$work/log")" = "$(printf 'C\nV\nB\nR 0020\nF')" ] || { fail "read one: commands"; cat "$work/log"; }
expect_quit "transfers"

# --- Stuck bits in the EPROM: the read-back after the write names them -------
# Every bit of mode 3's byte 9 stays 1, as blank.
iupsim_start --stuck-bit 0x29:0 --stuck-bit 0x29:1 --stuck-bit 0x29:2 --stuck-bit 0x29:3 \
  --stuck-bit 0x29:4 --stuck-bit 0x29:5 --stuck-bit 0x29:6 --stuck-bit 0x29:7
start_modgen "$work/iup"
mg_data_item $MG_WRITE 3
tmux_wait_for "Mode # to write:" || fail "stuck bit: no prompt"
tmux_type "3"
tmux_send Enter
tmux_wait_for "Verify failed: 1 of 1 mode differs." 20 || fail "stuck bit: no verify failure"
tmux_wait_for "Mode 3, byte 9 (address 0029h): written " || fail "stuck bit: the difference"
tmux_capture | grep -qF ", read FFh." || fail "stuck bit: what was read"
tmux_type " "
tmux_wait_gone "PROGRAMMER STATUS" 20 || fail "stuck bit: the operation did not end"
expect_quit "stuck bit"

# --- A silent programmer: the time-out message, then back in the menu --------
iupsim_start --silent
start_modgen "$work/iup"
mg_data_item $MG_WRITE 2
t0=$(date +%s%N)
tmux_wait_for "Command timeout." 20 || fail "silent: no time-out message"
t1=$(date +%s%N)
ms=$(((t1 - t0) / 1000000))
# Not before its time; how soon after is the in-process tests' to say (a busy
# machine may be late here).
[ "$ms" -ge 2900 ] || fail "silent: the time-out came after $ms ms"
tmux_wait_for "Dumping Serial Buffer." || fail "silent: second line"
tmux_wait_gone "PROGRAMMER STATUS" 20 || fail "silent: the operation did not end"
tmux_wait_for "NUMBER OF MODES" || fail "silent: not back in the menu"
expect_quit "silent"

# --- The programmer hangs up in the middle ----------------------------------
iupsim_start --hangup 6
start_modgen "$work/iup"
mg_data_item $MG_WRITE 2
tmux_wait_for "Programmer connection lost." 20 || fail "hang-up: no message"
tmux_capture | grep -qF "Write Failed." && fail "hang-up: one message per mode"
tmux_type " "
tmux_wait_gone "PROGRAMMER STATUS" 20 || fail "hang-up: the operation did not end"
expect_quit "hang-up"

# --- No device at the path: said at once, with the reason --------------------
iupsim_stop
start_modgen "$work/nothing"
mg_data_item $MG_READ 1
tmux_wait_for "does not exist" 20 || fail "missing device: no message"
tmux_wait_for "COM1: the programmer's port cannot be opened." || fail "missing device: heading"
tmux_type " "
tmux_wait_gone "ERROR" 20 || fail "missing device: the message stays"
expect_quit "missing device"

# --- The program's own terminal as the port: refused, nothing sent there -----
for own in /dev/tty /proc/self/fd/0; do
  start_modgen "$own"
  mg_data_item $MG_READ 1
  tmux_wait_for "is this program's own terminal" 20 || fail "$own: not refused"
  tmux_wait_for "COM1: the programmer's port cannot be opened." || fail "$own: heading"
  tmux_type " "
  tmux_wait_gone "ERROR" 20 || fail "$own: the message stays"
  expect_quit "$own"
done

# --- Ctrl-C during an operation is the program's Ctrl-Break ------------------
# The programmer takes no "P": the first mode waits for its answer.
iupsim_start --silent --only P
start_modgen "$work/iup"
mg_data_item $MG_WRITE 2
tmux_wait_for "Writing Mode 1" || fail "Ctrl-C: the transfer did not start"
tmux_send C-c
if tmux_wait_exit 20; then
  [ "$TMUX_STATUS" = 1 ] || fail "Ctrl-C: exit status $TMUX_STATUS"
  tmux_stty_same || fail "Ctrl-C: terminal settings not restored"
  tmux_wait_for "Program terminated by operator." || fail "Ctrl-C: break lines"
else
  fail "Ctrl-C: still running"
fi
# The line was let go: the next run reads all modes from the same simulator.
start_modgen "$work/iup"
mg_data_item $MG_READ 1
tmux_wait_for "Mode 32 of 32" 10 || fail "after Ctrl-C: no answer from the same simulator"
tmux_wait_gone "PROGRAMMER STATUS" 20 || fail "after Ctrl-C: the operation did not end"
expect_quit "after Ctrl-C"

e2e_finish "all modgen EPROM menu checks passed"
