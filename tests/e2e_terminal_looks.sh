#!/bin/bash
# How the screen looks on the terminal, in tmux: modgen MONO is drawn as a
# monochrome display (reverse, underline, bold; no colours) also on a colour
# terminal, in any case of the word, while LCD and no word keep colours.
set -u
. "${SOURCE_DIR:?}/tests/lib/tmux.sh"
. "$SOURCE_DIR/tests/lib/e2e.sh"
e2e_need "$MODGEN"
e2e_need_tmux
e2e_ncurses_leaks_ok
e2e_workdir looks

# The SGR attributes in the pane's escape sequences, one a line: "colour" for
# any foreground or background colour (39 and 49, the terminal's own
# colours, are none), else the number (1 bold, 4 underline, 7 reverse).
sgr_kinds() {
  tmux_capture_colours | grep -oE $'\033''\[[0-9;]*m' | tr -d $'\033''[m' | tr ';' '\n' |
    awk '/^(3[0-8]|4[0-8]|9[0-7]|10[0-7])$/ {print "colour"; next} /^[0-9]+$/ {print}' | sort -u
}

while IFS='|' read -r word colours; do
  start -- "$MODGEN" $word
  mg_to_main_menu || continue
  kinds=$(sgr_kinds)
  if [ "$colours" = yes ]; then
    grep -qx colour <<<"$kinds" || fail "${word:-no word}: no colours"
  else
    grep -qx colour <<<"$kinds" && fail "${word:-no word}: colours on a monochrome screen"
    grep -qx 7 <<<"$kinds" || fail "${word:-no word}: no reverse video (the highlight)"
  fi
  tmux_send End Enter
  expect_end 0 "${word:-no word}" "NUMBER OF MODES"
done <<'CASES'
MONO|no
mono|no
Mono|no
LCD|yes
|yes
CASES

e2e_finish "terminal look checks passed"
