#!/bin/bash
# modgen's mode editor in a real terminal (tmux, 80 x 25): the frequencies of
# mode 1 with the repeater offset, a transmit frequency on mode 2 that picks
# the 6.25 kHz step, PgDn/PgUp/+/- between the modes with their values shown,
# a tone with its auto-select question, the scan list editor, the number of
# modes from the main menu, and QUIT, which asks first because the modes
# changed, with the terminal given back.
set -u
. "${SOURCE_DIR:?}/tests/lib/tmux.sh"
. "$SOURCE_DIR/tests/lib/e2e.sh"
BIN=$MODGEN
e2e_need "$BIN"
e2e_need_tmux
e2e_ncurses_leaks_ok

start -- "$BIN"
mg_to_main_menu || exit 1

# --- Into the editor: mode 1 at the defaults ----------------------------------------
tmux_send Down Down Down Enter
tmux_wait_for "PROGRAMMING INFORMATION" || exit 1
expect_shown "mode 1" "CURRENT MODE:  1/16" "RECEIVE FREQ:  144.0000" "TRANSMIT FREQ:  144.0000" \
  "CTCSS/RCS/DPL:  Disabled, Auto-Select" "TIMEOUT TIMER:  5.00 min" "SCAN TYPE:  No Scan" \
  "SCANLIST:  ________________________________" "SYNTHESIZER STEP:  5.00"
tmux_capture_colours | grep -qF "CURRENT MODE: " || fail "no highlight on CURRENT MODE"

# --- Receive 146.04: the offset proposal 146.6400, taken ----------------------------
tmux_send Down Enter
tmux_wait_for "RX Freq MHz:" || fail "no frequency entry"
tmux_type "146.04"
tmux_wait_for "146.04" || fail "typed text not echoed"
tmux_send Enter
tmux_wait_for "AUTO OFFSET" || fail "no offset window"
expect_shown "offset" "frequency for this mode will be: 146.6400" "YES" "NO"
tmux_send Enter
tmux_wait_gone "AUTO OFFSET" || fail "the offset window stayed"
expect_shown "mode 1 after the offset" "RECEIVE FREQ:  146.0400" "TRANSMIT FREQ:  146.6400" \
  "SYNTHESIZER STEP:  5.00"

# --- PgDn to mode 2, a transmit frequency there ------------------------------------
tmux_send PgDn
tmux_wait_for "CURRENT MODE:  2/16" || fail "PgDn: not on mode 2"
expect_shown "mode 2" "RECEIVE FREQ:  144.0000" "TRANSMIT FREQ:  144.0000"
tmux_send Down Enter
tmux_wait_for "TX Freq MHz:" || fail "no transmit entry"
tmux_type "146.5125"
tmux_send Enter
tmux_wait_for "TRANSMIT FREQ:  146.5125" || fail "mode 2 transmit frequency"
expect_shown "mode 2 after the entry" "SYNTHESIZER STEP:  6.25" "RECEIVE FREQ:  144.0000"

# --- PgUp, "+", "-": each mode shows its own values ---------------------------------
tmux_send PgUp
tmux_wait_for "CURRENT MODE:  1/16" || fail "PgUp: not on mode 1"
expect_shown "mode 1 again" "RECEIVE FREQ:  146.0400" "TRANSMIT FREQ:  146.6400" "SYNTHESIZER STEP:  5.00"
tmux_type "+"
tmux_wait_for "CURRENT MODE:  2/16" || fail "+: not on mode 2"
expect_shown "mode 2 again" "TRANSMIT FREQ:  146.5125" "SYNTHESIZER STEP:  6.25"
tmux_type "+"
tmux_wait_for "CURRENT MODE:  3/16" || fail "+: not on mode 3"
expect_shown "mode 3" "TRANSMIT FREQ:  144.0000" "SYNTHESIZER STEP:  5.00"
tmux_type "--"
tmux_wait_for "CURRENT MODE:  1/16" || fail "-: not back on mode 1"
tmux_type "-"
sleep 0.3
expect_shown "- on mode 1" "CURRENT MODE:  1/16"

# --- A transmit tone with YES --------------------------------------------------------
tmux_send Home Down Down Down Down Enter
tmux_wait_for "SUBAUDIBLE TONE" || fail "no tone list"
expect_shown "tone list" " 67.0  XZ" "107.2  1B" "DISABLED" "CUSTOM" "DPL"
tmux_send Enter
tmux_wait_for "encode to be autoselected?" || fail "no auto-select question"
tmux_send Enter
tmux_wait_for "PL/TCS/DPL:   67.0 (XZ), Auto-Select" || fail "tone not shown"

# --- The scan list: mode 1 in, shown as a half block -------------------------------
tmux_send End Up Enter
tmux_wait_for "SCANLIST" || fail "no scan list editor"
expect_shown "scan list editor" "<SPACEBAR> toggles mode." " 1 2 3 4 5 6 7 8 9 0 1 2"
tmux_type " "
tmux_send Enter
tmux_wait_for "SCANLIST:  ▐_______________________________" || fail "scan list mark"

# --- Back to the main menu: fewer modes, the editor shows 3/2 ----------------------
tmux_send PgDn PgDn
tmux_wait_for "CURRENT MODE:  3/16" || fail "PgDn twice: not on mode 3"
tmux_send Escape
tmux_wait_gone "PROGRAMMING INFORMATION" || fail "Escape did not leave the editor"
tmux_send Up Enter
tmux_wait_for "Number of modes:" || fail "no number-of-modes entry"
tmux_type "2"
tmux_send Enter
tmux_wait_for "NUMBER OF MODES:      2 " || fail "the count was not redrawn"
tmux_send Down Enter
tmux_wait_for "CURRENT MODE:  3/2" || fail "the current mode was not kept above the count"
tmux_type "+"
sleep 0.3
expect_shown "+ above the count" "CURRENT MODE:  3/2"
tmux_type "-"
tmux_wait_for "CURRENT MODE:  2/2" || fail "- above the count"
expect_shown "mode 2 kept its values" "TRANSMIT FREQ:  146.5125"

# --- QUIT with changed modes: the question; N and Escape go back, Y quits --------
tmux_send Escape
tmux_wait_gone "PROGRAMMING INFORMATION" || fail "Escape did not leave the editor"
ask="Modes changed since last saved. Quit anyway? (Y/N)"
for way in "End Enter:n" "Escape:Escape" "End Enter:Down"; do
  tmux_send ${way%%:*}
  tmux_wait_for "$ask" || { fail "$way: no question"; continue; }
  tmux_wait_for "READ THIS" || fail "$way: not in the warning window"
  tmux_send ${way#*:}
  tmux_wait_gone "$ask" || fail "$way: the question stayed"
  tmux_wait_for "NUMBER OF MODES" || fail "$way: not back in the menu"
  tmux_running || fail "$way: the program ended"
done
tmux_send End Enter
tmux_wait_for "$ask" || fail "QUIT: no question"
tmux_type y
expect_end 0 "QUIT" "NUMBER OF MODES"

e2e_finish "all modgen editor checks passed"
