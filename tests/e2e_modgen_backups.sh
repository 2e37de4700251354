#!/bin/bash
# modgen keeps a backup of the 32 records of every EPROM write and read
# (against iupsim) in ~/.local/state/modgen/backups, or under
# $XDG_STATE_HOME: named by date, time and operation, shown on the status
# window, never replacing an earlier one. MODGEN_BACKUPS=none turns it off;
# a backup that cannot be written is said and the write goes on.
set -u
. "${SOURCE_DIR:?}/tests/lib/tmux.sh"
. "$SOURCE_DIR/tests/lib/e2e.sh"
e2e_setup backups "$MODGEN" "$IUPSIM"
e2e_cleanup_extra() { iupsim_stop; }

# modgen in tmux with the environment given, up to the main menu, our modes loaded.
start_modgen() {
  start -- env "$@" PC_COM1="$work/iup" "$MODGEN"
  mg_to_main_menu
  mg_load "$work/mine.bin"
  mg_in_menu "loading our modes"
}

head -c 256 /dev/urandom >mine.bin
head -c 2048 /dev/urandom >eprom.img
mkdir home
# Like a user's: no XDG_STATE_HOME, backups under the home folder.
backups="$work/home/.local/state/modgen/backups"

# --- Write all, write one, read all: a backup of each -----------------------
iupsim_start
start_modgen -u MODGEN_BACKUPS -u XDG_STATE_HOME HOME="$work/home"
mg_data_item $MG_WRITE 2
mg_operation_over "write all"
written=$(ls "$backups" 2>/dev/null | grep -E '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{6}-write\.bin$')
[ "$(echo "$written" | grep -c .)" = 1 ] || { fail "write all: no backup named by date, time and operation"; ls -la "$backups"; }
if [ -n "$written" ]; then
  [ "$(stat -c %s "$backups/$written")" = 512 ] || fail "write all: the backup is not 32 records"
  cmp -s <(head -c 256 "$backups/$written") mine.bin || fail "write all: the backup does not hold the modes written"
fi
# One mode: the last status stays up for 2 s, and the backup's line with it.
mg_data_item $MG_WRITE 3
tmux_wait_for "Mode # to write:" || fail "write one: no prompt"
tmux_type 2
tmux_send Enter
tmux_wait_for "Backup: " 20 || fail "write one: the status window does not name the backup"
tmux_wait_for "-write" || fail "write one: the line names another file"
mg_operation_over "write one"
[ "$(ls "$backups" | grep -c -- '-write')" = 2 ] || { fail "write one: no second backup"; ls -la "$backups"; }

iupsim_start --image eprom.img
mg_data_item $MG_READ 1
tmux_wait_for "Mode 32 of 32" 10 || fail "read all: progress"
# The backup is made at the end; the last status stays up for 2 s with it.
tmux_wait_for "Backup: " 20 || fail "read all: the status window does not name the backup"
tmux_wait_for "-read.bin" || fail "read all: the line names another file"
mg_operation_over "read all"
read=$(ls "$backups" 2>/dev/null | grep -E '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{6}-read(-[0-9]+)?\.bin$')
[ "$(echo "$read" | grep -c .)" = 1 ] || { fail "read all: no backup"; ls -la "$backups"; }
[ -n "$read" ] && { cmp -s "$backups/$read" <(head -c 512 "$work/eprom.img") ||
  fail "read all: the backup does not hold the records read"; }

# Read one mode twice: each gets its own file, none replaced.
for i in 1 2; do
  mg_data_item $MG_READ 2
  tmux_wait_for "Mode # to read:" || fail "read one: no prompt"
  tmux_type 3
  tmux_send Enter
  tmux_wait_for "Backup: " 20 || fail "read one ($i): no backup line"
  mg_operation_over "read one ($i)"
done
[ "$(ls "$backups" | grep -c -- '-read')" = 3 ] || { fail "read one: backups were replaced"; ls -la "$backups"; }
[ "$(stat -c %a "$backups")" = 700 ] || fail "the backup folder is open to others"
mg_item $MG_QUIT
expect_end 0 "modgen with backups"

# --- MODGEN_BACKUPS=none: no backup ------------------------------------------
before=$(ls "$backups" | wc -l)
start_modgen MODGEN_BACKUPS=none HOME="$work/home"
mg_data_item $MG_READ 1
tmux_wait_for "Mode 32 of 32" 10 || fail "backups off: the read did not run"
mg_operation_over "backups off"
tmux_capture | grep -qF "Backup" && fail "backups off: a backup line"
[ "$(ls "$backups" | wc -l)" = "$before" ] || fail "backups off: a backup was written"
mg_item $MG_QUIT
expect_end 0 "modgen without backups"

# --- The folder cannot be made: said, and the write goes on ------------------
: >"$work/state"
iupsim_start --save "$work/written.bin"
start_modgen -u MODGEN_BACKUPS XDG_STATE_HOME="$work/state" HOME="$work/home"
# One mode, for the 2 s the last status stays up.
mg_data_item $MG_WRITE 3
tmux_wait_for "Mode # to write:" || fail "no folder: no prompt"
tmux_type 5
tmux_send Enter
tmux_wait_for "Backup not saved: Not a directory" 20 || fail "no folder: the failure is not said"
tmux_wait_for "(iUP-200A) OK, COMPLETED." || fail "no folder: the write did not go on"
mg_operation_over "no folder"
iupsim_stop
cmp -s <(head -c 80 "$work/written.bin" | tail -c 16) <(head -c 80 mine.bin | tail -c 16) ||
  fail "no folder: the mode was not written"
mg_item $MG_QUIT
expect_end 0 "modgen with a failing backup"

e2e_finish "all backup checks passed"
