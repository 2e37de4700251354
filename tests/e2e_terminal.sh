#!/bin/bash
# The terminal back end in a real terminal (tmux, 80 x 25) with the small
# termcheck program: what it draws, the keys it gets, and that every way out
# (q, Ctrl-C, SIGTERM, a crash) gives the terminal back exactly.
set -u
. "${SOURCE_DIR:?}/tests/lib/tmux.sh"
. "$SOURCE_DIR/tests/lib/e2e.sh"
BIN="$BIN_DIR/tests/termcheck/termcheck"
e2e_need "$BIN"
e2e_need_tmux

# The run ended with the status, the terminal given back and the full
# screen left.
run_ends() { expect_end "$1" "$2" TERMCHECK; }

# --- The screen ------------------------------------------------------------
start -- "$BIN"
tmux_wait_for "MODE 3" || fail "no screen"
tmux_wait_all "┌─────" "░▒▓█ ═║╔╗ ↑↓→← · äß  |" "TERMCHECK"
screen=$(tmux_capture)
grep -qF "┌─────" <<<"$screen" || fail "frame corners and lines"
grep -qF "░▒▓█ ═║╔╗ ↑↓→← · äß  |" <<<"$screen" || fail "CP437 characters (NUL as a space)"
[ "$(sed -n 1p <<<"$screen" | sed 's/ *$//')" = "$(printf '%34sTERMCHECK' '')" ] || fail "title row at the top left"
colours=$(tmux_capture_colours)
# PC red (4) on blue (1) is ANSI 1 on 4; blue on red is ANSI 4 on 1.
grep -qF $'\e[31mRED ON BLUE' <<<"$colours" || fail "red on blue"
grep -qF $'\e[34m\e[41mBLUE ON RED' <<<"$colours" || fail "blue on red"
grep -qF $'\e[5m' <<<"$colours" || fail "blink"

# --- Keys: tmux key name (or literal text after "-l"), expected BIOS word ---
n=0
while read -r how key want; do
  n=$((n + 1))
  if [ "$how" = "-l" ]; then tmux_type "$key"; else tmux_send "$key"; fi
  tmux_wait_for "LAST $want #$n" 20 >/dev/null 2>&1 || fail "key $key: want $want, pane shows: $(tmux_capture | grep LAST)"
done <<'EOF'
k F1 3B00
k F10 4400
k F12 8600
k S-F7 5A00
k C-F1 5E00
k M-F1 6800
k Up 4800
k Down 5000
k Left 4B00
k Right 4D00
k Home 4700
k End 4F00
k PageUp 4900
k PageDown 5100
k IC 5200
k DC 5300
k C-Up 8D00
k M-Down A000
k BTab 0F00
k Tab 0F09
k Enter 1C0D
k BSpace 0E08
k Escape 011B
k C-a 1E01
k C-s 1F13
k C-q 1011
k M-x 2D00
k M-1 7800
k M-0 8100
-l a 1E61
-l Z 2C5A
-l ä 0084
EOF
tmux_type q
run_ends 0 "q"

# --- The bell; Ctrl-C: the break handler's line is readable afterwards ----
start -- "$BIN"
tmux_wait_for "MODE 3" || fail "no screen (Ctrl-C run)"
tmux_bell_rung && fail "bell flag set before the bell"
tmux_type b
tmux_wait_for "LAST 3062 #1" || fail "b"
tmux_bell_rung || fail "bell: the terminal bell did not ring"
tmux_send C-c
run_ends 1 "Ctrl-C"
tmux_wait_for "termcheck: Ctrl-Break, ending." || fail "Ctrl-C: the break line is not shown"

# --- A small terminal: the notice, then a full redraw when it grows --------
start -- "$BIN"
tmux_wait_for "MODE 3" || fail "no screen (resize run)"
tmux_resize 40 10
tmux_wait_for "80 x 25" || fail "no size notice"
tmux_wait_for "40 x 10" || fail "notice does not give the size"
pid=$(tmux_pid)
rchar=$(_rchar "$pid")
tmux_type x  # unseen: must not be taken
wait_read "$pid" "$rchar" || fail "the key typed under the notice was not read"
tmux_resize 80 25
tmux_wait_for "MODE 3" || fail "no redraw after growing"
tmux_capture | grep -qF "LAST" && fail "a key typed under the notice was taken"
tmux_send F2
tmux_wait_for "LAST 3C00 #1" || fail "keys after the resize"
tmux_type q
run_ends 0 "after resize"

# --- SIGTERM and a crash restore the terminal too --------------------------
start -- "$BIN"
tmux_wait_for "MODE 3" || fail "no screen (SIGTERM run)"
kill -TERM "$(tmux_pid)"
run_ends 143 "SIGTERM"

start -- "$BIN"
tmux_wait_for "MODE 3" || fail "no screen (abort run)"
tmux_type '!'
run_ends 134 "abort"

# --- Other terminal types: unknown or unset falls back; screen's 8 colours -
for how in TERM=no-such-terminal "-u TERM"; do
  # shellcheck disable=SC2086  # $how is two words for env
  start -- env $how "$BIN"
  tmux_wait_for "MODE 3" || fail "env $how: no screen"
  tmux_send F3
  tmux_wait_for "LAST 3D00 #1" || fail "env $how: keys"
  tmux_type q
  run_ends 0 "env $how"
done

start -- env TERM=screen "$BIN"
tmux_wait_for "MODE 3" || fail "TERM=screen: no screen"
tmux_wait_for "░▒▓█ ═║╔╗" || fail "TERM=screen: CP437 characters"
tmux_send S-F7
tmux_wait_for "LAST 5A00 #1" || fail "TERM=screen: keys"
tmux_type q
run_ends 0 "TERM=screen"

e2e_finish "all terminal checks passed"
