#!/bin/bash
# modgen in a real terminal (tmux, 80 x 25): title, disclaimer and main menu,
# the help and free-memory boxes, QUIT, INFO, Ctrl-C, and the video error when
# standard output is not a terminal. Every way out must give the terminal back.
set -u
. "${SOURCE_DIR:?}/tests/lib/tmux.sh"
. "$SOURCE_DIR/tests/lib/e2e.sh"
BIN=$MODGEN
e2e_setup menu "$BIN"

# The run ended with the status, the terminal given back and the full
# screen left (no "MODGEN" header).
run_ends() { expect_end "$1" "$2" "MODGEN"; }

# Title and disclaimer, each left with a key, up to the main menu, with the
# texts of both.
to_main_menu() {
  tmux_wait_for "CREDITS" || { fail "no title"; return 1; }
  local screen
  tmux_wait_all "Version: 07.12.95 BETA/Wideband 2M Patched" "│             Press a key to continue             │"
  screen=$(tmux_capture)
  grep -qF "Version: 07.12.95 BETA/Wideband 2M Patched" <<<"$screen" || fail "title: version line"
  grep -qF "│             Press a key to continue             │" <<<"$screen" || fail "title: prompt"
  [ "$(sed -n 1p <<<"$screen")" = "┌$(printf '─%.0s' {1..35})MODGEN$(printf '─%.0s' {1..37})┐" ] ||
    fail "main window frame and header at the top left"
  tmux_type " "
  tmux_wait_for "DISCLAIMER" || { fail "no disclaimer"; return 1; }
  tmux_wait_for "│  Syntor and Syntor/X are trademarks of the Motorola Corporation.  │" ||
    fail "disclaimer text"
  tmux_type " "
  tmux_wait_for "NUMBER OF MODES" || { fail "no main menu"; return 1; }
}

# --- The main menu, help, free memory and QUIT ---------------------------------
start -- "$BIN"
to_main_menu
texts=("AMATEUR RADIO VERSION (WIDEBAND BETA)" "BAND:            VHF Ham (140-190 MHz)"
  "RADIO TYPE:            SYNTOR/X" "NUMBER OF MODES:      16" "PROGRAM OPTIONS"
  "Use arrow keys to move cursor up and down.  Select with <ENTER> key.")
expect_shown "main menu" "${texts[@]}"
tmux_send Down Down
_highlighted() { tmux_capture_colours | grep -qF "$1"; }
wait_until 20 _highlighted $'\e[44m  NUMBER OF MODES: ' || fail "Down twice: NUMBER OF MODES not highlighted"
tmux_send F1
tmux_wait_for "MAIN MENU SCREEN" || fail "F1: no help window"
tmux_wait_for "QUIT:   exits to DOS." || fail "F1: help text"
tmux_send Escape
tmux_wait_gone "MAIN MENU SCREEN" || fail "Escape did not close the help"
tmux_send F4
tmux_wait_for "bytes free" || fail "F4: no free-memory box"
tmux_capture | grep -qE "│ [0-9]+ bytes free +│" || fail "F4: the figure"
tmux_wait_for "Press a key." || fail "F4: prompt"
tmux_type x
tmux_wait_gone "bytes free" || fail "the free-memory box did not close"
tmux_capture_colours | grep -qF $'\e[44m  NUMBER OF MODES: ' || fail "the highlight moved under the boxes"
tmux_send End Enter
run_ends 0 "QUIT"

# --- Escape in the main menu ends the program as QUIT does ----------------------
start -- "$BIN" lcd
to_main_menu
tmux_send Escape
run_ends 0 "Escape"

# --- INFO: the version window, then status 1 ------------------------------------
start -- "$BIN" Info
tmux_wait_for "CREDITS" || fail "INFO: no title"
tmux_type " "
tmux_wait_for "DISCLAIMER" || fail "INFO: no disclaimer"
tmux_type " "
tmux_wait_for "PROGRAMMER INFORMATION" || fail "INFO: no version window"
tmux_wait_for "Version number:                      (VERSION)" || fail "INFO: version line"
tmux_capture | grep -qF "NUMBER OF MODES" && fail "INFO: the main menu was shown"
tmux_type " "
run_ends 1 "INFO"

# --- Ctrl-C at the main menu and inside the help window --------------------------
for where in menu help; do
  start -- "$BIN"
  to_main_menu
  if [ $where = help ]; then
    tmux_send F1
    tmux_wait_for "MAIN MENU SCREEN" || fail "Ctrl-C run: no help window"
  fi
  tmux_send C-c
  run_ends 1 "Ctrl-C in the $where"
  tmux_wait_all "Quillmoth control-break handler activated." "Program terminated by operator." ||
    fail "Ctrl-C in the $where: the two break lines are not shown"
done

# --- Standard output not a terminal: the video error and status 1 ---------------
"$BIN" >"$work/out" 2>&1 </dev/null
status=$?
[ $status -eq 1 ] || fail "not a terminal: exit status $status, want 1"
printf '\nERROR.   INITIALIZE(): MINOR. VIDEO MODE MUST BE SET TO TEXT MODE.\nRecommendation: Use the DOS command MODE CO80 or MODE MONO\n                to set the proper video mode.\n' >"$work/want"
cmp -s "$work/out" "$work/want" || { fail "not a terminal: output"; cat "$work/out"; }

# --- --help and --version -------------------------------------------------------
"$BIN" --version >"$work/out" 2>&1 </dev/null || fail "--version: exit status $?"
grep -qF "07.12.95 BETA/Wideband 2M Patched" "$work/out" || fail "--version: text"
"$BIN" --help >"$work/out" 2>&1 </dev/null || fail "--help: exit status $?"
grep -qF "Usage: modgen [LCD | MONO | INFO]" "$work/out" || fail "--help: text"

e2e_finish "all modgen menu checks passed"
