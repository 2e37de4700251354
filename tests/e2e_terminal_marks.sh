#!/bin/bash
# The cell that plugedit marks as the entry position (the digit in a
# frequency field, the channel in the scan list, the file dialog's cursor)
# stands out from its neighbours and stays readable on every kind of
# terminal: 8 colours and monochrome show no bright background, 16 colours
# no text in it. modgen's
# menus mark their item by its colours (the entry fields by the terminal's
# cursor): the chosen item stands out on each terminal too.
set -u
. "${SOURCE_DIR:?}/tests/lib/tmux.sh"
. "$SOURCE_DIR/tests/lib/e2e.sh"
e2e_setup marks "$PLUGEDIT" "$MODGEN"
[ -x /usr/bin/python3 ] || { echo "python3 is not installed; skipping"; exit 77; }

# Row and column (from 1) where TEXT first shows, plus OFFSET columns.
find_cell() {
  tmux_capture | /usr/bin/python3 -c '
import sys
text, off = sys.argv[1], int(sys.argv[2])
for r, line in enumerate(sys.stdin.read().split("\n"), 1):
    if text in line:
        print(r, line.index(text) + 1 + off); break
' "$1" "$2"
}

# WHAT: the marked cell looks unlike its neighbour and its text can be read
# (no colour on itself; "default" on "default" is the terminal's own pair).
check_mark() {
  local what=$1 mark=$2 near=$3
  [ "$mark" != "$near" ] || fail "$what: the marked cell looks like its neighbour ($mark)"
  local fg bg
  fg=$(sed -n 's/^fg=\([^ ]*\).*/\1/p' <<<"$mark")
  bg=$(sed -n 's/.* bg=\([^ ]*\).*/\1/p' <<<"$mark")
  [ "$fg" != default ] && [ "${fg#3}" = "${bg#4}" ] && fail "$what: text in its background's colour ($mark)"
  [ "$fg" != default ] && [ "${fg#9}" = "${bg#10}" ] && fail "$what: text in its background's colour ($mark)"
  return 0
}

look_changed() { [ "$(tmux_cell_look "$r" "$c")" != "$before" ]; }

for term in xterm linux vt100 vt220 xterm-256color; do
  start --term "$term" -- env TERM="$term" "$PLUGEDIT"
  tmux_wait_for "Ver 2.1" || { fail "$term: no title"; continue; }
  tmux_send F1
  tmux_wait_for " 16    0.      0." || { fail "$term: no grid"; continue; }
  # The receive field of channel 1 after "14": the mark is on the third digit.
  tmux_type "14"
  tmux_wait_for "  1  14_" || { fail "$term: no frequency field"; continue; }
  read -r r c < <(find_cell "  1  14_" 7)
  check_mark "$term frequency field" "$(tmux_cell_look "$r" "$c")" "$(tmux_cell_look "$r" $((c - 1)))"
  # On to the scan list of channel 1: every channel unscanned, the mark on 1.
  tmux_type "6520146520"
  tmux_send Tab Tab Tab
  tmux_wait_for "│  1  2  3" || { fail "$term: no scan list"; continue; }
  read -r r c < <(find_cell "│  1  2  3" 3)
  check_mark "$term scan list" "$(tmux_cell_look "$r" "$c")" "$(tmux_cell_look "$r" $((c + 3)))"
  # Space scans channel 1: the mark stays on it, still readable.
  before=$(tmux_cell_look "$r" "$c")
  tmux_type " "
  wait_until 10 look_changed || fail "$term: Space: the scanned channel looks as before ($before)"
  check_mark "$term scanned channel" "$(tmux_cell_look "$r" "$c")" "$(tmux_cell_look "$r" $((c + 3)))"
  tmux_send Escape
  tmux_wait_for "F1 = Edit Channels" || fail "$term: Escape: no main screen"
  # The file dialog's cursor after the base name.
  tmux_send F4
  tmux_wait_for "PROM_" || { fail "$term: no file dialog"; continue; }
  read -r r c < <(find_cell "PROM_" 4)
  check_mark "$term file dialog cursor" "$(tmux_cell_look "$r" "$c")" "$(tmux_cell_look "$r" $((c - 1)))"
  tmux_send Escape
  tmux_wait_gone "PROM_" || fail "$term: Escape: the file dialog stayed"
  tmux_wait_for "F1 = Edit Channels" || fail "$term: no main screen after the dialog"
  pe_quit "$term"

  start --term "$term" -- env TERM="$term" "$MODGEN"
  mg_to_main_menu || continue
  read -r r c < <(find_cell "BAND:" 0)
  read -r r2 c2 < <(find_cell "RADIO TYPE:" 0)
  check_mark "$term modgen's chosen item" "$(tmux_cell_look "$r" "$c")" "$(tmux_cell_look "$r2" "$c2")"
  tmux_send End Enter
  expect_end 0 "$term modgen"  # linux and vt100 have no second screen to leave
done

e2e_finish "marked cells show on every terminal"
