#!/bin/bash
# The simulated programmer as a program: on a real pseudo-terminal, spoken to
# by a tiny host (tools/iupsim/host_probe.py) through termios.
set -u
. "${SOURCE_DIR:?}/tests/lib/e2e.sh"
SIM=$IUPSIM
PROBE="$SOURCE_DIR/tools/iupsim/host_probe.py"
PY=/usr/bin/python3
[ -x "$PY" ] || PY=python3
e2e_need "$SIM"
e2e_workdir iupsim
PIDS=()
e2e_cleanup_extra() {
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done
  wait 2>/dev/null
}
check() {  # name, expected, actual
  if [ "$2" != "$3" ]; then
    fail "$1"
    echo "--- expected"; echo "$2"; echo "--- got"; echo "$3"
  fi
}

# Starts the simulator on $work/iup with the given options and waits for the link.
sim_start() {
  rm -f "$work/iup"
  "$SIM" --link "$work/iup" "$@" 2>>"$work/stderr" &
  SIM_PID=$!
  PIDS+=("$SIM_PID")
  for _ in $(seq 400); do
    [ -L "$work/iup" ] && return 0
    kill -0 "$SIM_PID" 2>/dev/null || break
    sleep 0.05
  done
  fail "iupsim did not come up with $*"
  return 1
}
sim_stop() {
  kill -TERM "$SIM_PID" 2>/dev/null
  wait "$SIM_PID" 2>/dev/null
  STATUS=$?
}
# Waits for the simulator to end by itself; its status in STATUS.
ends_by_itself() {
  for _ in $(seq 400); do
    kill -0 "$SIM_PID" 2>/dev/null || { wait "$SIM_PID"; STATUS=$?; return 0; }
    sleep 0.05
  done
  fail "$1: iupsim is still running"
  sim_stop
  return 1
}
probe() { "$PY" "$PROBE" "$@" 2>>"$work/probe_stderr"; }

# --- Command line ---------------------------------------------------------
"$SIM" --help | grep -q "^Usage: iupsim --link PATH" || fail "--help"
"$SIM" --code 99 --link x 2>"$work/err"; st=$?
check "bad option status" 2 "$st"
grep -q 'bad value for --code' "$work/err" || fail "bad option message"
"$SIM" 2>/dev/null; check "no --link" 2 "$?"

# --- The protocol, byte for byte --------------------------------------------
$PY -c "import sys; sys.stdout.buffer.write(bytes(range(256)) * 8)" >"$work/image.bin"
sim_start --image "$work/image.bin" --save "$work/saved.bin" --log "$work/log" --model 201a-32k
target=$(readlink "$work/iup")
case "$target" in /dev/pts/*) ;; *) fail "link target $target" ;; esac
got=$(probe "$work/iup" C V S V S V S V B R:0 R:1F0 P:10:00 R:10 B F)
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
want_log="C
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
F"
# The last answer may be on its way before the log line and the save are done.
_log_is() { [ "$(cat "$work/log")" = "$want_log" ]; }
wait_until 20 _log_is
check "log" "$want_log" "$(cat "$work/log")"
# Saved after "F", while still running: the image with 16 bytes cleared.
want=$($PY -c "
import sys; b = bytearray(range(256)) * 8; b[16:32] = bytes(16); print(b.hex())")
_saved_is() { [ "$(od -An -v -tx1 "$work/saved.bin" 2>/dev/null | tr -d ' \n')" = "$want" ]; }
wait_until 20 _saved_is
check "saved after F" "$want" "$(od -An -v -tx1 "$work/saved.bin" | tr -d ' \n')"
# A half packet is dropped after a quiet half second; the next one is answered.
got=$(probe "$work/iup" raw:201650 wait:0.7 C)
check "half packet" "raw | 
C 04 | C0 43 FD FE" "$got"
sim_stop
check "SIGTERM status" 0 "$STATUS"
[ -e "$work/iup" ] || [ -L "$work/iup" ] && fail "link left behind after SIGTERM"
ls "$work" | grep -q 'saved.bin.' && fail "temporary save file left behind"

# Saved at exit even without "F"; an image larger than the EPROM is refused.
sim_start --save "$work/blank.bin"
probe "$work/iup" P:0:00 >/dev/null
sim_stop
check "saved at exit" "$(printf '00%.0s' $(seq 16))$(printf 'ff%.0s' $(seq 2032))" \
  "$(od -An -v -tx1 "$work/blank.bin" | tr -d ' \n')"
head -c 2049 /dev/zero >"$work/big.bin"
"$SIM" --link "$work/iup" --image "$work/big.bin" 2>"$work/err"
check "large image status" 1 "$?"
grep -q 'larger than the EPROM' "$work/err" || fail "large image message"

# --- The link: never replaces what is not its own ------------------------------
echo keep >"$work/iup"
"$SIM" --link "$work/iup" 2>"$work/err"; st=$?
check "file at link status" 1 "$st"
check "file at link untouched" keep "$(cat "$work/iup")"
grep -q 'is not a symbolic link' "$work/err" || fail "file at link message"
rm -f "$work/iup"
ln -s "$work/image.bin" "$work/iup"
"$SIM" --link "$work/iup" 2>"$work/err"
check "foreign link status" 1 "$?"
check "foreign link untouched" "$work/image.bin" "$(readlink "$work/iup")"
rm -f "$work/iup"
ln -s /dev/pts/999999 "$work/iup"   # left by a simulator that was killed
"$SIM" --link "$work/iup" 2>>"$work/stderr" & SIM_PID=$!; PIDS+=("$SIM_PID")
for _ in $(seq 400); do [ "$(readlink "$work/iup")" != /dev/pts/999999 ] && break; sleep 0.05; done
case "$(readlink "$work/iup")" in /dev/pts/999999|"") fail "stale link not replaced" ;; esac
sim_stop

# --- Faults ----------------------------------------------------------------
sim_start --silent
check "silent" "C timeout" "$(probe --timeout 0.5 "$work/iup" C)"
sim_stop

sim_start --code 1 --only P --skip 1
check "code" "C 04 | 00 43 BD FF
P 04 | 00 50 B0 FF
P 04 | 01 50 AF FF
R 14 | 00 52 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 AE FF" \
  "$(probe "$work/iup" C P:0:00 P:0:55 R:0)"
sim_stop

sim_start --length 0
check "length 0" "C 00" "$(probe "$work/iup" C)"
sim_stop
sim_start --length 255 --only V
check "length FFh" "C 04 | 00 43 BD FF
V FF" "$(probe "$work/iup" C V)"
sim_stop
sim_start --length 30
check "length too long" "C 1E | 00 43 BD FF timeout" "$(probe "$work/iup" C)"
sim_stop

sim_start --garbage 12
got=$(probe "$work/iup" raw:200343BAFF:12)
n=$(echo "${got#raw | }" | wc -w)
check "garbage count" 12 "$n"
sim_stop

sim_start --extra 3
check "extra" "C 04 | 00 43 BD FF + 04 04 04" "$(probe --extras "$work/iup" C)"
sim_stop

sim_start --hangup 2 --log "$work/hlog"
check "hangup" "C 04 | 00 43 BD FF
V 10 | 00 56 32 37 33 32 20 20 20 20 00 00 00 00 5C FE
S gone" "$(probe "$work/iup" C V S C)"
ends_by_itself hangup && check "hangup status" 0 "$STATUS"
[ -L "$work/iup" ] && fail "link left behind after hangup"
check "hangup log" "C
V
S" "$(cat "$work/hlog")"

# Paced at 2400 baud: the 21 bytes of a read answer are 20 byte times (83 ms) apart.
sim_start --pace
: >"$work/probe_stderr"
check "paced answer" "R 14 | 00 52 FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF BE EF" \
  "$(probe "$work/iup" R:0)"
ms=$(sed -n 's/^R \([0-9]*\) ms$/\1/p' "$work/probe_stderr")
[ -n "$ms" ] && [ "$ms" -ge 80 ] || fail "paced answer came in ${ms:-?} ms"
sim_stop

# --- Sessions: the host opens exclusively, closes, opens again ---------------
sim_start --sessions 2
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  # Root ignores exclusive use: open as nobody, so that a mark left over
  # from the first session would refuse the second.
  cp "$PROBE" "$work/probe.py"; chmod 644 "$work/probe.py"
  chmod 666 "$(readlink "$work/iup")"
  as_host() { setpriv --reuid=65534 --regid=65534 --clear-groups "$PY" "$work/probe.py" "$@" 2>>"$work/probe_stderr"; }
else
  as_host() { probe "$@"; }
fi
check "first session" "C 04 | 00 43 BD FF" "$(as_host --exclusive "$work/iup" C)"
kill -0 "$SIM_PID" 2>/dev/null || fail "ended after the first session"
check "second session" "C 04 | 00 43 BD FF" "$(as_host --exclusive "$work/iup" C)"
ends_by_itself sessions && check "sessions status" 0 "$STATUS"
[ -L "$work/iup" ] && fail "link left behind after the last session"

sim_start --once
probe "$work/iup" >/dev/null
ends_by_itself once

if [ "$failures" -ne 0 ]; then
  echo "--- iupsim stderr"; cat "$work/stderr"
fi
e2e_finish "all iupsim end-to-end checks passed"
