#!/bin/bash
# Terminals without a second screen to leave (the Linux console, a vt100):
# every way out clears the program's screen, so that only what the program
# leaves on it shows, from the top row: nothing after modgen's QUIT and
# Escape, the two lines of the Ctrl-Break after Ctrl-C in the mode editor,
# plugedit's goodbye window after F10 and nothing after its Ctrl-C. On
# xterm the shell's screen comes back with the same lines below it.
set -u
. "${SOURCE_DIR:?}/tests/lib/tmux.sh"
. "$SOURCE_DIR/tests/lib/e2e.sh"
e2e_setup plain "$MODGEN" "$PLUGEDIT"

# The pane's lines without the blank ones; a marker echoed before the
# program tells the shell's screen (xterm) from a cleared one.
shown() { tmux_capture | grep -v '^ *$'; }
marker="shell line before the program"
run() {
  local term=$1
  shift
  start --term "$term" -- sh -c 'echo "$0"; exec "$@"' "$marker" env TERM="$term" "$@"
}

few_lines() { [ "$(shown | wc -l)" -le "$1" ]; }

# WHAT: after the end the pane shows exactly WANT (lines), with the shell's
# line above them when the terminal has a second screen.
expect_pane() {
  local what=$1 term=$2 want=$3 got
  [ "$term" = xterm ] && want=$marker${want:+$'\n'$want}
  got=$(shown)
  [ "$got" = "$want" ] || fail "$what on $term: the screen shows"$'\n'"$got"$'\n'"--- want"$'\n'"$want"
}

for term in linux vt100 xterm; do
  # QUIT with changed modes: the question answered, then nothing is left.
  run "$term" "$MODGEN"
  mg_to_main_menu || continue
  tmux_send Home Down Down Down Enter
  tmux_wait_for "PROGRAMMING INFORMATION" || { fail "$term: no mode editor"; continue; }
  tmux_send Down Enter
  tmux_wait_for "RX Freq MHz:" || { fail "$term: no frequency entry"; continue; }
  tmux_type "146.04"
  tmux_send Enter
  tmux_wait_for "AUTO OFFSET" || fail "$term: no offset window"
  tmux_send Enter
  tmux_wait_for "RECEIVE FREQ:  146.0400" || fail "$term: the frequency was not taken"
  tmux_send Escape
  tmux_wait_gone "PROGRAMMING INFORMATION" || fail "$term: Escape did not leave the editor"
  mg_item "$MG_QUIT"
  tmux_wait_for "Quit anyway? (Y/N)" || fail "$term: no quit question"
  tmux_type y
  expect_end 0 "$term QUIT" "Quit anyway?"
  expect_pane "QUIT" "$term" ""

  # Escape in the main menu.
  run "$term" "$MODGEN"
  mg_to_main_menu || continue
  tmux_send Escape
  expect_end 0 "$term Escape" "NUMBER OF MODES"
  expect_pane "Escape" "$term" ""

  # Ctrl-C in the mode editor: the break handler's two lines and nothing else.
  run "$term" "$MODGEN"
  mg_to_main_menu || continue
  tmux_send Home Down Down Down Enter
  tmux_wait_for "PROGRAMMING INFORMATION" || { fail "$term: no mode editor"; continue; }
  tmux_send C-c
  expect_end 1 "$term Ctrl-C" "PROGRAMMING INFORMATION"
  tmux_wait_for "Program terminated by operator." || fail "$term Ctrl-C: no break lines"
  expect_pane "Ctrl-C" "$term" "Quillmoth control-break handler activated."$'\n'"Program terminated by operator."

  # plugedit's Ctrl-C: nothing is left.
  run "$term" "$PLUGEDIT"
  pe_to_main || continue
  tmux_send C-c
  expect_end 1 "$term plugedit Ctrl-C" "F1 = Edit Channels"
  expect_pane "plugedit Ctrl-C" "$term" ""

  # plugedit's F10: its goodbye window alone, on the top rows.
  run "$term" "$PLUGEDIT"
  pe_to_main || continue
  pe_quit "$term plugedit"
  # The goodbye window was on the full screen too: wait for the rest to go.
  wait_until 10 few_lines 6 || fail "plugedit on $term: the main screen stayed"
  top=$(tmux_capture | sed '/^ *$/,$d')  # from the top row, up to the first blank one
  if [ "$term" = xterm ]; then
    [ "$(head -1 <<<"$top")" = "$marker" ] || fail "plugedit on xterm: the shell's screen did not come back"
    top=$(tail -n +2 <<<"$top")
  fi
  # The frame's top row first (on the pane's top row where no shell line is
  # above it), the goodbye inside, and nothing of the main screen.
  head -1 <<<"$top" | grep -q '[╔+]' || fail "plugedit on $term: the goodbye window is not on top:"$'\n'"$top"
  grep -qF "Bye from Zorvane" <<<"$top" || fail "plugedit on $term: no goodbye"
  [ "$(wc -l <<<"$top")" -le 5 ] || fail "plugedit on $term: more than the goodbye window:"$'\n'"$top"
done

e2e_finish "terminals without a second screen are left cleared"
