# Shared parts of the fault tests (tests/e2e_fault_*.sh) beyond tests/lib/e2e.sh:
# file snapshots, child processes, and running as an unprivileged user.
# Source after tests/lib/tmux.sh and tests/lib/e2e.sh.
#
#   snapshot DIR              checksums and names of every file below DIR
#   children_of PID           "PID STATE" of its children
#   as_nobody_prefix          sets NOBODY=(...) to run a command unprivileged
#                             (and MODGEN, PLUGEDIT to copies it can reach)

# Names, sizes, modes and times of every file below DIR (hidden ones too),
# and the checksums of those we may read, for "nothing changed, nothing left
# behind".
snapshot() {
  (cd "$1" && find . -type f -printf '%p %s %m %T@\n' | sort &&
    find . -type f -readable -print0 | sort -z | xargs -0 -r sha256sum)
}

# "PID STATE" of each child of PID, from /proc (procps may be missing).
children_of() {
  local parent=$1 f line pid rest state ppid
  for f in /proc/[0-9]*/stat; do
    { read -r line <"$f"; } 2>/dev/null || continue
    pid=${line%% *}
    rest=${line##*) }  # after the command name, which may hold anything
    state=${rest%% *}
    rest=${rest#* }
    ppid=${rest%% *}
    [ "$ppid" = "$parent" ] && echo "$pid $state"
  done
  return 0
}

# NOBODY=(command prefix) that runs a command as an unprivileged user. When
# that user cannot reach the build (a clone in a private home folder),
# MODGEN and PLUGEDIT are pointed at copies in a folder under /tmp that it
# can reach. Not root: NOBODY stays empty (we are unprivileged already).
# Returns 1, with NOBODY empty, when root cannot change user here or that
# user cannot reach the work folder: the caller then skips its case.
NB_DIR=""
as_nobody_prefix() {
  NOBODY=()
  [ "$(id -u)" = 0 ] || return 0
  local prefix
  if setpriv --reuid=nobody --regid=nogroup --clear-groups true 2>/dev/null; then
    prefix=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  elif runuser -u nobody -- true 2>/dev/null; then
    prefix=(runuser -u nobody --)
  else
    return 1
  fi
  [ -z "$work" ] || "${prefix[@]}" test -x "$work" || return 1
  if ! "${prefix[@]}" test -x "$MODGEN" || ! "${prefix[@]}" test -x "$PLUGEDIT"; then
    _nb_copy_binaries "${prefix[@]}" || return 1
    MODGEN=$NB_DIR/modgen
    PLUGEDIT=$NB_DIR/plugedit
  fi
  NOBODY=("${prefix[@]}")
  return 0
}

# Copies the binaries (and the leak suppressions the sanitizer build reads)
# once into a folder the unprivileged user can reach; e2e_cleanup removes it.
_nb_copy_binaries() {
  if [ -z "$NB_DIR" ]; then
    NB_DIR=$(mktemp -d /tmp/e2e_bin.XXXXXX) || return 1
    chmod 755 "$NB_DIR"
    cp "$MODGEN" "$PLUGEDIT" "$NB_DIR/" || return 1
    chmod 755 "$NB_DIR/modgen" "$NB_DIR/plugedit"
    local supp="$BIN_DIR/lsan_ncurses.supp"
    if [ -e "$supp" ] && [[ "${LSAN_OPTIONS:-}" == *"suppressions=$supp"* ]]; then
      cp "$supp" "$NB_DIR/lsan.supp" && chmod 644 "$NB_DIR/lsan.supp" || return 1
      export LSAN_OPTIONS=${LSAN_OPTIONS//"suppressions=$supp"/"suppressions=$NB_DIR/lsan.supp"}
    fi
  fi
  "$@" test -x "$NB_DIR/modgen" && "$@" test -x "$NB_DIR/plugedit"
}
