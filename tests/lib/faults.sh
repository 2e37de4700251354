# Shared parts of the fault tests (tests/e2e_fault_*.sh) beyond tests/lib/e2e.sh:
# file snapshots, child processes, and running as an unprivileged user.
# Source after tests/lib/tmux.sh and tests/lib/e2e.sh.
#
#   snapshot DIR              checksums and names of every file below DIR
#   children_of PID           "PID STATE" of its children
#   as_nobody_prefix          sets NOBODY=(...) to run a command unprivileged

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

# NOBODY=(command prefix) that runs a command as an unprivileged user; empty
# when we are not root (then we are unprivileged already). Returns 1 when
# root cannot change user here.
as_nobody_prefix() {
  NOBODY=()
  [ "$(id -u)" = 0 ] || return 0
  if setpriv --reuid=nobody --regid=nogroup --clear-groups true 2>/dev/null; then
    NOBODY=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  elif runuser -u nobody -- true 2>/dev/null; then
    NOBODY=(runuser -u nobody --)
  else
    return 1
  fi
  # The unprivileged run must reach the binaries and the work folder.
  "${NOBODY[@]}" test -x "$MODGEN" || return 1
  [ -z "$work" ] || "${NOBODY[@]}" test -x "$work" || return 1
  return 0
}
