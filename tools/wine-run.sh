#!/bin/sh
# Runs a Windows program under wine in a private prefix (made on first use):
#   tools/wine-run.sh PREFIX PROGRAM.exe [ARGS...]
# No display, no messages from wine itself, no offer to install Mono or Gecko.
prefix=$1
shift
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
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
exec wine "$@"
