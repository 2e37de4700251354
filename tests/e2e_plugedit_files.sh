#!/bin/bash
# plugedit's binary data files in a real terminal (tmux, 80 x 25): a channel
# entered and saved to a new file, the overwrite question answered both
# ways, a missing file and a failing save shown with "OK", the memory view;
# then a second run that loads the file, finds the channel in the grid and
# shows and prints what it loaded.
set -u
. "${SOURCE_DIR:?}/tests/lib/tmux.sh"
. "$SOURCE_DIR/tests/lib/e2e.sh"
BIN=$PLUGEDIT
e2e_setup plugedit_files "$BIN"
export PC_LPT1="$work/printer.txt"

# plugedit in tmux, up to its title window.
start_plugedit() {
  start -- "$BIN"
  tmux_wait_for "Ver 2.1" || fail "no title window"
}

# The first bytes of a file as "ff ff ..." (od's lower-case hex).
bytes() { od -v -An -tx1 -N"$2" "$1" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }

# The save dialog with its name replaced by $1 (the dialog starts after the
# old base name; Backspace at the first position only blanks it).
save_as() {
  tmux_send F4
  tmux_wait_for "Write to File" || fail "F4: no save dialog"
  tmux_wait_for "*.2BI Files" || fail "F4: no file list"
  for _ in 1 2 3 4 5 6 7 8; do tmux_send BSpace; done
  tmux_type "$1"
  tmux_send Enter
}

RECORD="ff ff ff ff ff df ff df 5f 80 80 e1 23 63 4c 25"

# --- First run --------------------------------------------------------------
start_plugedit
tmux_send F1
tmux_wait_for "2M Syntor X" || fail "F1: no grid"
tmux_type "146520"
tmux_type "146520"
tmux_wait_for "  1  146.52  146.52" || fail "channel 1 frequencies"
tmux_send Tab Tab
for _ in $(seq 20); do tmux_send Right; done
tmux_wait_for " 5:00" || fail "TOT 20"

# F4 leaves the editor and saves to a new name: no question.
save_as ROUND
wait_size ROUND.2BI 513 || fail "ROUND.2BI is not 513 bytes"
[ "$(bytes ROUND.2BI 16)" = "$RECORD" ] || fail "ROUND.2BI record: $(bytes ROUND.2BI 16)"
[ "$(od -v -An -tx1 -j512 ROUND.2BI | tr -d ' \n')" = "00" ] || fail "ROUND.2BI: last byte not 00"
[ "$(od -v -An -tx1 -j16 -N496 ROUND.2BI | tr -s ' \n' '\n' | grep -v '^$' | sort -u)" = "ff" ] ||
  fail "ROUND.2BI: channels 2-32 not all FF"
tmux_wait_for "F1 = Edit Channels" || fail "no main screen after the save"
cp ROUND.2BI round.copy

# The dialog keeps the name; the file is there now, so the question comes.
tmux_send F4
tmux_wait_for "Write to File" || fail "second F4: no save dialog"
tmux_wait_for "ROUND_   .2BI" || fail "dialog does not offer ROUND"
tmux_wait_for "ROUND   .2BI" || fail "file list lacks ROUND.2BI"
tmux_send Enter
tmux_wait_for "OverWrite File ?" || fail "no overwrite question"
tmux_type "n"
tmux_wait_gone "OverWrite File ?" || fail "question stayed after n"
sleep 0.2
cmp -s ROUND.2BI round.copy || fail "n at the question changed ROUND.2BI"

# A second file, then zero memory and overwrite it with "y".
save_as OTHER
wait_size OTHER.2BI 513 || fail "OTHER.2BI not written"
tmux_send F9
tmux_wait_for "Zero Memory Bits?" || fail "F9: no question"
tmux_type "y"
tmux_wait_gone "Zero Memory Bits?" || fail "F9 question stayed"
tmux_send F4
tmux_wait_for "OTHER_   .2BI" || fail "dialog does not offer OTHER"
tmux_send Enter
tmux_wait_for "OverWrite File ?" || fail "no question for OTHER"
tmux_type "y"
tmux_wait_gone "OverWrite File ?" || fail "question stayed after y"
_zeroed() { [ "$(bytes OTHER.2BI 16)" = "ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff" ]; }
wait_until 20 _zeroed
[ "$(bytes OTHER.2BI 16)" = "ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff" ] ||
  fail "y did not overwrite OTHER.2BI: $(bytes OTHER.2BI 16)"
wait_size OTHER.2BI 513 || fail "OTHER.2BI not 513 bytes after overwriting"

# Shift-F7: the image as it stands, two pages.
tmux_send S-F7
tmux_wait_for "Use SpaceBar for next page" || fail "S-F7: no memory view"
tmux_wait_for "00_ FF  FF  FF  FF" || fail "memory view page 1"
tmux_send Space
tmux_wait_for "1F_ FF  FF  FF  FF" || fail "memory view page 2"
tmux_send Escape
tmux_wait_gone "Use SpaceBar" || fail "Escape: memory view stayed"

# A missing file: "File Not Found" with "OK"; F3 still ends in the editor.
tmux_send F3
tmux_wait_for "Load from File" || fail "F3: no load dialog"
for _ in 1 2 3 4 5 6 7 8; do tmux_send BSpace; done
tmux_type "NOSUCH"
tmux_send Enter
tmux_wait_for "File Not Found" || fail "no File Not Found alert"
tmux_wait_for "< OK >" || fail "alert without OK"
tmux_send Enter
tmux_wait_for "2M Syntor X" || fail "abandoned load did not end in the editor"
tmux_wait_for "  1    0.      0." || fail "table changed by the failed load"
tmux_send Escape
tmux_wait_for "F1 = Edit Channels" || fail "Escape from the editor"

# A save that cannot be done says so and keeps what is there.
mkdir BAD.2BI
save_as BAD
tmux_wait_for "OverWrite File ?" || fail "BAD: no question"
tmux_type "y"
tmux_wait_for "Bad File Name" || fail "BAD: no message"
tmux_send Enter
tmux_wait_gone "Bad File Name" || fail "BAD: message stayed"
[ -d BAD.2BI ] || fail "BAD.2BI folder replaced"
if [ "$(id -u)" != 0 ]; then
  chmod a-w "$work"
  save_as ROUND
  tmux_wait_for "OverWrite File ?" || fail "read-only: no question"
  tmux_type "y"
  tmux_wait_for "Unexpected Dumb Error" || fail "read-only folder: no message"
  tmux_send Enter
  chmod u+w "$work"
  cmp -s ROUND.2BI round.copy || fail "read-only folder: ROUND.2BI changed"
fi

pe_quit "first run"

# --- Second run: load ROUND.2BI ----------------------------------------------
start_plugedit
tmux_send F3
tmux_wait_for "Load from File" || fail "F3: no load dialog"
tmux_wait_for "ROUND   .2BI" || fail "file list lacks ROUND.2BI"
tmux_wait_for "OTHER   .2BI" || fail "file list lacks OTHER.2BI"
tmux_wait_for "PROM_    .2BI" || fail "a new run's dialog does not offer PROM.2BI"
for _ in 1 2 3 4 5 6 7 8; do tmux_send BSpace; done
tmux_type "ROUND"
tmux_send Enter
tmux_wait_for "2M Syntor X" || fail "load did not end in the editor"
tmux_wait_for "  1  146.52  146.52" || fail "loaded channel 1 in the grid"
tmux_wait_for "5:00" || fail "loaded TOT"
tmux_send Escape
tmux_wait_for "F1 = Edit Channels" || fail "Escape after the load"

# F2 encodes what was loaded: the same record again.
tmux_send F2
tmux_wait_for "Use SpaceBar for next page" || fail "F2: no memory view"
tmux_wait_for "5F  80  80  E1" || fail "memory view: timer and priority bytes"
tmux_wait_for "23  63  4C  25" || fail "memory view: frequency bytes"
tmux_send Escape
tmux_wait_gone "Use SpaceBar" || fail "Escape: memory view stayed"

# F8: the loaded table on LPT1.
tmux_send F8
n=0
while [ "$(grep -c $'\r' "$PC_LPT1" 2>/dev/null)" != 34 ] && [ $n -lt 400 ]; do sleep 0.05; n=$((n + 1)); done
[ "$(grep -c $'\r' "$PC_LPT1" 2>/dev/null)" = 34 ] || fail "printout is not 34 lines"
grep -qF "      1  146.52  146.52     csq" "$PC_LPT1" || fail "printout: channel 1 line"

pe_quit "second run"

e2e_finish "all plugedit files checks passed"
