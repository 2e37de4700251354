#!/bin/bash
# MODGEN_TRACE against the simulated programmer iupsim: writing one mode
# leaves a trace with a line per packet sent and what came back, each run
# stamped and marked with its direction; a trace file that cannot be written
# (no such folder, /dev/full) keeps the port shut and says why.
set -u
. "${SOURCE_DIR:?}/tests/lib/tmux.sh"
. "$SOURCE_DIR/tests/lib/e2e.sh"
e2e_setup trace "$MODGEN" "$IUPSIM"
e2e_cleanup_extra() { iupsim_stop; }
export MODGEN_BACKUPS=none

iupsim_start --pace
start -- env PC_COM1="$work/iup" MODGEN_TRACE="$work/trace.txt" "$MODGEN"
mg_to_main_menu
mg_data_item $MG_WRITE 3
tmux_wait_for "Mode # to write:" || fail "no prompt"
tmux_type "1"
tmux_send Enter
tmux_wait_for "(iUP-200A) OK, COMPLETED." 20 || fail "no status"
tmux_wait_gone "PROGRAMMER STATUS" 10 || fail "the window stays"

trace=$(cat "$work/trace.txt" 2>/dev/null)
grep -q "^# COM1 at 2400 baud on .*iup" <<<"$trace" || { fail "no heading naming the port"; echo "$trace"; }
# Each packet begins a line: the time, ">" and its bytes, then the time, "<"
# and what came back.
grep -Eq '^ +[0-9]+ > 20 03 43 BA FF +[0-9]+ < 04$' <<<"$trace" || { fail "C and its length byte"; echo "$trace"; }
grep -Eq '^ +[0-9]+ > 20 03 41 BC FF +[0-9]+ < 00 43 BD FF$' <<<"$trace" || fail "the acknowledge and C's answer"
grep -Eq '^ +[0-9]+ > 20 16 50 00 00 00( [0-9A-F]{2}){18} +[0-9]+ < 04$' <<<"$trace" || fail "mode 1's P packet"
[ "$(grep -c ' > 20 ' <<<"$trace")" = 16 ] || fail "C V S V P F, the read-back R F, and their acknowledges: $(grep -c ' > 20 ' <<<"$trace") packets"
# The stamps count on in milliseconds; the 2 s pause comes before the close.
last=$(tail -n 1 <<<"$trace")
[[ "$last" =~ ^\ +([0-9]+)\ \#\ closed$ ]] || fail "the trace does not end with the close: $last"
[ "${BASH_REMATCH[1]:-0}" -ge 2000 ] || fail "the close came at ${BASH_REMATCH[1]:-?} ms"
tmux_send Home
tmux_send End Enter
expect_end 0 "QUIT"

# A trace that cannot be written: the port stays shut, the reason is shown.
iupsim_start
start -- env PC_COM1="$work/iup" MODGEN_TRACE="$work/no/such/trace.txt" "$MODGEN"
mg_to_main_menu
mg_data_item $MG_WRITE 2
tmux_wait_for "the programmer's port cannot be opened." 10 || fail "unwritable trace: no message"
tmux_wait_for "(MODGEN_TRACE) cannot be written" || fail "unwritable trace: no reason"
[ ! -s "$work/log" ] || fail "unwritable trace: commands went out"

# A device that takes nothing, as a full disk: the same, with the reason.
iupsim_start
start -- env PC_COM1="$work/iup" MODGEN_TRACE=/dev/full "$MODGEN"
mg_to_main_menu
mg_data_item $MG_READ 1
tmux_wait_for "the programmer's port cannot be opened." 10 || fail "/dev/full: no message"
tmux_wait_for "No space left on device" || fail "/dev/full: no reason"
[ ! -s "$work/log" ] || fail "/dev/full: commands went out"
e2e_finish "all link trace checks passed"
