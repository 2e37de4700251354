#!/bin/bash
# Saving through links and into folders that refuse new names, in a real
# terminal. A link another user planted in a sticky world-writable folder is
# not followed (whatever the machine's protected_symlinks setting), by modgen
# or plugedit: the error box names the cause and the file it named stays as it
# was; the user's own link there still works. Another user's plain file there,
# and a hard link, get nothing either (saves, codeplug, listings). A writable file in a folder the
# user may not write is rewritten in place, hard links and owner kept, and a
# failure of that write is reported with the system's reason.
set -u
. "${SOURCE_DIR:?}/tests/lib/tmux.sh"
. "$SOURCE_DIR/tests/lib/e2e.sh"
. "$SOURCE_DIR/tests/lib/faults.sh"
e2e_setup links "$MODGEN" "$PLUGEDIT" "$CODEPLUG"

default_record() { printf '\377\377\377\377\377\377\377\377\137\200\140\151\042\015\135\172'; }
for i in $(seq 16); do default_record; done >want16.bin
kRefused="another user's link in a shared folder: not followed"

# --- a link planted in a shared folder ------------------------------------------
if [ "$(id -u)" = 0 ] && as_nobody_prefix; then
  mkdir shared
  chmod 1777 shared
  printf 'keep' >victim
  printf 'keep' >VICTIM.2BI
  "${NOBODY[@]}" ln -s "$work/victim" shared/plant.bin
  "${NOBODY[@]}" ln -s "$work/VICTIM.2BI" shared/PLANT.2BI
  ln -s "$work/victim" shared/mine.bin
  start -- "$MODGEN"
  mg_to_main_menu
  mg_save raw shared/plant.bin
  tmux_wait_for "Error opening datafile for writing." || fail "planted link: no error box"
  tmux_wait_for "$kRefused" || fail "planted link: the box does not say why"
  mg_expect_box "Error opening datafile for writing." "Press any key to continue." "planted link"
  [ "$(cat victim)" = keep ] || fail "planted link: the file it names was replaced"
  [ -L shared/plant.bin ] || fail "planted link: the link is gone"
  mg_save raw shared/mine.bin
  mg_in_menu "our own link"
  wait_size victim 256 && cmp -s victim want16.bin || fail "our own link: not saved through it"
  [ -L shared/mine.bin ] || fail "our own link: the link is gone"
  mg_item $MG_QUIT
  expect_end 0 "modgen after the links" "NUMBER OF MODES"

  # A listing file there: the planted link is not followed either.
  "${NOBODY[@]}" ln -s "$work/victim" shared/LPT1.TXT
  PC_LPT1=shared/LPT1.TXT start -- "$MODGEN"
  mg_to_main_menu
  mg_item $MG_PRINT
  tmux_wait_for "CAUSE:" 20 || fail "planted listing link: no cause in the printer window"
  tmux_wait_for "not followed: another user's shared link" || fail "planted listing link: the printer window does not say why"
  tmux_send Escape
  tmux_wait_gone "CAUSE:" || fail "planted listing link: the window stayed"
  if tmux_wait_for "Printing cancelled." 2 >/dev/null; then tmux_type x; fi
  mg_in_menu "planted listing link"
  cmp -s victim want16.bin || fail "planted listing link: the file it names was written"
  mg_item $MG_QUIT
  expect_end 0 "modgen after the listing link" "NUMBER OF MODES"

  cd shared || exit 1
  start -- "$PLUGEDIT"
  cd "$work" || exit 1
  pe_to_main
  pe_name_dialog F4 PLANT
  pe_overwrite_yes "plugedit planted link"
  tmux_wait_for "$kRefused" || fail "plugedit planted link: the alert does not name the rule"
  pe_expect_alert "Unexpected Dumb Error" "plugedit planted link"
  [ "$(cat VICTIM.2BI)" = keep ] || fail "plugedit planted link: the file it names was replaced"
  pe_quit "plugedit after the planted link"
  tmux_stop
else
  echo "SKIP: planting another user's link needs root and an unprivileged user"
fi

# --- plain files and hard links planted in a shared folder -----------------------
# Root's output never goes into another user's file there (the kernel's
# protected_regular rule, whatever the machine's setting) nor through a hard
# link; a file replaced elsewhere becomes the saver's, writable by no one else.
if [ "$(id -u)" = 0 ]; then
  mkdir -p plain
  chmod 1777 plain
  for f in OUT.BIN MODES.BIN LPT1.TXT; do printf 'keep' >"plain/$f"; done
  chown nobody plain/OUT.BIN plain/MODES.BIN plain/LPT1.TXT
  chmod 666 plain/OUT.BIN plain/MODES.BIN plain/LPT1.TXT
  printf 'secret' >private.txt
  chmod 600 private.txt
  ln private.txt plain/HARD.TXT
  "$CODEPLUG" convert want16.bin plain/OUT.BIN 2>err.txt && fail "codeplug: another user's file was replaced"
  grep -qF "another user's file in a shared folder: not replaced" err.txt ||
    fail "codeplug: the refusal does not say why: $(cat err.txt)"
  [ "$(cat plain/OUT.BIN)" = keep ] && [ "$(stat -c %U plain/OUT.BIN)" = nobody ] ||
    fail "codeplug: another user's file changed"
  # Elsewhere the file is replaced, and then it is root's, without write for others.
  printf 'keep' >theirs.bin
  chown nobody theirs.bin
  chmod 666 theirs.bin
  "$CODEPLUG" convert want16.bin theirs.bin 2>err.txt || fail "codeplug elsewhere: $(cat err.txt)"
  [ "$(stat -c '%U %a' theirs.bin)" = "root 644" ] || fail "codeplug elsewhere: left $(stat -c '%U %a' theirs.bin)"

  PC_LPT1=plain/LPT1.TXT start -- "$MODGEN"
  mg_to_main_menu
  mg_save raw plain/MODES.BIN
  tmux_wait_for "Error opening datafile for writing." || fail "modgen save: no error box"
  tmux_wait_for "another user's file in a shared folder" || fail "modgen save: the box does not say why"
  mg_expect_box "Error opening datafile for writing." "Press any key to continue." "modgen save"
  mg_item $MG_PRINT
  tmux_wait_for "not written: another user's shared file" 20 || fail "planted listing file: the printer window does not say why"
  tmux_send Escape
  if tmux_wait_for "Printing cancelled." 2 >/dev/null; then tmux_type x; fi
  mg_in_menu "planted listing file"
  mg_item $MG_QUIT
  expect_end 0 "modgen after the planted files" "NUMBER OF MODES"
  PC_LPT1=plain/HARD.TXT start -- "$MODGEN"
  mg_to_main_menu
  mg_item $MG_PRINT
  tmux_wait_for "not written: a shared file with hard links" 20 || fail "hard link: the printer window does not say why"
  tmux_send Escape
  if tmux_wait_for "Printing cancelled." 2 >/dev/null; then tmux_type x; fi
  mg_in_menu "hard link"
  mg_item $MG_QUIT
  expect_end 0 "modgen after the hard link" "NUMBER OF MODES"
  for f in OUT.BIN MODES.BIN LPT1.TXT; do
    [ "$(cat "plain/$f")" = keep ] || fail "planted $f was written"
  done
  [ "$(cat private.txt)" = secret ] || fail "the hard link's file got the listing"
  tmux_stop
else
  echo "SKIP: planting another user's files needs root"
fi

# --- a writable file in a folder the user may not write --------------------------
if as_nobody_prefix; then
  mkdir locked
  head -c 64 /dev/urandom >locked/modes.bin
  printf ':00000001FF\r\n' >locked/modes.hex
  chmod 666 locked/modes.bin locked/modes.hex
  ln locked/modes.bin locked/twin.bin
  inode=$(stat -c %i locked/modes.bin)
  owner=$(stat -c %u locked/modes.bin)
  # root owns the folder and nobody may write it; else we take the right away.
  if [ "$(id -u)" = 0 ]; then chmod 755 locked; else chmod 555 locked; fi
  # 733 bytes of HEX do not fit under a limit of one 512-byte block.
  start -- "${NOBODY[@]}" sh -c 'trap "" XFSZ; ulimit -f 1; exec "$0"' "$MODGEN"
  mg_to_main_menu
  mg_save raw locked/modes.bin
  mg_in_menu "in place"
  wait_size locked/modes.bin 256 && cmp -s locked/modes.bin want16.bin || fail "in place: not saved"
  [ "$(stat -c %i locked/modes.bin)" = "$inode" ] || fail "in place: a new file took the name"
  [ "$(stat -c %u locked/modes.bin)" = "$owner" ] || fail "in place: the owner changed"
  cmp -s locked/twin.bin want16.bin || fail "in place: the hard link lost the content"
  mg_save hex locked/modes.hex
  tmux_wait_for "Error writing datafile." || fail "in place, too large: no error box"
  tmux_wait_for "File too large (file now incomplete)" || fail "in place, too large: no reason"
  mg_expect_box "Error writing datafile." "Press any key to continue." "in place, too large"
  [ "$(ls -A locked | tr '\n' ' ')" = "modes.bin modes.hex twin.bin " ] ||
    fail "in place: files left behind: $(ls -A locked | tr '\n' ' ')"
  mg_item $MG_QUIT
  expect_end 0 "modgen after the in-place saves" "NUMBER OF MODES"
  chmod 755 locked
else
  echo "SKIP: cannot run as an unprivileged user here: no in-place case"
fi

e2e_finish "all link and in-place saving checks passed"
