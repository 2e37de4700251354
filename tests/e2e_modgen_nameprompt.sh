#!/bin/bash
# modgen's file-name prompt in a real terminal: a name longer than the
# 40-cell field scrolls in it and is saved whole, "~/" is the home folder, and
# characters typed in UTF-8 reach the file name as typed.
set -u
. "${SOURCE_DIR:?}/tests/lib/tmux.sh"
. "$SOURCE_DIR/tests/lib/e2e.sh"
e2e_setup nameprompt "$MODGEN"

mkdir home
long="$work/$(printf 'm%.0s' $(seq 60)).bin"
HOME="$work/home" start -- "$MODGEN"
mg_to_main_menu

mg_item $MG_WRITE
tmux_wait_for "SELECT OUTPUT" || fail "no output menu"
tmux_send Enter
tmux_wait_for "CHARACTER ENTRY" || fail "no name prompt"
tmux_type "$long"
# The field: a mark for the part out of sight, then the last 39 characters.
tmux_wait_for "«${long: -39}" || fail "long name: the field does not scroll to its end"
tmux_send Enter
mg_in_menu "long name"
wait_size "$long" 256 || fail "long name: not saved under the whole name: $(ls)"

mg_save raw "~/tilde.bin"
mg_in_menu "~/ name"
wait_size home/tilde.bin 256 || fail "~/: not saved in the home folder: $(ls -A . home)"
[ -e "~" ] && fail "~/: a folder named ~ was used"

mg_save raw "café.bin"
mg_in_menu "UTF-8 name"
wait_size "café.bin" 256 || fail "UTF-8 name: not saved as typed: $(ls | od -c | head -5)"
mg_load "café.bin"
mg_in_menu "UTF-8 name read back"

# As long as the prompt and the file system allow: saved, not "File name too long".
longest="$(printf 'n%.0s' $(seq 250)).bin"
mg_save raw "$longest"
mg_in_menu "a name of 254 characters"
wait_size "$longest" 256 || fail "a name of 254 characters: not saved"

mg_item $MG_QUIT
expect_end 0 "modgen after the names" "NUMBER OF MODES"
e2e_finish "all name prompt checks passed"
