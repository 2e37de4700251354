#!/bin/bash
# The simulated programmer as a program: on a real pseudo-terminal, spoken to
# by a tiny host (tools/iupsim/host_probe.py) through termios.
set -u
SIM="$BIN_DIR/tools/iupsim/iupsim"
PROBE="$SOURCE_DIR/tools/iupsim/host_probe.py"
PY=/usr/bin/python3
[ -x "$PY" ] || PY=python3
T=$(mktemp -d /tmp/e2e_iupsim.XXXXXX)
chmod 755 "$T"
PIDS=()
fails=0

cleanup() {
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$T"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; fails=$((fails + 1)); }
check() {  # name, expected, actual
  if [ "$2" != "$3" ]; then
    fail "$1"
    echo "--- expected"; echo "$2"; echo "--- got"; echo "$3"
  fi
}

# Starts the simulator on $T/iup with the given options and waits for the link.
start() {
  rm -f "$T/iup"
  "$SIM" --link "$T/iup" "$@" 2>>"$T/stderr" &
  SIM_PID=$!
  PIDS+=("$SIM_PID")
  for _ in $(seq 100); do
    [ -L "$T/iup" ] && return 0
    kill -0 "$SIM_PID" 2>/dev/null || break
    sleep 0.05
  done
  fail "iupsim did not come up with $*"
  return 1
}
stop() {
  kill -TERM "$SIM_PID" 2>/dev/null
  wait "$SIM_PID" 2>/dev/null
  STATUS=$?
}
# Waits for the simulator to end by itself; its status in STATUS.
ends_by_itself() {
  for _ in $(seq 100); do
    kill -0 "$SIM_PID" 2>/dev/null || { wait "$SIM_PID"; STATUS=$?; return 0; }
    sleep 0.05
  done
  fail "$1: iupsim is still running"
  stop
  return 1
}
probe() { "$PY" "$PROBE" "$@" 2>>"$T/probe_stderr"; }

# --- Command line ---------------------------------------------------------
"$SIM" --help | grep -q "^Usage: iupsim --link PATH" || fail "--help"
"$SIM" --code 99 --link x 2>"$T/err"; st=$?
check "bad option status" 2 "$st"
grep -q 'bad value for --code' "$T/err" || fail "bad option message"
"$SIM" 2>/dev/null; check "no --link" 2 "$?"

# --- The protocol, byte for byte --------------------------------------------
$PY -c "import sys; sys.stdout.buffer.write(bytes(range(256)) * 8)" >"$T/image.bin"
start --image "$T/image.bin" --save "$T/saved.bin" --log "$T/log" --model 201a-32k
target=$(readlink "$T/iup")
case "$target" in /dev/pts/*) ;; *) fail "link target $target" ;; esac
got=$(probe "$T/iup" C V S V S V S V B R:0 R:1F0 P:10:00 R:10 B F)
check "exchange" "C 04 | C0 43 FD FE
V 10 | C0 56 32 37 33 32 20 20 20 20 00 00 00 00 9C FD
S 04 | C0 53 ED FE
V 10 | C0 56 32 37 31 36 20 20 20 20 00 00 00 00 9A FD
S 04 | C0 53 ED FE
V 10 | C0 56 32 38 31 36 20 20 20 20 00 00 00 00 99 FD
S 04 | C0 53 ED FE
V 10 | C0 56 32 37 33 32 20 20 20 20 00 00 00 00 9C FD
B 04 | C5 42 F9 FE
R 14 | C0 52 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 76 FE
R 14 | C0 52 F0 F1 F2 F3 F4 F5 F6 F7 F8 F9 FA FB FC FD FE FF 76 EF
P 04 | C0 50 F0 FE
R 14 | C0 52 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 EE FE
B 04 | C5 42 F9 FE
F 04 | C0 46 FA FE" "$got"
sleep 0.2
check "log" "C
V
S
V
S
V
S
V
B
R 0000
R 01F0
P 0010
R 0010
B
F" "$(cat "$T/log")"
# Saved after "F", while still running: the image with 16 bytes cleared.
want=$($PY -c "
import sys; b = bytearray(range(256)) * 8; b[16:32] = bytes(16); print(b.hex())")
check "saved after F" "$want" "$(od -An -v -tx1 "$T/saved.bin" | tr -d ' \n')"
# A half packet is dropped after a quiet half second; the next one is answered.
got=$(probe "$T/iup" raw:201650 wait:0.7 C)
check "half packet" "raw | 
C 04 | C0 43 FD FE" "$got"
stop
check "SIGTERM status" 0 "$STATUS"
[ -e "$T/iup" ] || [ -L "$T/iup" ] && fail "link left behind after SIGTERM"
ls "$T" | grep -q 'saved.bin.' && fail "temporary save file left behind"

# Saved at exit even without "F"; an image larger than the EPROM is refused.
start --save "$T/blank.bin"
probe "$T/iup" P:0:00 >/dev/null
stop
check "saved at exit" "$(printf '00%.0s' $(seq 16))$(printf 'ff%.0s' $(seq 2032))" \
  "$(od -An -v -tx1 "$T/blank.bin" | tr -d ' \n')"
head -c 2049 /dev/zero >"$T/big.bin"
"$SIM" --link "$T/iup" --image "$T/big.bin" 2>"$T/err"
check "large image status" 1 "$?"
grep -q 'larger than the EPROM' "$T/err" || fail "large image message"

# --- The link: never replaces what is not its own ------------------------------
echo keep >"$T/iup"
"$SIM" --link "$T/iup" 2>"$T/err"; st=$?
check "file at link status" 1 "$st"
check "file at link untouched" keep "$(cat "$T/iup")"
grep -q 'is not a symbolic link' "$T/err" || fail "file at link message"
rm -f "$T/iup"
ln -s "$T/image.bin" "$T/iup"
"$SIM" --link "$T/iup" 2>"$T/err"
check "foreign link status" 1 "$?"
check "foreign link untouched" "$T/image.bin" "$(readlink "$T/iup")"
rm -f "$T/iup"
ln -s /dev/pts/999999 "$T/iup"   # left by a simulator that was killed
"$SIM" --link "$T/iup" 2>>"$T/stderr" & SIM_PID=$!; PIDS+=("$SIM_PID")
for _ in $(seq 100); do [ "$(readlink "$T/iup")" != /dev/pts/999999 ] && break; sleep 0.05; done
case "$(readlink "$T/iup")" in /dev/pts/999999|"") fail "stale link not replaced" ;; esac
stop

# --- Faults ----------------------------------------------------------------
start --silent
check "silent" "C timeout" "$(probe --timeout 0.5 "$T/iup" C)"
stop

start --code 1 --only P --skip 1
check "code" "C 04 | 00 43 BD FF
P 04 | 00 50 B0 FF
P 04 | 01 50 AF FF
R 14 | 00 52 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 AE FF" \
  "$(probe "$T/iup" C P:0:00 P:0:55 R:0)"
stop

start --length 0
check "length 0" "C 00" "$(probe "$T/iup" C)"
stop
start --length 255 --only V
check "length FFh" "C 04 | 00 43 BD FF
V FF" "$(probe "$T/iup" C V)"
stop
start --length 30
check "length too long" "C 1E | 00 43 BD FF timeout" "$(probe --timeout 0.5 "$T/iup" C)"
stop

start --garbage 12
got=$(probe --timeout 0.5 "$T/iup" raw:200343BAFF)
n=$(echo "${got#raw | }" | wc -w)
check "garbage count" 12 "$n"
stop

start --extra 3
check "extra" "C 04 | 00 43 BD FF + 04 04 04" "$(probe --extras "$T/iup" C)"
stop

start --hangup 2 --log "$T/hlog"
check "hangup" "C 04 | 00 43 BD FF
V 10 | 00 56 32 37 33 32 20 20 20 20 00 00 00 00 5C FE
S gone" "$(probe "$T/iup" C V S C)"
ends_by_itself hangup && check "hangup status" 0 "$STATUS"
[ -L "$T/iup" ] && fail "link left behind after hangup"
check "hangup log" "C
V
S" "$(cat "$T/hlog")"

# Paced at 2400 baud: the 21 bytes of a read answer are 20 byte times (83 ms) apart.
start --pace
: >"$T/probe_stderr"
check "paced answer" "R 14 | 00 52 FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF BE EF" \
  "$(probe "$T/iup" R:0)"
ms=$(sed -n 's/^R \([0-9]*\) ms$/\1/p' "$T/probe_stderr")
[ -n "$ms" ] && [ "$ms" -ge 80 ] || fail "paced answer came in ${ms:-?} ms"
stop

# --- Sessions: the host opens exclusively, closes, opens again ---------------
start --sessions 2
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  # Root ignores exclusive use: open as nobody, so that a mark left over
  # from the first session would refuse the second.
  cp "$PROBE" "$T/probe.py"; chmod 644 "$T/probe.py"
  chmod 666 "$(readlink "$T/iup")"
  as_host() { setpriv --reuid=65534 --regid=65534 --clear-groups "$PY" "$T/probe.py" "$@" 2>>"$T/probe_stderr"; }
else
  as_host() { probe "$@"; }
fi
check "first session" "C 04 | 00 43 BD FF" "$(as_host --exclusive "$T/iup" C)"
kill -0 "$SIM_PID" 2>/dev/null || fail "ended after the first session"
check "second session" "C 04 | 00 43 BD FF" "$(as_host --exclusive "$T/iup" C)"
ends_by_itself sessions && check "sessions status" 0 "$STATUS"
[ -L "$T/iup" ] && fail "link left behind after the last session"

start --once
probe "$T/iup" >/dev/null
ends_by_itself once

if [ "$fails" -ne 0 ]; then
  echo "--- iupsim stderr"; cat "$T/stderr"
  echo "$fails failure(s)"
  exit 1
fi
echo "all iupsim end-to-end checks passed"
