#!/bin/bash
# Ctrl-Z and fg from an interactive shell: the program leaves its screen for
# the shell's job lines, comes back whole, and when it quits the shell's
# prompt comes after those lines (nothing of the shell's screen is written over).
set -u
. "${SOURCE_DIR:?}/tests/lib/tmux.sh"
. "$SOURCE_DIR/tests/lib/e2e.sh"
e2e_setup jobs "$MODGEN" "$PLUGEDIT"

# The row of the last line of the pane that holds TEXT (1-based), or 0.
row_of() { tmux_capture | grep -nF -- "$1" | tail -1 | cut -d: -f1 | grep . || echo 0; }

run_case() {
  local prog=$1 name title
  name=$(basename "$prog")
  [ "$name" = modgen ] && title=CREDITS || title="Ver 2.1"
  start -- env PS1='sh> ' bash --norc --noprofile -i
  tmux_wait_for "sh>" || { fail "$name: no shell prompt"; return; }
  tmux_type "echo FIRST; $prog"
  tmux_send Enter
  tmux_wait_for "$title" || { fail "$name: did not start"; return; }
  tmux_send C-z
  tmux_wait_for "Stopped" || { fail "$name: not stopped"; return; }
  tmux_wait_gone "$title" || fail "$name: stopped in the full screen"
  tmux_type "fg"
  tmux_send Enter
  tmux_wait_for "$title" || { fail "$name: not redrawn after fg"; return; }
  if [ "$name" = modgen ]; then
    mg_to_main_menu || return
    mg_item $MG_QUIT
    tmux_wait_gone "NUMBER OF MODES" || { fail "$name: did not quit"; return; }
  else
    pe_to_main || return
    tmux_send F10
    tmux_wait_for "Quit Program?" || { fail "$name: no quit question"; return; }
    tmux_send Enter
    tmux_wait_gone "F10 = Quit" || { fail "$name: did not quit"; return; }
  fi
  # The shell's prompt, below the line of fg.
  local n=400
  while [ "$n" -gt 0 ] && ! [ "$(row_of "sh>")" -gt "$(row_of "sh> fg")" ]; do sleep 0.05; n=$((n - 1)); done
  tmux_type "echo AFTER"
  tmux_send Enter
  tmux_wait_for "sh> echo AFTER" || { fail "$name: the shell does not answer"; return; }
  local first stopped fg after
  first=$(row_of FIRST) stopped=$(row_of Stopped) fg=$(row_of "sh> fg") after=$(row_of "sh> echo AFTER")
  if ! [ "$first" -gt 0 ] || ! [ "$stopped" -gt "$first" ] || ! [ "$fg" -gt "$stopped" ] ||
     ! [ "$after" -gt "$fg" ]; then
    fail "$name: the shell's lines were written over (FIRST $first, Stopped $stopped, fg $fg, prompt $after)"
    tmux_capture | sed -n "1,12p"
  fi
  tmux_type "exit"
  tmux_send Enter
  tmux_stop
}

for prog in "$MODGEN" "$PLUGEDIT"; do run_case "$prog"; done
e2e_finish "job control checks passed"
