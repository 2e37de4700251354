#!/bin/bash
# Keys as terminals and links deliver them, in a real terminal (tmux):
# - an arrow key whose bytes a slow link splits is the arrow, not an Escape
#   (which would quit modgen's main menu); PC_ESCDELAY still sets the wait
#   for a lone Escape;
# - Ctrl-\ reaches an entry field as the character 1Ch;
# - the function keys of a vt100 (its terminfo's keypad forms, ESC O t ..
#   ESC O x) work in both programs.
set -u
. "${SOURCE_DIR:?}/tests/lib/tmux.sh"
. "$SOURCE_DIR/tests/lib/e2e.sh"
e2e_setup keys "$MODGEN" "$PLUGEDIT"

# Bytes typed in two parts with a pause between them (seconds). A busy
# machine may stretch the pause: SPLIT_GAP_MAX keeps the longest gap seen
# between the two parts leaving here, in microseconds.
SPLIT_GAP_MAX=0
split_key() {
  tmux_type "$1"
  local t0=${EPOCHREALTIME/./}
  sleep "$2"
  tmux_type "$3"
  local gap=$(( ${EPOCHREALTIME/./} - t0 ))
  [ "$gap" -le "$SPLIT_GAP_MAX" ] || SPLIT_GAP_MAX=$gap
}

# --- Split arrow keys at modgen's main menu: Down twice, then Enter --------
# first part | pause | rest | PC_ESCDELAY ("" = the default) | the program's
# wait for the rest (ms). A case whose pause the machine stretched near that
# wait proves nothing: it is tried again (three times at most).
while IFS='|' read -r first pause rest delay wait_ms; do
  what="ESC${first#\\033} / $pause s / $rest${delay:+ (PC_ESCDELAY=$delay)}"
  first=$(printf '%b' "$first")
  for attempt in 1 2 3; do
    start -- env ${delay:+PC_ESCDELAY=$delay} "$MODGEN"
    mg_to_main_menu || break
    SPLIT_GAP_MAX=0
    split_key "$first" "$pause" "$rest"
    split_key "$first" "$pause" "$rest"
    tmux_send Enter
    if ! tmux_wait_for "Number of modes:" 5; then
      if [ "$SPLIT_GAP_MAX" -ge $((wait_ms * 700)) ] && [ "$attempt" -lt 3 ]; then
        echo "note: $what: the pause took $((SPLIT_GAP_MAX / 1000)) ms on this busy machine; again"
        continue
      fi
      fail "$what: not taken as Down"
      break
    fi
    tmux_running || fail "$what: the program ended"
    tmux_send Escape
    tmux_wait_gone "Number of modes:" || fail "$what: the entry stayed"
    tmux_send End Enter
    expect_end 0 "$what"
    break
  done
done <<'CASES'
\033|0.04|[B||100
\033[|0.3|B||500
\033O|0.3|B||500
\033|0.3|[B|1000|1000
CASES

# A lone Escape is still the Escape key, after PC_ESCDELAY. A program that a
# busy machine kept from reading the ESC before "[B" came sees the whole arrow:
# that run proves nothing and is tried again (three times at most).
for attempt in 1 2 3; do
  start -- env PC_ESCDELAY=5 "$MODGEN"
  mg_to_main_menu || break
  split_key $'\033' 0.2 "[B"
  if tmux_wait_exit 5 2>/dev/null; then
    expect_end 0 "ESC, then [B after PC_ESCDELAY: Escape quits" "NUMBER OF MODES"
    break
  fi
  if [ "$attempt" -lt 3 ]; then
    echo "note: ESC, then [B after PC_ESCDELAY: taken as one key on this busy machine; again"
    continue
  fi
  fail "ESC, then [B after PC_ESCDELAY: Escape did not quit"
done
start -- "$MODGEN"
mg_to_main_menu
tmux_send Escape
expect_end 0 "a lone Escape quits" "NUMBER OF MODES"

# --- Ctrl-\ in an entry field is the character 1Ch, as on the PC -------------
start -- "$MODGEN"
mg_to_main_menu
mg_item $MG_WRITE
tmux_wait_for "SELECT OUTPUT" || fail "no output menu"
tmux_send Enter
tmux_wait_for "CHARACTER ENTRY" || fail "no name prompt"
tmux_type "A"
tmux_send 'C-\'
tmux_type "B"
tmux_wait_for "Datafile to write:  A∟B" || fail "Ctrl-\ is not passed to the entry field"
tmux_send Escape
mg_in_menu "Ctrl-\ in the name"
tmux_send End Enter
expect_end 0 "after Ctrl-\ in an entry field" "NUMBER OF MODES"

# --- A vt100's function keys ---------------------------------------------------
export PC_LPT1="$work/lpt1.txt"
start -- env TERM=vt100 "$PLUGEDIT"
pe_to_main
while IFS='|' read -r name bytes shows; do
  tmux_type "$(printf '%b' "$bytes")"
  tmux_wait_for "$shows" || { fail "vt100 $name: no \"$shows\""; continue; }
  tmux_send Escape
  tmux_wait_gone "$shows" || fail "vt100 $name: the window stayed"
done <<'CASES'
F5|\033Ot|Entry Keys
F6|\033Ou|Reference is FIXED at 5 kHz
F9|\033Ow|Zero Memory Bits?
F10|\033Ox|Quit Program?
CASES
tmux_type $'\033Ol'
wait_size_nonzero() { local n=100; while [ ! -s "$1" ] && [ "$n" -gt 0 ]; do sleep 0.05; n=$((n - 1)); done; [ -s "$1" ]; }
wait_size_nonzero "$PC_LPT1" || fail "vt100 F8: plugedit printed nothing"
tmux_type $'\033Ox'
tmux_wait_for "Quit Program?" || fail "vt100 F10: no quit question"
tmux_send Enter
# (A vt100 has no alternate screen: the last screen stays, as it may.)
expect_end 0 "plugedit on a vt100"

rm -f "$PC_LPT1"
start -- env TERM=vt100 "$MODGEN"
mg_to_main_menu
tmux_type $'\033Ol'
wait_size_nonzero "$PC_LPT1" || fail "vt100 F8: modgen printed no quick listing"
grep -qF "Mode  1: RX Freq:" "$PC_LPT1" || fail "vt100 F8: not the quick listing"
tmux_send End Enter
expect_end 0 "modgen on a vt100"

e2e_finish "key checks passed"
