#!/bin/bash
# plugedit's channel editor in a real terminal (tmux, 80 x 25): enter channel
# 1 in the grid, page through the channels, print from the editor, save to a
# new file, quit, start again, load the file and find the channel in the grid.
set -u
. "${SOURCE_DIR:?}/tests/lib/tmux.sh"
. "$SOURCE_DIR/tests/lib/e2e.sh"
BIN=$PLUGEDIT
e2e_setup plugedit_editor "$BIN"
export PC_LPT1="$work/printer.txt"

# plugedit in tmux, up to its title window.
start_plugedit() {
  start -- "$BIN"
  tmux_wait_for "Ver 2.1" || fail "no title window"
}

# --- First run: edit channel 1 -------------------------------------------
start_plugedit
tmux_send F1
tmux_wait_for "2M Syntor X" || fail "F1: no grid"
tmux_wait_for "Chnl RcvFreq XmtFreq  RcvPl    XmtPl   TOT   Scan  P1  P2  Ref Sqch Tback" ||
  fail "grid header"
tmux_wait_for "Esc FKeys" || fail "no key-help box"
tmux_wait_for " 16    0.      0." || fail "page 1 rows"

# Six digits fill a frequency and move on by themselves.
tmux_type "146520"
tmux_wait_for "Escape        " || fail "XmtFreq: key-help line"
tmux_type "146520"
tmux_wait_for "  1  146.52  146.52 >  csq <" || fail "channel 1 row after both frequencies, RcvPL active"
# RcvPL -> XmtPL -> TOT, then 20 steps of 15 seconds.
tmux_send Tab Tab
for _ in $(seq 20); do tmux_send Right; done
tmux_wait_for " 5:00" || fail "TOT 20 shows 5:00"

# Up from channel 1 wraps to 32 on the second page; Down comes back.
tmux_send Up
tmux_wait_for " 32    0.      0." || fail "Up on 1: page 2"
tmux_capture | grep -qF "  1  146.52" && fail "page 1 still shown"
tmux_send Down
tmux_wait_for "  1  146.52  146.52" || fail "Down on 32: page 1"

# F8 does nothing inside the editor; leaving by Escape prints the table.
tmux_send F8
sleep 0.3
[ -s "$PC_LPT1" ] && fail "F8 printed inside the editor"
tmux_send Escape
tmux_wait_for "F1 = Edit Channels" || fail "Escape: no main screen"
_printed_lines() { [ "$(grep -c $'\r' "$PC_LPT1" 2>/dev/null)" -ge "$1" ]; }
if wait_until 20 _printed_lines 34; then
  grep -qF "    Chnl RcvFreq XmtFreq    RcvPL" "$PC_LPT1" || fail "printout: no header"
  grep -qF "      1  146.52  146.52     csq" "$PC_LPT1" || fail "printout: channel 1 line"
  [ "$(grep -c $'\r' "$PC_LPT1")" -eq 34 ] || fail "printout: not 34 lines"
else
  fail "F8 then Escape: no whole printout"
fi

# F1 again reopens in the TOT column of channel 1; F4 leaves and saves.
tmux_send F1
tmux_wait_for "2M Syntor X" || fail "F1 again: no grid"
tmux_wait_for "Tab BackTab Home               " || fail "F1 again: not in the TOT column"
tmux_send F4
tmux_wait_for "Write to File" || fail "F4: no save dialog"
tmux_send BSpace BSpace BSpace BSpace
tmux_type "TEST1"
tmux_send Enter
tmux_wait_gone "Write to File" || fail "save dialog stayed"
tmux_wait_for "F1 = Edit Channels" || fail "no main screen after the save"
n=0
while [ ! -e TEST1.2BI ] && [ $n -lt 400 ]; do sleep 0.05; n=$((n + 1)); done
if [ -e TEST1.2BI ]; then
  [ "$(stat -c %s TEST1.2BI)" -eq 513 ] || fail "TEST1.2BI is not 513 bytes"
  rec=$(od -An -tx1 -N16 TEST1.2BI | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')
  want="ff ff ff ff ff df ff df 5f 80 80 e1 23 63 4c 25"
  [ "$rec" = "$want" ] || fail "channel 1 record: $rec, want $want"
  last=$(od -An -tx1 -j512 TEST1.2BI | tr -d ' \n')
  [ "$last" = "00" ] || fail "last byte $last, want 00"
else
  fail "F4 wrote no TEST1.2BI"
fi

pe_quit "first run"

# --- Second run: load the file and find the channel -------------------------
start_plugedit
tmux_send F3
tmux_wait_for "Load from File" || fail "F3: no load dialog"
tmux_wait_for "TEST1" || fail "file list lacks TEST1"
tmux_send BSpace BSpace BSpace BSpace
tmux_type "TEST1"
tmux_send Enter
tmux_wait_for "2M Syntor X" || fail "load did not end in the editor"
tmux_wait_for "  1  146.52  146.52    csq              5:00   -    -   -   5    +   y" ||
  fail "loaded channel 1 row"
tmux_wait_for "  2    0.      0." || fail "channel 2 empty"
tmux_send Escape
tmux_wait_for "F1 = Edit Channels" || fail "Escape after the load"
pe_quit "second run"

e2e_finish "all plugedit editor checks passed"
