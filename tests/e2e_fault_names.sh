#!/bin/bash
# Typed file names that name no readable file: a folder, a device
# (/dev/zero, which never ends), a FIFO (which would block), and a file
# without read permission. Reading shows the opening error and changes
# nothing; saving onto such a name writes nothing; the program goes on.
set -u
. "${SOURCE_DIR:?}/tests/lib/tmux.sh"
. "$SOURCE_DIR/tests/lib/faults.sh"
for b in "$MODGEN" "$PLUGEDIT"; do [ -x "$b" ] || { echo "missing $b"; exit 1; }; done
fault_setup names

mkdir folder folder.hex
head -c 64 /dev/urandom >folder/inside.bin
mkfifo pipe.bin
head -c 100 /dev/urandom >locked.bin  # 7 modes, if it were read
cp locked.bin locked.hex
chmod 600 locked.bin locked.hex
[ "$(id -u)" = 0 ] || chmod 000 locked.bin locked.hex
before=$(snapshot "$work")

# Reading each name gives the opening error; the mode count stays at 16.
mg_read_refused() {
  local name=$1
  mg_load "$name"
  mg_expect_box "Error opening datafile for reading." "Press any key to continue." "read \"$name\""
  tmux_capture | grep -qF "NUMBER OF MODES:      16 " || fail "read \"$name\": the mode count changed"
}

# --- modgen --------------------------------------------------------------------
start -- "$MODGEN"
mg_to_main_menu
for name in folder folder/ folder.hex /dev/zero pipe.bin; do
  mg_read_refused "$name"
done
# Saving onto a folder or a device: the opening error; both stay what they were.
for kind in raw hex; do
  for name in folder /dev/zero pipe.bin; do
    mg_save $kind "$name"
    mg_expect_box "Error opening datafile for writing." "Press any key to continue." "save $kind \"$name\""
  done
done
[ -c /dev/zero ] || fail "/dev/zero is no longer a device"
[ -p pipe.bin ] || fail "the FIFO was replaced"
# The next key still works: a file that can be read loads 7 modes.
cp locked.bin readable.bin
chmod 644 readable.bin
mg_load readable.bin
mg_in_menu "read readable.bin"
tmux_wait_for "NUMBER OF MODES:      7 " || fail "modgen: a readable file after the refusals"
rm readable.bin
mg_item $MG_QUIT
expect_end 0 "modgen after the refused names" "NUMBER OF MODES"

if as_nobody_prefix; then
  start -- "${NOBODY[@]}" "$MODGEN"
  mg_to_main_menu
  mg_read_refused locked.bin
  mg_read_refused locked.hex
  mg_item $MG_QUIT
  expect_end 0 "modgen after the unreadable file" "NUMBER OF MODES"
else
  echo "SKIP: cannot run as an unprivileged user here: no unreadable-file case"
fi

[ "$(snapshot "$work")" = "$before" ] || {
  fail "files changed or left behind"
  diff <(echo "$before") <(snapshot "$work")
}

fault_finish "file name fault"
