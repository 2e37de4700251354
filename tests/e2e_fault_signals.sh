#!/bin/bash
# Both programs give the terminal back exactly, whatever ends them: QUIT,
# Ctrl-C typed or sent, SIGTERM, SIGHUP, SIGQUIT sent or raised by the
# terminal's quit key, and the crash signals, each with a window open. Ctrl-\
# typed is a key like any other: the program carries on with its screen. The
# pane's settings are made unusual first, so that "restored" means these
# settings and not some sane default set.
set -u
. "${SOURCE_DIR:?}/tests/lib/tmux.sh"
. "$SOURCE_DIR/tests/lib/e2e.sh"
. "$SOURCE_DIR/tests/lib/faults.sh"
e2e_setup signals "$MODGEN" "$PLUGEDIT"

# Under the sanitizers a SIGSEGV is reported and ends the process the
# sanitizer's way; any failure status will do there.
sanitized() { ldd "$1" 2>/dev/null | grep -q libasan; }

# Runs the program under a shell that sets the unusual settings, records them
# before and after, and passes the program's status on.
cat >"$work/inner.sh" <<'EOF'
#!/bin/sh
d=$1
shift
orig=$(stty -g)
stty erase '^H' kill '^X' werase '^B' ixany -echoke 2>/dev/null
trap ':' INT QUIT
stty -g >"$d/inner.before"
"$@"
status=$?
stty -g >"$d/inner.after"
stty "$orig"
exit $status
EOF

# The program's own pid: the child of the inner shell.
prog_pid() {
  local sh_pid n=400 pid
  sh_pid=$(tmux_pid)
  while [ "$n" -gt 0 ]; do
    pid=$(children_of "$sh_pid" | head -1)
    pid=${pid%% *}
    [ -n "$pid" ] && { echo "$pid"; return 0; }
    sleep 0.05
    n=$((n - 1))
  done
  return 1
}

# program, way to end it: open a window, end the run, check status and settings.
run_case() {
  local prog=$1 way=$2 name want gone pid
  name=$(basename "$prog")
  rm -f "$work/inner.before" "$work/inner.after"
  start -- sh "$work/inner.sh" "$work" "$prog"
  if [ "$name" = modgen ]; then
    mg_to_main_menu || return
    gone="NUMBER OF MODES"
    if [ "$way" != quit ]; then
      tmux_send F1
      tmux_wait_for "MAIN MENU SCREEN" || { fail "$name $way: no help window"; return; }
    fi
  else
    pe_to_main || return
    gone="F1 = Edit Channels"
    if [ "$way" != quit ]; then
      tmux_send F5
      tmux_wait_for "Entry Keys" || { fail "$name $way: no help window"; return; }
    fi
  fi
  pid=$(prog_pid) || { fail "$name $way: no pid"; return; }
  case $way in
    ctrl-backslash)
      # The key closes the window that is open (any key does), is ignored at
      # the main menu, and the program goes on drawing and quits as usual.
      local help
      help=$([ "$name" = modgen ] && echo "MAIN MENU SCREEN" || echo "Entry Keys")
      tmux_send 'C-\'
      tmux_wait_gone "$help" || { fail "$name $way: the window stayed"; return; }
      tmux_send 'C-\'
      tmux_send "$([ "$name" = modgen ] && echo F1 || echo F5)"
      tmux_wait_for "$help" || { fail "$name $way: no window after the key"; return; }
      tmux_send Escape
      tmux_wait_gone "$help" || { fail "$name $way: the window stayed"; return; }
      if [ "$name" = modgen ]; then mg_item $MG_QUIT; else
        tmux_send F10
        tmux_wait_for "Quit Program?" || fail "$name: no quit question"
        tmux_send Enter
      fi
      want=0 ;;
    kernel-quit)
      # A quit key the terminal still has (set from outside): the kernel's
      # SIGQUIT ends the program with the terminal restored.
      stty -F "$(tmux_tty)" quit '^\' || { fail "stty -F"; return; }
      tmux_send 'C-\'
      want=131 ;;
    quit)
      if [ "$name" = modgen ]; then mg_item $MG_QUIT; else
        tmux_send F10
        tmux_wait_for "Quit Program?" || fail "$name: no quit question"
        tmux_send Enter
      fi
      want=0 ;;
    ctrl-c) tmux_send C-c; want=1 ;;
    TERM) kill -TERM "$pid"; want=143 ;;
    HUP) kill -HUP "$pid"; want=129 ;;
    INT) kill -INT "$pid"; want=1 ;;
    QUIT) kill -QUIT "$pid"; want=131 ;;
    SEGV) kill -SEGV "$pid"; want=139 ;;
    BUS) kill -BUS "$pid"; want=135 ;;
    FPE) kill -FPE "$pid"; want=136 ;;
    ILL) kill -ILL "$pid"; want=132 ;;
    ABRT) kill -ABRT "$pid"; want=134 ;;
  esac
  if [[ $way =~ ^(SEGV|BUS|FPE)$ ]] && sanitized "$prog"; then
    tmux_wait_exit 20 || { fail "$name $way: still running"; return; }
    [ "$TMUX_STATUS" != 0 ] || fail "$name $way: exit status 0"
    tmux_stty_same || fail "$name $way: terminal settings not restored"
  else
    expect_end "$want" "$name $way" "$gone" || return
  fi
  if [ ! -s "$work/inner.after" ] || ! cmp -s "$work/inner.before" "$work/inner.after"; then
    fail "$name $way: the unusual settings were not restored"
    echo "  before: $(cat "$work/inner.before" 2>/dev/null)"
    echo "  after:  $(cat "$work/inner.after" 2>/dev/null)"
  fi
  # The shell has its terminal back: what it echoes is shown.
  tmux_wait_gone "$gone" 2>/dev/null || fail "$name $way: the program's screen is still shown"
}

for prog in "$MODGEN" "$PLUGEDIT"; do
  for way in quit ctrl-c ctrl-backslash kernel-quit TERM HUP INT QUIT SEGV BUS FPE ILL ABRT; do
    run_case "$prog" "$way"
  done
done

e2e_finish "all terminal restore checks passed"
