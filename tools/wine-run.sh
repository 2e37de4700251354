#!/bin/sh
# Runs a Windows program under wine in a private prefix (made on first use):
#   tools/wine-run.sh PREFIX PROGRAM.exe [ARGS...]
# No display, no messages from wine itself, no offer to install Mono or Gecko.
# Every run's status and wine's stderr go to PREFIX.log (WINE_RUN_LOG); a run
# on a terminal is only named there.
# A run that fails with no output at all (wine's client could not start the
# program: a wineserver that was going away as it connected) is run once
# more, and says so; a test that fails on its own always prints something.
prefix=$1
shift
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
log=${WINE_RUN_LOG:-$prefix.log}
if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$(dirname "$prefix")"
  # One maker at a time: ctest starts several programs at once.
  (
    flock 9
    if [ ! -f "$prefix/system.reg" ]; then
      wineboot -i >/dev/null 2>&1
      wineserver -w
    fi
  ) 9>"$prefix.lock"
fi
# On a terminal (a program's screen, in tmux or on a pseudo-terminal) wine
# takes this process's place, as the end-to-end runs need: the terminal's
# Ctrl-C reaches the program alone, and its status is the test's.
if [ -t 0 ] || [ -t 1 ]; then
  echo "$(date -u +%FT%TZ) on a terminal: wine $*" >>"$log" 2>/dev/null
  exec wine "$@"
fi
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

run() {
  wine "$@" >"$out" 2>"$err"
  status=$?
  {
    echo "$(date -u +%FT%TZ) status $status: wine $*"
    [ -s "$err" ] && sed 's/^/  stderr: /' "$err" | head -50
  } >>"$log" 2>/dev/null
  cat "$out"
  cat "$err" >&2
}

run "$@"
if [ "$status" -ne 0 ] && [ ! -s "$out" ] && [ ! -s "$err" ]; then
  msg="wine-run: rerun once: wine $1 ended with status $status and no output of its own (wine's start-up, not the test)"
  echo "$msg" >&2
  echo "$(date -u +%FT%TZ) $msg" >>"$log" 2>/dev/null
  run "$@"
fi
exit "$status"
