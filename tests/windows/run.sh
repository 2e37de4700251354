#!/bin/bash
# The Windows build's tests under wine: the unit tests through ctest (wine is
# the build's emulator, tools/wine-run.sh), then the programs end to end in
# tmux (tests/windows/e2e_*.sh). Everything runs in a wine prefix of the
# build's own, made here on first use: no display, no network, no stdin.
#   tests/windows/run.sh BUILD_DIR [JOBS]
set -u
cd "$(dirname "$0")/../.." || exit 1
SOURCE_DIR=$PWD
BUILD=$(cd "$1" && pwd) || exit 1
JOBS=${2:-2}
export WINE_PREFIX_DIR="$BUILD/wineprefix"

if ! command -v wine >/dev/null 2>&1; then
  echo "wine is not installed (tools/install-deps.sh installs it)" >&2
  exit 1
fi
t0=$(date +%s)
sh tools/wine-run.sh "$WINE_PREFIX_DIR" cmd /c exit 0 </dev/null >/dev/null 2>&1
echo "wine prefix ready in $(( $(date +%s) - t0 )) s: $WINE_PREFIX_DIR"
: >"$WINE_PREFIX_DIR.log"  # this run's statuses only

status=0
# One wineserver for the whole ctest run: -p keeps it when no program runs,
# so that no test's wine connects to a server that is shutting down after
# its idle time (it exits 3 s after its last program by default). Each run's
# status and wine's stderr are in $WINE_PREFIX_DIR.log (tools/wine-run.sh).
WINEPREFIX="$WINE_PREFIX_DIR" wineserver -w
WINEPREFIX="$WINE_PREFIX_DIR" wineserver -p
(cd "$BUILD" && ctest --output-on-failure -j "$JOBS" </dev/null) || status=1
WINEPREFIX="$WINE_PREFIX_DIR" wineserver -k 2>/dev/null
WINEPREFIX="$WINE_PREFIX_DIR" wineserver -w
grep -h 'wine-run: rerun once' "$WINE_PREFIX_DIR.log" 2>/dev/null | tail -5

# The console back end's own tests need a console, which ctest does not give:
# on a pseudo-terminal (script) wine makes one.
if command -v script >/dev/null 2>&1; then
  log="$BUILD/console_test.log"
  if WINEPREFIX="$WINE_PREFIX_DIR" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
      timeout 120 script -qec "wine '$BUILD/pc/pc_tests.exe' --gtest_filter='Win32ConsoleTest.*'" \
      "$log" </dev/null >/dev/null 2>&1 &&
      sed 's/\x1b\[[0-9;?]*[a-zA-Z]//g' "$log" | grep -aq "PASSED"; then
    echo "PASS Win32ConsoleTest (on a pseudo-terminal)"
  else
    echo "FAIL Win32ConsoleTest (on a pseudo-terminal): see $log"
    status=1
  fi
else
  echo "SKIP Win32ConsoleTest: script (bsdutils) is not installed"
fi

export SOURCE_DIR BIN_DIR="$BUILD"
export NATIVE_IUPSIM=${NATIVE_IUPSIM:-$SOURCE_DIR/build/release/tools/iupsim/iupsim}
for script in tests/windows/e2e_*.sh; do
  if bash "$script" </dev/null; then
    echo "PASS $(basename "$script")"
  else
    rc=$?
    if [ $rc -eq 77 ]; then echo "SKIP $(basename "$script")"; else echo "FAIL $(basename "$script")"; status=1; fi
  fi
done
exit $status
