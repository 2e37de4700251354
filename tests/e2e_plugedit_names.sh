#!/bin/bash
# plugedit's file names in a real terminal (tmux, 80 x 25): a file listed in
# lower case is opened by its name typed in the dialog (which types upper
# case), and saving that name asks about and replaces that file rather than
# making a second one beside it; a refused name (all blanks) leaves the
# current name, which both dialogs then offer again.
set -u
. "${SOURCE_DIR:?}/tests/lib/tmux.sh"
. "$SOURCE_DIR/tests/lib/e2e.sh"
e2e_setup plugedit_names "$PLUGEDIT"

# Channel 1 on 146.52 MHz, the other channels empty; 512 bytes (a save
# writes 513).
{
  printf '\377\377\377\377\377\337\377\337\137\200\200\341\043\143\114\045'
  head -c 496 /dev/zero | tr '\0' '\377'
} >enc1.2bi
cp enc1.2bi enc1.orig

start -- "$PLUGEDIT"
pe_to_main

# --- Load: ENC1 typed, enc1.2bi listed --------------------------------------
PE_DIALOG_KEY=F3
tmux_send F3
tmux_wait_for "enc1    .2bi" || fail "the list does not show enc1.2bi"
for _ in 1 2 3 4 5 6 7 8; do tmux_send BSpace; done
tmux_type ENC1
tmux_send Enter
tmux_wait_for "2M Syntor X" || fail "load: no editor"
tmux_wait_for "  1  146.52  146.52" || fail "load: channel 1 of enc1.2bi is not in the grid"
tmux_capture | grep -qF "File Not Found" && fail "load: \"File Not Found\" for enc1.2bi"
pe_back_to_main "load"

# --- Save: the question is about enc1.2bi, and it is the file written -------
pe_name_dialog F4 ENC1
pe_overwrite_yes "save ENC1"
# The file had 512 bytes; a save writes 513.
wait_size enc1.2bi 513 || fail "save: enc1.2bi was not written"
tmux_wait_for "F1 = Edit Channels" || fail "save: not back at the main screen"
cmp -s <(head -c 512 enc1.2bi) enc1.orig || fail "save: enc1.2bi does not hold the image"
[ "$(ls | grep -ic '^enc1\.2bi$')" = 1 ] || { fail "save: a second file beside enc1.2bi"; ls; }

# --- A refused name leaves the current one ------------------------------------
PE_DIALOG_KEY=F4
tmux_send F4
tmux_wait_for "Write to File" || fail "refused: no save dialog"
for _ in 1 2 3 4 5 6 7 8 9; do tmux_send BSpace; done
tmux_send Enter
pe_expect_alert "Bad File Name" "refused name"
PE_DIALOG_KEY=F3
tmux_send F3
tmux_wait_for "Load from File" || fail "refused: no load dialog"
tmux_wait_for "ENC1_    .2BI" || fail "refused: the load dialog does not offer ENC1"
tmux_send Escape
pe_back_to_main "refused name, load"
PE_DIALOG_KEY=F4
tmux_send F4
tmux_wait_for "ENC1_    .2BI" || fail "refused: the save dialog does not offer ENC1"
tmux_send Escape
pe_back_to_main "refused name, save"

pe_quit "plugedit names"
e2e_finish "all plugedit name checks passed"
