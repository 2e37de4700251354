#!/bin/bash
# The system's reason, on a line of its own beside the programs' own texts:
# plugedit's alert for a save that fails (a file-size limit, a folder the
# user may not write); modgen's printer window for a print command that does
# not exist (which port, and what the command said); the programmer time-out
# (which device, and the likely causes). And the serial port's own hints: a
# device of group root is not met with "join group root", and the options
# screen shows a long device path cut in the middle.
set -u
. "${SOURCE_DIR:?}/tests/lib/tmux.sh"
. "$SOURCE_DIR/tests/lib/e2e.sh"
. "$SOURCE_DIR/tests/lib/faults.sh"
e2e_setup reasons "$MODGEN" "$PLUGEDIT" "$IUPSIM"
e2e_cleanup_extra() { iupsim_stop; }

# TEXT must be on the screen now.
shows() {
  tmux_capture | grep -qF -- "$1" || { fail "$2: no \"$1\""; tmux_capture; }
}

# --- plugedit: a save under a file-size limit --------------------------------
mkdir pe
head -c 513 /dev/urandom >pe/OLD.2BI
cd pe || exit 1
# 513 bytes do not fit under a limit of one 512-byte block.
start -- sh -c 'trap "" XFSZ; ulimit -f 1; exec "$0"' "$PLUGEDIT"
cd "$work" || exit 1
pe_to_main
pe_name_dialog F4 OLD
pe_overwrite_yes "plugedit file-size limit"
tmux_wait_for "Unexpected Dumb Error" || fail "plugedit file-size limit: no alert"
shows "File too large" "plugedit file-size limit"
pe_expect_alert "Unexpected Dumb Error" "plugedit file-size limit"
pe_quit "plugedit after the file-size limit"

# --- plugedit: a new file in a folder the user may not write -----------------
if as_nobody_prefix; then
  mkdir ro
  if [ "$(id -u)" != 0 ]; then chmod 555 ro; fi
  cd ro || exit 1
  start -- "${NOBODY[@]}" "$PLUGEDIT"
  cd "$work" || exit 1
  pe_to_main
  pe_name_dialog F4 NEW
  tmux_wait_for "Unexpected Dumb Error" || fail "plugedit read-only folder: no alert"
  shows "Permission denied" "plugedit read-only folder"
  pe_expect_alert "Unexpected Dumb Error" "plugedit read-only folder"
  pe_quit "plugedit after the read-only folder"
else
  echo "SKIP: cannot run as an unprivileged user here: no read-only folder case"
fi

# --- modgen: a print command that does not exist -----------------------------
PC_LPT1="|lprq" PC_COM4=/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0 start -- "$MODGEN"
mg_to_main_menu
mg_item $MG_PRINT
tmux_wait_for "Printer has the following possible problems:" 20 || fail "modgen printer: no problem window"
tmux_wait_for "CAUSE:" 20 || fail "modgen printer: no cause"
shows "IO ERROR:            Check the printer cables or port selection" "modgen printer"
shows "PRINTER:             LPT1 = |lprq" "modgen printer"
shows "lprq: not found" "modgen printer"
tmux_send Escape
# Cut short, the listing is cancelled; taken whole by the shell, it is over.
tmux_wait_gone "Printer has the following" || fail "modgen printer: the window stayed"
if tmux_wait_for "Printing cancelled." 2 >/dev/null; then tmux_type x; fi
mg_in_menu "modgen printer"

# --- modgen: a long device path on the options screen -------------------------
mg_item $MG_OPTIONS
tmux_wait_for "EPROM PROGRAMMER TYPE" || fail "options: no screen"
tmux_send Down Enter
tmux_wait_for " COM4: " || fail "options: no port choice"
tmux_send End Enter
tmux_wait_for "COM4: /dev/s...-port0" || fail "options: the long device path is not shown cut in the middle"
tmux_send Escape
tmux_wait_gone "EPROM PROGRAMMER TYPE" || fail "options: the screen stayed"
mg_item $MG_QUIT
expect_end 0 "modgen after the printer and the options"

# --- modgen: a programmer that does not answer --------------------------------
iupsim_start --silent
PC_COM1="$work/iup" start -- "$MODGEN"
mg_to_main_menu
mg_item $MG_WRITE
tmux_wait_for "SELECT OUTPUT" || fail "time-out: no data menu"
tmux_send Down Down Enter
tmux_wait_for "Command timeout." 20 || fail "time-out: no message"
shows "Dumping Serial Buffer." "time-out"
shows "No answer on $work/iup." "time-out"
shows "Programmer off? Wrong port? Another program reading it?" "time-out"
tmux_wait_gone "PROGRAMMER STATUS" 20 || fail "time-out: the operation did not end"
mg_in_menu "time-out"
mg_item $MG_QUIT
expect_end 0 "modgen after the time-out"
iupsim_stop

# --- modgen: a device of group root that the user may not open ----------------
if [ "$(id -u)" = 0 ] && as_nobody_prefix; then
  : >"$work/ttyROOT"
  chown root:root "$work/ttyROOT"
  chmod 660 "$work/ttyROOT"
  PC_COM1="$work/ttyROOT" start -- "${NOBODY[@]}" "$MODGEN"
  mg_to_main_menu
  mg_item $MG_READ
  tmux_wait_for "SELECT INPUT" || fail "group root: no data menu"
  tmux_send Down Enter
  tmux_wait_for "permission denied" 20 || fail "group root: no message"
  shows "not one to join" "group root"
  shows "udev rule" "group root"
  tmux_capture | grep -qF "usermod -aG root" && fail "group root: joining group root is advised"
  tmux_type x
  tmux_wait_gone "permission denied" || fail "group root: the message stayed"
  mg_in_menu "group root"
  mg_item $MG_QUIT
  expect_end 0 "modgen after the device of group root"
else
  echo "SKIP: a device of group root needs root and an unprivileged user"
fi

e2e_finish "all reason checks passed"
