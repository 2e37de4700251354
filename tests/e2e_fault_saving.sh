#!/bin/bash
# Saving where it cannot be done, in both programs: onto a full disk, into a
# read-only folder, over a read-only file, over a folder. Each shows the
# program's error box or alert, leaves every saved file byte for byte as it
# was with no temporary file behind, and the program goes on (a later save
# works once the cause is gone).
#
# The full disk is a small tmpfs in a private mount namespace when root may
# make one (it vanishes with the test); else a file-size limit stands in.
set -u
if [ -z "${FAULT_PRIVATE_MOUNTS:-}" ] && [ "$(id -u)" = 0 ] &&
    unshare -m --propagation private true 2>/dev/null; then
  FAULT_PRIVATE_MOUNTS=1 exec unshare -m --propagation private bash "$0" "$@"
fi
. "${SOURCE_DIR:?}/tests/lib/tmux.sh"
. "$SOURCE_DIR/tests/lib/e2e.sh"
. "$SOURCE_DIR/tests/lib/faults.sh"
e2e_setup saving "$MODGEN" "$PLUGEDIT"
e2e_cleanup_extra() { [ -n "${disk:-}" ] && umount "$disk" 2>/dev/null; }

default_record() { printf '\377\377\377\377\377\377\377\377\137\200\140\151\042\015\135\172'; }
for i in $(seq 16); do default_record; done >want16.bin

# --- modgen: a full disk ------------------------------------------------------
disk="$work/disk"
mkdir "$disk"
if [ -n "${FAULT_PRIVATE_MOUNTS:-}" ] && mount -t tmpfs -o size=64k,mode=755 tmpfs "$disk" 2>/dev/null; then
  head -c 256 /dev/urandom >"$disk/modes.bin"
  printf ':00000001FF\r\n' >"$disk/modes.hex"
  # Fill it up; writing stops at the first block that does not fit.
  dd if=/dev/zero of="$disk/filler" bs=1k 2>/dev/null
  before=$(snapshot "$disk")
  start -- "$MODGEN"
  mg_to_main_menu
  for target in "raw disk/modes.bin" "hex disk/modes.hex" "raw disk/new.bin"; do
    # shellcheck disable=SC2086  # kind and name
    mg_save $target
    mg_expect_box "Error writing datafile." "Press any key to continue." "full disk: ${target#* }"
  done
  [ "$(snapshot "$disk")" = "$before" ] || {
    fail "full disk: files changed or left behind"
    diff <(echo "$before") <(snapshot "$disk")
  }
  # Room again: the same save now goes through.
  rm "$disk/filler"
  mg_save raw disk/modes.bin
  mg_in_menu "save after the disk has room"
  cmp -s "$disk/modes.bin" want16.bin || fail "full disk: the save after freeing room"
  mg_item $MG_QUIT
  expect_end 0 "modgen after the full disk" "NUMBER OF MODES"
  umount "$disk"
else
  echo "NOTE: no tmpfs here; a file-size limit stands in for the full disk"
  printf ':00000001FF\r\n' >"$disk/modes.hex"
  before=$(snapshot "$disk")
  start -- sh -c 'trap "" XFSZ; ulimit -f 1; exec "$0"' "$MODGEN"
  mg_to_main_menu
  mg_save hex disk/modes.hex  # 733 bytes: more than the limit
  mg_expect_box "Error writing datafile." "Press any key to continue." "file-size limit"
  [ "$(snapshot "$disk")" = "$before" ] || fail "file-size limit: files changed or left behind"
  mg_save raw disk/small.bin  # 256 bytes fit
  mg_in_menu "save under the limit"
  cmp -s "$disk/small.bin" want16.bin || fail "file-size limit: a save that fits"
  mg_item $MG_QUIT
  expect_end 0 "modgen after the file-size limit" "NUMBER OF MODES"
fi
rm -rf "$disk"

# --- modgen: over a folder ------------------------------------------------------
mkdir folder
head -c 64 /dev/urandom >folder/inside.bin
before=$(snapshot "$work")
start -- "$MODGEN"
mg_to_main_menu
for target in "raw folder" "hex folder" "raw folder/" "hex $work/folder"; do
  # shellcheck disable=SC2086
  mg_save $target
  mg_expect_box "Error opening datafile for writing." "Press any key to continue." "over a folder: ${target#* }"
done
[ -d folder ] || fail "over a folder: the folder is gone"
[ "$(snapshot "$work")" = "$before" ] || fail "over a folder: files changed or left behind"
mg_item $MG_QUIT
expect_end 0 "modgen after saving over a folder" "NUMBER OF MODES"

# --- modgen as an unprivileged user: a read-only folder, a read-only file ----
if as_nobody_prefix; then
  mkdir ro rw
  head -c 256 /dev/urandom >ro/modes.bin
  head -c 256 /dev/urandom >rw/kept.bin
  chmod 755 ro
  chmod 444 rw/kept.bin
  if [ "$(id -u)" = 0 ]; then chown nobody rw rw/kept.bin; else chmod 555 ro; fi
  before=$(snapshot "$work")
  start -- "${NOBODY[@]}" "$MODGEN"
  mg_to_main_menu
  for target in "raw ro/modes.bin" "hex ro/modes.hex" "raw ro/new.bin" "raw rw/kept.bin" "hex rw/kept.bin"; do
    # shellcheck disable=SC2086
    mg_save $target
    mg_expect_box "Error opening datafile for writing." "Press any key to continue." "read-only: ${target#* }"
  done
  [ "$(snapshot "$work")" = "$before" ] || {
    fail "read-only: files changed or left behind"
    diff <(echo "$before") <(snapshot "$work")
  }
  [ "$(stat -c %a rw/kept.bin)" = 444 ] || fail "read-only file: its mode changed"
  # A folder the user may write: the save goes through.
  mg_save raw rw/new.bin
  mg_in_menu "save into a writable folder"
  cmp -s rw/new.bin want16.bin || fail "read-only: a save into the writable folder"
  mg_item $MG_QUIT
  expect_end 0 "modgen after the read-only cases" "NUMBER OF MODES"
  chmod -R u+w ro rw && rm -rf ro rw
else
  echo "SKIP: cannot run as an unprivileged user here: no read-only cases"
fi

# --- plugedit: the same causes, each shown in the alert with its OK ----------
# plugedit saves in the current folder, so each case starts it in the folder
# at fault. Its message for a full disk or a refused permission is the
# catch-all one.
pe_save_refused() {  # name, text, what; an existing name is confirmed first
  pe_name_dialog F4 "$1"
  [ -e "$PE_DIR/$1.2BI" ] && pe_overwrite_yes "$3"
  pe_expect_alert "$2" "$3"
}
pe_in() {  # folder, command...: plugedit (the command) started in that folder
  PE_DIR=$1
  shift
  cd "$PE_DIR" || exit 1
  start -- "$@"
  cd "$work" || exit 1
  pe_to_main
}

disk="$work/disk"
mkdir "$disk"
if [ -n "${FAULT_PRIVATE_MOUNTS:-}" ] && mount -t tmpfs -o size=64k,mode=755 tmpfs "$disk" 2>/dev/null; then
  head -c 513 /dev/urandom >"$disk/OLD.2BI"
  dd if=/dev/zero of="$disk/filler" bs=1k 2>/dev/null
  before=$(snapshot "$disk")
  pe_in "$disk" "$PLUGEDIT"
  pe_save_refused OLD "Unexpected Dumb Error" "plugedit full disk: over OLD"
  pe_save_refused NEW "Unexpected Dumb Error" "plugedit full disk: NEW"
  [ "$(snapshot "$disk")" = "$before" ] || {
    fail "plugedit full disk: files changed or left behind"
    diff <(echo "$before") <(snapshot "$disk")
  }
  rm "$disk/filler"
  pe_name_dialog F4 NEW
  wait_size "$disk/NEW.2BI" 513 || fail "plugedit full disk: the save after freeing room"
  pe_back_to_main "plugedit save after freeing room"
  pe_quit "plugedit after the full disk"
  tmux_stop  # its pane stays in the folder
  umount "$disk"
else
  echo "NOTE: no tmpfs here; a file-size limit stands in for plugedit's full disk"
  head -c 513 /dev/urandom >"$disk/OLD.2BI"
  before=$(snapshot "$disk")
  # 513 bytes do not fit under a limit of one 512-byte block.
  pe_in "$disk" sh -c 'trap "" XFSZ; ulimit -f 1; exec "$0"' "$PLUGEDIT"
  pe_save_refused OLD "Unexpected Dumb Error" "plugedit file-size limit: over OLD"
  [ "$(snapshot "$disk")" = "$before" ] || fail "plugedit file-size limit: files changed or left behind"
  pe_quit "plugedit after the file-size limit"
fi
rm -rf "$disk"

mkdir pe
head -c 64 /dev/urandom >inside.bin
mkdir pe/DIR.2BI
mv inside.bin pe/DIR.2BI/
before=$(snapshot "$work")
pe_in pe "$PLUGEDIT"
pe_save_refused DIR "Bad File Name" "plugedit over a folder"
[ -d pe/DIR.2BI ] || fail "plugedit over a folder: the folder is gone"
[ "$(snapshot "$work")" = "$before" ] || fail "plugedit over a folder: files changed or left behind"
pe_quit "plugedit after saving over a folder"
rm -rf pe

if as_nobody_prefix; then
  mkdir ro rw
  head -c 513 /dev/urandom >ro/OLD.2BI
  head -c 513 /dev/urandom >rw/KEPT.2BI
  chmod 444 rw/KEPT.2BI
  if [ "$(id -u)" = 0 ]; then chown nobody rw rw/KEPT.2BI; else chmod 555 ro; fi
  before=$(snapshot "$work")
  pe_in ro "${NOBODY[@]}" "$PLUGEDIT"
  pe_save_refused OLD "Unexpected Dumb Error" "plugedit read-only folder: over OLD"
  pe_save_refused NEW "Unexpected Dumb Error" "plugedit read-only folder: NEW"
  pe_quit "plugedit after the read-only folder"
  pe_in rw "${NOBODY[@]}" "$PLUGEDIT"
  pe_save_refused KEPT "Unexpected Dumb Error" "plugedit read-only file"
  [ "$(snapshot "$work")" = "$before" ] || {
    fail "plugedit read-only: files changed or left behind"
    diff <(echo "$before") <(snapshot "$work")
  }
  pe_name_dialog F4 NEW
  wait_size rw/NEW.2BI 513 || fail "plugedit: a save into the writable folder"
  pe_back_to_main "plugedit save into the writable folder"
  pe_quit "plugedit after the read-only file"
  chmod -R u+w ro rw && rm -rf ro rw
else
  echo "SKIP: cannot run as an unprivileged user here: no read-only cases for plugedit"
fi

e2e_finish "all saving fault checks passed"
