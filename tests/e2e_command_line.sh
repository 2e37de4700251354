#!/bin/bash
# The command lines of the programs, without a terminal: an unknown option is
# a usage message on stderr and exit status 2; --help names the environment,
# the exit statuses and the terminal size; --version gives the project's
# version in every program.
set -u
. "${SOURCE_DIR:?}/tests/lib/e2e.sh"
CODEPLUG="$BIN_DIR/codeplug/codeplug"
e2e_need "$MODGEN" "$PLUGEDIT" "$IUPSIM"
e2e_workdir cli

# program, option: status 2, nothing on stdout, the usage on stderr.
for c in "$MODGEN --foo" "$MODGEN -x" "$MODGEN LCD --mono" "$PLUGEDIT --foo" "$PLUGEDIT -x" \
         "$PLUGEDIT word --foo"; do
  name=$(basename "${c%% *}")
  $c </dev/null >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" = 2 ] || fail "$c: exit status $status, want 2"
  [ -s "$work/out" ] && fail "$c: wrote to stdout"
  grep -qF "unknown option" "$work/err" || fail "$c: no reason on stderr"
  grep -qF "Usage: $name" "$work/err" || fail "$c: no usage on stderr"
done

for prog in "$MODGEN" "$PLUGEDIT"; do
  out=$("$prog" --help </dev/null) || fail "$prog --help: status $?"
  for text in PC_COM1..PC_COM4 PC_LPT1..PC_LPT3 PC_ESCDELAY "Exit status" "2 for an unknown" \
              "80 columns and 25 rows"; do
    grep -qF -- "$text" <<<"$out" || fail "$(basename "$prog") --help: no \"$text\""
  done
done

# One version, the project's, in every program.
want=$(sed -n 's/^project([^ ]* VERSION \([0-9.]*\).*/\1/p' "$SOURCE_DIR/CMakeLists.txt")
[ -n "$want" ] || fail "no project version in CMakeLists.txt"
for prog in "$MODGEN" "$PLUGEDIT" "$IUPSIM" "$CODEPLUG"; do
  [ -x "$prog" ] || continue
  name=$(basename "$prog")
  out=$("$prog" --version </dev/null) || fail "$name --version: status $?"
  read -r first second _ <<<"$out"
  [ "$first $second" = "$name $want" ] || fail "$name --version: \"$out\", want \"$name $want\""
done

e2e_finish "command-line checks passed"
