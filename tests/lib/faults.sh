# Shared parts of the fault tests (tests/e2e_fault_*.sh) beyond tests/lib/e2e.sh:
# file snapshots, child processes, running as an unprivileged user, and the
# ways through plugedit's main screen. Source after tests/lib/tmux.sh and
# tests/lib/e2e.sh.
#
#   snapshot DIR              checksums and names of every file below DIR
#   children_of PID           "PID STATE" of its children
#   as_nobody_prefix          sets NOBODY=(...) to run a command unprivileged
#   plugedit: pe_to_main, pe_quit WHAT, pe_name_dialog F3|F4 NAME,
#           pe_overwrite_yes WHAT, pe_expect_alert TEXT WHAT, pe_back_to_main WHAT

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

# ---- plugedit ------------------------------------------------------------

# The title window, closed with a key, then the main screen's bar.
pe_to_main() {
  tmux_wait_for "Ver 2.1" || { fail "plugedit: no title window"; return 1; }
  tmux_type " "
  tmux_wait_gone "Ver 2.1" || { fail "plugedit: the title stayed"; return 1; }
  tmux_wait_for "F10 = Quit" || { fail "plugedit: no function-key bar"; return 1; }
}

pe_quit() {
  tmux_send F10
  tmux_wait_for "Quit Program?" || { fail "$1: no quit question"; return 1; }
  tmux_send Enter
  expect_end 0 "$1" "F1 = Edit Channels"
}

# F3 or F4, then NAME typed over the dialog's base name (Backspace from the
# end of the old one; at the first position it only blanks).
pe_name_dialog() {
  local key=$1 name=$2
  tmux_send "$key"
  tmux_wait_for "$([ "$key" = F3 ] && echo "Load from File" || echo "Write to File")" ||
    { fail "$key: no file-name dialog"; return 1; }
  local i
  for i in 1 2 3 4 5 6 7 8; do tmux_send BSpace; done
  tmux_type "$name"
  tmux_send Enter
}

# The overwrite question, answered with y.
pe_overwrite_yes() {
  tmux_wait_for "OverWrite File ?" || { fail "$1: no overwrite question"; return 1; }
  tmux_type y
}

# The alert with TEXT and its OK button; Enter closes it. A load goes on to
# the channel editor, which Escape leaves: the main screen is back.
pe_expect_alert() {
  local text=$1 what=$2
  tmux_wait_for "$text" || { fail "$what: no \"$text\""; return 1; }
  tmux_capture | grep -qF "< OK >" || fail "$what: the alert has no OK"
  tmux_send Enter
  tmux_wait_gone "$text" || fail "$what: the alert stayed"
  pe_back_to_main "$what"
}

pe_back_to_main() {
  sleep 0.2
  if tmux_capture | grep -qF "2M Syntor X"; then tmux_send Escape; fi
  tmux_wait_gone "2M Syntor X" || fail "$1: the editor stayed"
  tmux_wait_gone "OverWrite File ?" 1 || fail "$1: the question stayed"
  tmux_wait_gone "Binary Data" 1 || fail "$1: the file-name dialog stayed"
  tmux_wait_for "F1 = Edit Channels" || fail "$1: not back at the main screen"
}
