#!/bin/bash
# Printer trouble, with the real binaries: a print command that exits at once,
# and a printer file in a folder the user cannot write to. modgen shows its
# problem window until Escape and then "Printing cancelled."; plugedit's
# printout stops without a word. Neither loses a saved file, and both take
# the next key.
set -u
. "${SOURCE_DIR:?}/tests/lib/tmux.sh"
. "$SOURCE_DIR/tests/lib/e2e.sh"
. "$SOURCE_DIR/tests/lib/faults.sh"
e2e_setup printer "$MODGEN" "$PLUGEDIT"

# A command that has surely exited before the program writes its second byte:
# it stops the program (its parent), and the test lets the program go on
# only once the command is gone. A plain "|true" races with the listing,
# which may fit into the pipe before the command ends.
EXITS_AT_ONCE='|kill -STOP $PPID'
release_after_command() {
  local pid=$1 n=400 state child
  while [ "$n" -gt 0 ]; do
    state=$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)
    child=$(children_of "$pid" | grep -v ' Z$' | head -1)
    [ "$state" = T ] && [ -z "$child" ] && break
    sleep 0.05
    n=$((n - 1))
  done
  [ "$n" -gt 0 ] || { fail "$2: the print command did not run"; kill -CONT "$pid"; return 1; }
  kill -CONT "$pid"
}

# modgen's problem window for an I/O error; a key brings it back, Escape
# cancels the listing.
mg_problem_then_cancel() {
  local what=$1
  tmux_wait_for "Printer has the following possible problems:" || { fail "$what: no problem window"; return 1; }
  local texts=("CODE=8" "IO ERROR:            Check the printer cables or port selection"
    "Press any key to continue or <ESC> to abort.")
  expect_shown "$what: problem window" "${texts[@]}"
  tmux_type x
  sleep 0.3
  tmux_wait_for "Printer has the following possible problems:" >/dev/null ||
    fail "$what: the problem window did not come back"
  tmux_send Escape
  mg_expect_box "Printing cancelled." "Press a key to continue" "$what: cancel"
}

# A saved data file that no printer trouble may touch.
head -c 256 /dev/urandom >saved.bin
mkdir ro
cp saved.bin ro/saved.bin
chmod 555 ro
before=$(snapshot "$work")

# --- modgen: a print command that exits at once, then printing on LPT2 -------
PC_LPT1="$EXITS_AT_ONCE" PC_LPT2="$work/lpt2.prn" start -- "$MODGEN"
mg_to_main_menu
pid=$(tmux_pid)
mg_item $MG_PRINT
release_after_command "$pid" "modgen" && mg_problem_then_cancel "modgen, command gone"
# Printing goes on elsewhere: LPT2 in the options, then F8's quick listing.
mg_item $MG_OPTIONS
tmux_wait_for "EPROM PROGRAMMER TYPE" || fail "modgen: no options screen"
tmux_send Down Down Down Enter
tmux_wait_for " LPT3: " || fail "modgen: no printer port choice"
tmux_send Down Enter Escape
tmux_wait_gone "EPROM PROGRAMMER TYPE" || fail "modgen: the options stayed"
tmux_send F8
n=400
while [ "$n" -gt 0 ] && [ "$(grep -c 'RX Freq' lpt2.prn 2>/dev/null)" != 16 ]; do sleep 0.05; n=$((n - 1)); done
[ "$n" -gt 0 ] || fail "modgen: no quick listing on LPT2 after the failed command"
rm -f lpt2.prn
mg_item $MG_QUIT
expect_end 0 "modgen after the print command" "NUMBER OF MODES"

# --- plugedit: the same command; the main screen simply returns ------------
PC_LPT1="$EXITS_AT_ONCE" start -- "$PLUGEDIT"
pe_to_main
pid=$(tmux_pid)
main=$(tmux_capture)
tmux_send F8
release_after_command "$pid" "plugedit"
sleep 0.3
[ "$(tmux_capture)" = "$main" ] || fail "plugedit, command gone: the main screen changed"
tmux_send F6
tmux_wait_for "Reference is FIXED at 5 kHz" || fail "plugedit: F6 after the failed print"
pe_quit "plugedit after the print command"

# --- A printer file in a read-only folder, as a user who may not write there -
if as_nobody_prefix; then
  PC_LPT1="$work/ro/lpt1.prn" start -- "${NOBODY[@]}" "$MODGEN"
  mg_to_main_menu
  mg_item $MG_PRINT
  mg_problem_then_cancel "modgen, read-only folder"
  tmux_send F8
  mg_problem_then_cancel "modgen F8, read-only folder"
  mg_item $MG_QUIT
  expect_end 0 "modgen after the read-only folder" "NUMBER OF MODES"

  PC_LPT1="$work/ro/lpt1.prn" start -- "${NOBODY[@]}" "$PLUGEDIT"
  pe_to_main
  main=$(tmux_capture)
  tmux_send F8
  sleep 0.5
  [ "$(tmux_capture)" = "$main" ] || fail "plugedit, read-only folder: the main screen changed"
  tmux_send F6
  tmux_wait_for "Reference is FIXED at 5 kHz" || fail "plugedit: F6 after the read-only folder"
  pe_quit "plugedit after the read-only folder"
else
  echo "SKIP: cannot run as an unprivileged user here: no read-only folder cases"
fi

[ "$(snapshot "$work")" = "$before" ] || {
  fail "files changed or left behind"
  diff <(echo "$before") <(snapshot "$work")
}

e2e_finish "all printer fault checks passed"
