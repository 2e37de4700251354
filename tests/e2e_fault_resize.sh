#!/bin/bash
# The terminal shrinks below 80 x 25 while a window is open: both programs
# show the size notice, take no key while it is up, and when the terminal
# grows back show the same screen (colours and cursor included) and go on
# with the next key. Started at 80 x 24, the notice says how to get 25 rows.
set -u
. "${SOURCE_DIR:?}/tests/lib/tmux.sh"
. "$SOURCE_DIR/tests/lib/e2e.sh"
. "$SOURCE_DIR/tests/lib/faults.sh"
e2e_setup resize "$MODGEN" "$PLUGEDIT"

# What the pane shows, with colours, and where the cursor is when it is shown.
screen_state() {
  tmux_capture_colours
  _tmux display-message -p -t test '#{?cursor_flag,cursor at #{cursor_x} #{cursor_y},no cursor}'
}

_same_screen() { [ "$(screen_state)" = "$1" ]; }

# Shrinks to W x H, checks the notice, types a key that must be dropped,
# grows back and compares with the screen before.
shrink_and_grow() {
  local w=$1 h=$2 what=$3 before after
  before=$(screen_state)
  tmux_resize "$w" "$h"
  tmux_wait_for "This terminal is $w x $h." || { fail "$what: no notice at $w x $h"; return 1; }
  tmux_wait_for "80 x 25" || fail "$what: the notice does not say 80 x 25"
  local pid rchar
  pid=$(tmux_pid)
  rchar=$(_rchar "$pid")
  tmux_type "7"  # unseen: must not be taken
  wait_read "$pid" "$rchar" || fail "$what: the key typed during the notice was not read"
  tmux_resize 80 25
  tmux_wait_gone "This terminal is" || { fail "$what: the notice stayed"; return 1; }
  # The redraw may come in pieces.
  if wait_until 20 _same_screen "$before"; then return 0; fi
  after=$(screen_state)
  fail "$what: not the same screen after growing back from $w x $h"
  diff <(echo "$before") <(echo "$after") | head -20
  return 1
}

# --- modgen: the help window, then the name prompt with half a name ---------
start -- "$MODGEN"
mg_to_main_menu
tmux_send F1
tmux_wait_for "MAIN MENU SCREEN" || fail "modgen: no help window"
shrink_and_grow 40 10 "modgen help"
shrink_and_grow 80 24 "modgen help"
tmux_send Escape
tmux_wait_gone "MAIN MENU SCREEN" || fail "modgen: Escape did not close the help after the resize"

mg_item $MG_WRITE
tmux_wait_for "SELECT OUTPUT" || fail "modgen: no output menu"
tmux_send Enter
tmux_wait_for "CHARACTER ENTRY" || fail "modgen: no name prompt"
tmux_type "half"
tmux_wait_for "half" || fail "modgen: the name prompt did not take the first keys"
shrink_and_grow 40 10 "modgen name prompt"
# The name goes on where it was: the dropped key is not in it.
tmux_type "way.bin"
tmux_send Enter
mg_in_menu "modgen save after the resize"
[ -f halfway.bin ] || fail "modgen: the name typed across the resize is not halfway.bin: $(ls)"
mg_item $MG_QUIT
expect_end 0 "modgen after the resizes" "NUMBER OF MODES"

# --- plugedit: its help window -----------------------------------------------
start -- "$PLUGEDIT"
pe_to_main
tmux_send F5
tmux_wait_for "Entry Keys" || fail "plugedit: no Entry Keys window"
shrink_and_grow 40 10 "plugedit help"
shrink_and_grow 80 24 "plugedit help"
tmux_send F6
tmux_wait_for "Reference is FIXED at 5 kHz" || fail "plugedit: F6 after the resize"
pe_quit "plugedit after the resizes"

# --- 80 x 24 from the start, as a new terminal window is ---------------------
# tmux does not take the request to resize, so the notice comes, with how to
# get 25 rows; once there are 25, the program starts.
for prog in "$MODGEN" "$PLUGEDIT"; do
  name=$(basename "$prog")
  start --size 80x24 -- "$prog"
  tmux_wait_for "This terminal is 80 x 24." || { fail "$name 80 x 24: no notice"; continue; }
  tmux_capture | grep -qF "resize -s 25 80" || fail "$name 80 x 24: the notice does not say how"
  tmux_capture | grep -qF "tmux set status off" || fail "$name 80 x 24: nothing for tmux"
  tmux_resize 80 25
  tmux_wait_gone "This terminal is" || { fail "$name: the notice stayed"; continue; }
  if [ "$name" = modgen ]; then
    mg_to_main_menu && { mg_item $MG_QUIT; expect_end 0 "$name from 80 x 24" "NUMBER OF MODES"; }
  else
    pe_to_main && pe_quit "$name from 80 x 24"
  fi
done

e2e_finish "all resize checks passed"
