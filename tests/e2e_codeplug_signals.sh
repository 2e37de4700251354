#!/bin/bash
# codeplug ended by SIGTERM, SIGINT, SIGHUP or SIGPIPE in the middle of a
# save: it ends as the signal's default action does, its temporary file is
# removed and the file it saves is untouched. strace delivers the signal as
# the save enters its fsync, while the temporary file exists.
set -u
. "${SOURCE_DIR:?}/tests/lib/e2e.sh"
e2e_need "$CODEPLUG"
if ! command -v strace >/dev/null 2>&1 || ! strace -o /dev/null true 2>/dev/null; then
  echo "SKIP: strace is not installed or may not trace here (tools/install-deps.sh installs it)"
  exit 77
fi
e2e_workdir codeplug_signals

printf '\377\377\377\377\377\377\377\377\137\200\140\151\042\015\135\172' >one.raw
printf 'the old file\n' >old.txt

for sig in TERM INT HUP PIPE; do
  cp old.txt plug.hex
  strace -f -o trace.txt -e trace=fsync,openat -e inject=fsync:signal="$sig" \
    "$CODEPLUG" convert one.raw plug.hex 2>err.txt
  status=$?
  grep -q 'openat(.*\.plug\.hex\..*O_CREAT' trace.txt || fail "$sig: no temporary file was made: $(cat trace.txt)"
  want=$((128 + $(kill -l "$sig")))
  [ "$status" = "$want" ] || fail "$sig: exit status $status, not $want: $(cat err.txt)"
  left=$(ls -A | grep '^\.plug\.hex\.')
  [ -z "$left" ] || fail "$sig: the temporary file $left is left behind"
  cmp -s plug.hex old.txt || fail "$sig: plug.hex changed"
done

# Without a signal the same save is done.
"$CODEPLUG" convert one.raw plug.hex 2>err.txt || fail "the save: $(cat err.txt)"
grep -q '^:10000000' plug.hex || fail "plug.hex is not the module's HEX"

e2e_finish "a signal during a save removes its temporary file and leaves the file saved as it was"
