#!/bin/bash
# Typed file names that name no readable file: a folder, a device
# (/dev/zero, which never ends), a FIFO (which would block), and a file
# without read permission. Reading shows the opening error (modgen) or the
# alert with its OK (plugedit) and changes nothing; saving onto such a name
# writes nothing; the program goes on.
set -u
. "${SOURCE_DIR:?}/tests/lib/tmux.sh"
. "$SOURCE_DIR/tests/lib/e2e.sh"
. "$SOURCE_DIR/tests/lib/faults.sh"
e2e_setup names "$MODGEN" "$PLUGEDIT"

mkdir folder folder.hex
head -c 64 /dev/urandom >folder/inside.bin
mkfifo pipe.bin
head -c 100 /dev/urandom >locked.bin  # 7 modes, if it were read
cp locked.bin locked.hex
cp locked.bin readable.bin
chmod 600 locked.bin locked.hex
[ "$(id -u)" = 0 ] || chmod 000 locked.bin locked.hex
before=$(snapshot "$work")

# Reading each name gives the opening error; the mode count stays at 16.
mg_read_refused() {
  local name=$1
  mg_load "$name"
  mg_expect_box "Error opening datafile for reading." "Press any key to continue." "read \"$name\""
  tmux_wait_for "NUMBER OF MODES:      16 " || fail "read \"$name\": the mode count changed"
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
mg_load readable.bin
mg_in_menu "read readable.bin"
tmux_wait_for "NUMBER OF MODES:      7 " || fail "modgen: a readable file after the refusals"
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

# --- plugedit --------------------------------------------------------------------
# Its names are a base name and ".2BI" in the current folder; a link brings
# the device in. The table must stay as the good file left it: a save before
# and one after the refusals give the same bytes.
mkdir pe
chmod 755 pe
cd pe || exit 1
mkdir DIR.2BI
ln -s /dev/zero ZERO.2BI
mkfifo PIPE.2BI
head -c 513 /dev/urandom >GOOD.2BI
cp GOOD.2BI LOCKED.2BI
chmod 600 LOCKED.2BI
[ "$(id -u)" = 0 ] || chmod 000 LOCKED.2BI
# Writable for the unprivileged run's saves.
[ "$(id -u)" = 0 ] && chown nobody . 2>/dev/null

pe_load_refused() {
  pe_name_dialog F3 "$1"
  pe_expect_alert "$2" "plugedit load $1"
}

if as_nobody_prefix; then PE_RUN=("${NOBODY[@]}" "$PLUGEDIT"); else PE_RUN=("$PLUGEDIT"); fi
start -- "${PE_RUN[@]}"
pe_to_main
pe_name_dialog F3 GOOD
tmux_wait_for "2M Syntor X" || fail "plugedit: the good file did not open the editor"
pe_back_to_main "plugedit load GOOD"
pe_name_dialog F4 REF
wait_size REF.2BI 513 || fail "plugedit: no reference save"
pe_back_to_main "plugedit save REF"
pe_before=$(snapshot .)
pe_load_refused DIR "Bad File Name"
pe_load_refused ZERO "Bad File Name"
pe_load_refused PIPE "Bad File Name"
if [ ${#NOBODY[@]} -gt 0 ] || [ "$(id -u)" != 0 ]; then
  pe_load_refused LOCKED "Unexpected Dumb Error"
else
  echo "SKIP: plugedit runs as root: no unreadable-file case"
fi
for name in ZERO PIPE; do
  pe_name_dialog F4 "$name"
  pe_overwrite_yes "plugedit save $name"
  pe_expect_alert "Bad File Name" "plugedit save $name"
done
[ -c /dev/zero ] || fail "/dev/zero is no longer a device"
[ -p PIPE.2BI ] && [ -L ZERO.2BI ] || fail "plugedit: the FIFO or the link was replaced"
[ "$(snapshot .)" = "$pe_before" ] || {
  fail "plugedit: files changed or left behind"
  diff <(echo "$pe_before") <(snapshot .)
}
pe_name_dialog F4 AFTER
wait_size AFTER.2BI 513 || fail "plugedit: no save after the refusals"
cmp -s REF.2BI AFTER.2BI || fail "plugedit: the refused names changed the channel table"
pe_back_to_main "plugedit save AFTER"
pe_quit "plugedit after the refused names"
cd "$work" || exit 1

e2e_finish "all file name fault checks passed"
