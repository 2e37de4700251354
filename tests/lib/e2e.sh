# Shared parts of the end-to-end scripts (tests/e2e_*.sh): failure counting
# and the closing report, a private work folder, starting a program in tmux
# and checking how it ended, the simulated programmer, and the ways through
# modgen's title and menus and plugedit's main screen. Source it after
# tests/lib/tmux.sh (a script that runs nothing in a terminal may source it
# alone); ctest sets BIN_DIR and SOURCE_DIR.
#
#   e2e_need FILE...          each must be an executable, else exit 1
#   e2e_need_tmux             exit 77 (ctest: skipped) when tmux is missing
#   e2e_ncurses_leaks_ok      LeakSanitizer: ncurses' colour-pair nodes are no leak
#   fail TEXT                 count a failure
#   e2e_finish TEXT           report the failures and exit 1, or print TEXT, exit 0
#   e2e_workdir NAME          private folder $work (cd'd into), removed at exit;
#                             a script's e2e_cleanup_extra, if defined, runs first
#   e2e_setup NAME FILE...    a script in tmux: e2e_need FILE..., e2e_need_tmux,
#                             e2e_ncurses_leaks_ok, e2e_workdir NAME
#   start [tmux_start args]   tmux_start, exit 77 when tmux is missing
#   expect_end STATUS WHAT [SCREEN_TEXT]
#   expect_shown WHAT TEXT... the pane shows every TEXT at once, else a failure
#                             of WHAT for each one missing
#   wait_until SECS CMD...    run CMD until it succeeds, for up to SECS seconds
#   wait_size FILE SIZE       wait until FILE exists with SIZE bytes
#   wait_read PID RCHAR       wait until the program has read the keys typed since
#                             RCHAR=$(_rchar PID)
#   iupsim_start OPTS... / iupsim_stop   the simulator on $work/iup, log $work/log
#   modgen: mg_to_main_menu, mg_item N, mg_data_item N M [WHAT],
#           mg_data_item_name M NAME, mg_save raw|hex NAME, mg_load NAME,
#           mg_expect_box TEXT PROMPT WHAT, mg_in_menu WHAT, mg_operation_over WHAT
#   plugedit: pe_to_main, pe_quit WHAT, pe_name_dialog F3|F4 NAME,
#           pe_overwrite_yes WHAT, pe_expect_alert TEXT WHAT, pe_back_to_main WHAT

MODGEN="${BIN_DIR:?}/modgen/modgen"
PLUGEDIT="$BIN_DIR/plugedit/plugedit"
IUPSIM="$BIN_DIR/tools/iupsim/iupsim"
CODEPLUG="$BIN_DIR/codeplug/codeplug"

e2e_need() {
  local b
  for b in "$@"; do [ -x "$b" ] || { echo "missing $b"; exit 1; }; done
}

e2e_need_tmux() {
  command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed; skipping"; exit 77; }
}

# Under LeakSanitizer: ncurses keeps the tsearch nodes of its colour-pair
# table (alloc_pair) to the end of the process; that is the library's, not
# ours (nothing of ours uses tsearch; libc's frames stop the fast unwinder
# there, hence the function name). Written by rename: scripts run side by side.
e2e_ncurses_leaks_ok() {
  local supp="$BIN_DIR/lsan_ncurses.supp"
  if [ ! -e "$supp" ]; then
    printf 'leak:libncursesw.so\nleak:tsearch\n' >"$supp.$$" && mv -f "$supp.$$" "$supp"
  fi
  export LSAN_OPTIONS="suppressions=$supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
}

failures=0
work=""
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

e2e_finish() {
  if declare -F tmux_stop >/dev/null; then tmux_stop; fi
  if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
  fi
  echo "$1"
  exit 0
}

e2e_cleanup() {
  if declare -F tmux_stop >/dev/null; then tmux_stop; fi
  if declare -F e2e_cleanup_extra >/dev/null; then e2e_cleanup_extra; fi
  # Folders made read-only for a case must not stop their own removal.
  [ -n "$work" ] && chmod -R u+rwx "$work" 2>/dev/null
  [ -n "$work" ] && rm -rf "$work"
  # Copies of the binaries for an unprivileged user (tests/lib/faults.sh).
  [ -n "${NB_DIR:-}" ] && rm -rf "$NB_DIR"
  return 0
}

e2e_workdir() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/e2e_$1.XXXXXX") || exit 1
  # Open to others: some cases run a program as an unprivileged user.
  chmod 755 "$work"
  trap e2e_cleanup EXIT
  cd "$work" || exit 1
}

e2e_setup() {
  local name=$1
  shift
  e2e_need "$@"
  e2e_need_tmux
  e2e_ncurses_leaks_ok
  e2e_workdir "$name"
}

start() {
  tmux_start "$@"
  local rc=$?
  [ $rc -eq 77 ] && exit 77
  [ $rc -eq 0 ] || { echo "FAIL: tmux_start: $rc"; exit 1; }
  trap e2e_cleanup EXIT  # tmux_start sets its own
}

# The run ends with STATUS, the terminal settings as they were, and (when
# given) SCREEN_TEXT no longer on the screen: the full screen was left.
expect_end() {
  local want=$1 what=$2 screen=${3:-}
  if ! tmux_wait_exit 20; then fail "$what: still running"; return 1; fi
  [ "$TMUX_STATUS" = "$want" ] || fail "$what: exit status $TMUX_STATUS, want $want"
  tmux_stty_same || fail "$what: terminal settings not restored"
  # What the program wrote last may reach the pane after its end.
  if [ -n "$screen" ] && ! tmux_wait_gone "$screen" 2>/dev/null; then
    fail "$what: the full screen was not left"
  fi
  return 0
}

expect_shown() {
  local what=$1 screen text
  shift
  tmux_wait_all "$@"
  screen=$(tmux_capture)
  for text in "$@"; do
    grep -qF -- "$text" <<<"$screen" || fail "$what: \"$text\" not shown"
  done
}

# Runs CMD ARGS... every 50 ms until it succeeds or SECS seconds have
# passed; true when it succeeded. For events the programs cause: a quiet
# machine passes at once, a slow busy one has time.
wait_until() {
  local secs=$1 end
  shift
  end=$((SECONDS + secs + 1))
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.05
  done
  return 0
}

# Waits until FILE exists with SIZE bytes.
_has_size() { [ "$(stat -c %s "$1" 2>/dev/null)" = "$2" ]; }
wait_size() { wait_until 20 _has_size "$1" "$2"; }

# Waits until the program in the pane has read all it was typed (its read
# count stops changing with input pending no more): for keys that must be
# taken, or dropped, before the test goes on. Without /proc/PID/io a short
# pause stands in.
_tty_queue_empty() {
  python3 - "$1" 2>/dev/null <<'PY'
import fcntl, os, struct, sys, termios
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
n = struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0\0\0\0"))[0]
sys.exit(0 if n == 0 else 1)
PY
}
_rchar() { sed -n 's/^rchar: //p' "/proc/$1/io" 2>/dev/null; }
_rchar_past() { [ "$(_rchar "$1")" != "$2" ] && _tty_queue_empty "$3"; }
# wait_read PID RCHAR: RCHAR is _rchar PID from before the keys were typed.
wait_read() {
  local pid=$1 before=$2 tty
  tty=$(readlink "/proc/$pid/fd/0" 2>/dev/null)
  if [ -z "$before" ] || [ -z "$tty" ] || ! command -v python3 >/dev/null; then
    sleep 0.5
    return 0
  fi
  wait_until 20 _rchar_past "$pid" "$before" "$tty"
}

# ---- the simulated programmer ---------------------------------------------

SIM_PID=""
iupsim_stop() {
  if [ -n "$SIM_PID" ]; then
    kill -TERM "$SIM_PID" 2>/dev/null
    wait "$SIM_PID" 2>/dev/null
  fi
  SIM_PID=""
}

# iupsim on $work/iup with the given options, logging to $work/log; a
# script that uses it stops it in its e2e_cleanup_extra.
iupsim_start() {
  iupsim_stop
  rm -f "$work/iup" "$work/log"
  # IUPSIM_STRICT=1: the programmer as strict as the protocol's words.
  "$IUPSIM" --link "$work/iup" --log "$work/log" ${IUPSIM_STRICT:+--strict} "$@" 2>>"$work/sim.err" &
  SIM_PID=$!
  local n=400
  while [ ! -L "$work/iup" ] && [ "$n" -gt 0 ]; do sleep 0.05; n=$((n - 1)); done
  [ -L "$work/iup" ] || { fail "iupsim did not come up with $*"; return 1; }
}

# ---- modgen --------------------------------------------------------------

# Title and disclaimer, each left with a key, up to the main menu.
mg_to_main_menu() {
  tmux_wait_for "CREDITS" || { fail "no title"; return 1; }
  tmux_type " "
  tmux_wait_for "DISCLAIMER" || { fail "no disclaimer"; return 1; }
  tmux_type " "
  tmux_wait_for "NUMBER OF MODES" || { fail "no main menu"; return 1; }
}

# Main-menu item n (0 BAND ... 8 QUIT). The menu remembers its item, so
# start from the top.
MG_WRITE=4 MG_READ=5 MG_PRINT=6 MG_OPTIONS=7 MG_QUIT=8
mg_item() {
  tmux_send Home
  local i
  for ((i = 0; i < $1; i++)); do tmux_send Down; done
  tmux_send Enter
}

# Main-menu item WRITE DATA ($MG_WRITE) or READ DATA ($MG_READ), up to its
# data menu; WHAT names the step in a failure.
_mg_data_menu() {
  mg_item "$1"
  tmux_wait_for "$([ "$1" = "$MG_WRITE" ] && echo "SELECT OUTPUT" || echo "SELECT INPUT")" ||
    { fail "${2:+$2: }no data menu"; return 1; }
}
# Item m of the data menu that is up (0 the file, then the programmer's).
_mg_pick() {
  local i
  for ((i = 0; i < $1; i++)); do tmux_send Down; done
  tmux_send Enter
}
# mg_data_item N M [WHAT]: main-menu item n, then item m of its data menu.
mg_data_item() { _mg_data_menu "$1" "${3:-}" && _mg_pick "$2"; }

# Item n of the data menu that is up, then a name at the prompt.
mg_data_item_name() {
  local name=$2
  _mg_pick "$1"
  tmux_wait_for "CHARACTER ENTRY" || { fail "no name prompt for $name"; return 1; }
  tmux_type "$name"
  tmux_send Enter
}
mg_save() { _mg_data_menu $MG_WRITE && mg_data_item_name "$([ "$1" = hex ] && echo 1 || echo 0)" "$2"; }  # raw|hex name
mg_load() { _mg_data_menu $MG_READ && mg_data_item_name 0 "$1"; }

# A programmer operation is over: its window is gone, the main menu is back.
mg_operation_over() {
  tmux_wait_gone "PROGRAMMER STATUS" 15 || { fail "$1: the operation did not end"; return 1; }
  mg_in_menu "$1"
}

# Back at the main menu with nothing above it.
mg_in_menu() {
  tmux_wait_gone "CHARACTER ENTRY" || fail "$1: the prompt stayed"
  tmux_wait_gone "SELECT " || fail "$1: the data menu stayed"
  tmux_wait_for "NUMBER OF MODES" || fail "$1: not back in the main menu"
}

# A message box: its text and prompt; a key closes it and the main menu is back.
mg_expect_box() {
  local text=$1 prompt=$2 what=$3
  tmux_wait_for "$text" || { fail "$what: no \"$text\""; return 1; }
  [ -z "$prompt" ] || tmux_wait_for "$prompt" || fail "$what: no \"$prompt\""
  tmux_type x
  tmux_wait_gone "$text" || fail "$what: the box did not close"
  mg_in_menu "$what"
}

# ---- plugedit ------------------------------------------------------------

# The title window, closed with a key, then the main screen's bar.
pe_to_main() {
  tmux_wait_for "Ver 2.1" || { fail "plugedit: no title window"; return 1; }
  tmux_type " "
  tmux_wait_gone "Ver 2.1" || { fail "plugedit: the title stayed"; return 1; }
  tmux_wait_for "F10 = Quit" || { fail "plugedit: no function-key bar"; return 1; }
}

pe_quit() {
  tmux_send F10
  tmux_wait_for "Quit Program?" || { fail "$1: no quit question"; return 1; }
  tmux_send Enter
  expect_end 0 "$1" "F1 = Edit Channels"
}

# F3 or F4, then NAME typed over the dialog's base name (Backspace from the
# end of the old one; at the first position it only blanks).
PE_DIALOG_KEY=""
pe_name_dialog() {
  local key=$1 name=$2
  PE_DIALOG_KEY=$key
  tmux_send "$key"
  tmux_wait_for "$([ "$key" = F3 ] && echo "Load from File" || echo "Write to File")" ||
    { fail "$key: no file-name dialog"; return 1; }
  local i
  for i in 1 2 3 4 5 6 7 8; do tmux_send BSpace; done
  tmux_type "$name"
  tmux_send Enter
}

# The overwrite question, answered with y.
pe_overwrite_yes() {
  tmux_wait_for "OverWrite File ?" || { fail "$1: no overwrite question"; return 1; }
  tmux_type y
}

# The alert with TEXT and its OK button; Enter closes it. A load goes on to
# the channel editor, which Escape leaves: the main screen is back.
pe_expect_alert() {
  local text=$1 what=$2
  tmux_wait_for "$text" || { fail "$what: no \"$text\""; return 1; }
  tmux_wait_for "< OK >" || fail "$what: the alert has no OK"
  tmux_send Enter
  tmux_wait_gone "$text" || fail "$what: the alert stayed"
  pe_back_to_main "$what"
}

# After a load (F3), refused or not, the channel editor comes up: Escape
# leaves it. After a save (F4) the main screen is back by itself.
pe_back_to_main() {
  if [ "$PE_DIALOG_KEY" = F3 ]; then
    tmux_wait_for "2M Syntor X" || fail "$1: the load did not go on to the editor"
    tmux_send Escape
  fi
  tmux_wait_gone "2M Syntor X" || fail "$1: the editor stayed"
  tmux_wait_gone "OverWrite File ?" || fail "$1: the question stayed"
  tmux_wait_gone "Binary Data" || fail "$1: the file-name dialog stayed"
  tmux_wait_for "F1 = Edit Channels" || fail "$1: not back at the main screen"
}
