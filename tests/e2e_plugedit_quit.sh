#!/bin/bash
# plugedit in a real terminal (tmux, 80 x 25): title, main screen, the help
# windows, idling without CPU, the quit question both ways, and the terminal
# given back exactly with exit status 0 and the goodbye window left on it.
set -u
. "${SOURCE_DIR:?}/tests/lib/tmux.sh"
. "$SOURCE_DIR/tests/lib/e2e.sh"
BIN=$PLUGEDIT
e2e_need "$BIN"
e2e_need_tmux

# --- --help and --version print and exit 0 without touching the terminal ---
out=$("$BIN" --help </dev/null) && grep -qF "Usage: plugedit" <<<"$out" || fail "--help"
out=$("$BIN" --version </dev/null) && grep -qF "(Ver 2.1)" <<<"$out" || fail "--version"

# CPU ticks (user + system) the process has used so far.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null; }

start -- "$BIN"

tmux_wait_for "Ver 2.1" || fail "no title window"
tmux_wait_for "Motorola Syntor X" || fail "title lines"
# The title's key stays pending and is then dropped by the main key loop.
tmux_type "x"
tmux_wait_gone "Ver 2.1" || fail "title not closed"
tmux_wait_for "F1 = Edit Channels" || fail "no function-key bar"
tmux_wait_for "F10 = Quit" || fail "bar row 2"

# Waiting for a key blocks: a second of idling costs (next to) nothing.
pid=$(tmux_pid)
if [ -n "$pid" ] && [ -r "/proc/$pid/stat" ]; then
  t0=$(cpu_ticks "$pid")
  sleep 1
  t1=$(cpu_ticks "$pid")
  [ $((t1 - t0)) -le 5 ] || fail "idle main key loop used $((t1 - t0)) CPU ticks in a second"
fi

tmux_send F5
tmux_wait_for "Entry Keys" || fail "F5: no Entry Keys window"
tmux_wait_for "Spacebar toggles on and off Scanned Channels" || fail "F5: text"
# F6 in the help window closes it and shows the defaults.
tmux_send F6
tmux_wait_for "Reference is FIXED at 5 kHz" || fail "F6: no Defaults window"
tmux_capture | grep -qF "Entry Keys" && fail "F6: Entry Keys still shown"

# Escape at the quit question goes back to the main screen.
tmux_send F10
tmux_wait_for "Quit Program?" || fail "F10: no quit question"
tmux_send Escape
tmux_wait_gone "Quit Program?" || fail "Escape: the question stayed"
tmux_running || fail "Escape at the quit question ended the program"

tmux_send F10
tmux_wait_for "Quit Program?" || fail "F10 again: no quit question"
tmux_send Enter
expect_end 0 "Enter at the quit question" "F1 = Edit Channels"
# The goodbye window stays on the shell's screen, frame and all.
screen=$(tmux_capture)
grep -qF "Bye from Zorvane" <<<"$screen" || fail "the goodbye window was wiped"
grep -B2 "Bye from Zorvane" <<<"$screen" | head -1 | grep -qF "╔═" || fail "the goodbye window has no frame"

e2e_finish "all plugedit quit checks passed"
