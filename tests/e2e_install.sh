#!/bin/bash
# cmake --install with a prefix (what `make install PREFIX=...` runs) puts the
# four programs in bin/ and their man pages in share/man/man1/, where man
# finds them, and codeplug's bash completion; the installed programs run.
set -u
. "${SOURCE_DIR:?}/tests/lib/e2e.sh"
e2e_workdir install
prefix=$work

if ! out=$(cmake --install "$BIN_DIR" --prefix "$prefix" 2>&1); then
  echo "$out"
  fail "cmake --install failed"
fi

for prog in modgen plugedit iupsim codeplug; do
  [ -x "$prefix/bin/$prog" ] || fail "$prog is not installed in bin/"
  page="$prefix/share/man/man1/$prog.1"
  if [ -f "$page" ]; then
    cmp -s "$page" "$SOURCE_DIR/man/$prog.1" || fail "$prog.1 installed differs from man/$prog.1"
  else
    fail "$prog.1 is not installed in share/man/man1/"
  fi
  if command -v man >/dev/null 2>&1; then
    found=$(man -M "$prefix/share/man" -w "$prog" 2>/dev/null)
    [ "$found" = "$page" ] || fail "man -M PREFIX/share/man does not find $prog (got \"$found\")"
  fi
done

# codeplug's bash completion, where bash-completion looks for it: it offers
# the commands, the options of a command and the format names.
comp="$prefix/share/bash-completion/completions/codeplug"
if [ -f "$comp" ]; then
  got=$(bash -c '. "$1"
    complete_of() { COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMPREPLY=(); _codeplug; echo "${COMPREPLY[*]}"; }
    complete_of codeplug co; complete_of codeplug diff A B --q; complete_of codeplug convert IN OUT --to i
    complete_of codeplug convert IN OUT --to = i; complete_of codeplug show F --layout =
    complete_of codeplug diff A B --pa' _ "$comp")
  [ "$got" = "$(printf 'convert\n--quiet\nihex image image-hex\nihex image image-hex\nmodgen plugedit\n--partial')" ] ||
    fail "bash completion offers: $got"
else
  fail "codeplug's bash completion is not installed in share/bash-completion/completions/"
fi

# Nothing else lands outside those folders.
others=$(cd "$prefix" && find . -type f ! -path './bin/*' ! -path './share/man/man1/*' \
  ! -path './share/bash-completion/completions/codeplug')
[ -z "$others" ] || fail "unexpected files installed: $others"

"$prefix/bin/modgen" --version </dev/null | grep -qF "07.12.95" || fail "installed modgen --version"
"$prefix/bin/plugedit" --version </dev/null | grep -qF "plugedit" || fail "installed plugedit --version"
"$prefix/bin/iupsim" --help </dev/null | grep -qF -- "--link" || fail "installed iupsim --help"

e2e_finish "install layout as expected"
