#!/bin/bash
# How the screen looks on the terminal, in tmux: modgen MONO is drawn as a
# monochrome display (reverse, underline, bold; no colours) also on a colour
# terminal, in any case of the word, while LCD and no word keep colours; the
# frames are drawn with the terminal's own line-drawing set in a C locale on
# a VT220, with UTF-8 characters where the locale or the terminal is UTF-8.
set -u
. "${SOURCE_DIR:?}/tests/lib/tmux.sh"
. "$SOURCE_DIR/tests/lib/e2e.sh"
e2e_setup looks "$MODGEN"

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

# LANG, TERM, what the frames are drawn with (acs: the VT100 line-drawing
# set; utf8: the box-drawing characters in UTF-8).
box=$'\xe2\x94\x80'  # U+2500, the horizontal line
while read -r lang term want; do
  what="LANG=$lang TERM=$term"
  rm -f "$work/out"
  start -- env -u LC_ALL -u LC_CTYPE LANG="$lang" TERM="$term" "$MODGEN"
  tmux_wait_for "CREDITS" || { fail "$what: no title"; continue; }
  tmux_record "$work/out"
  tmux_type " "
  tmux_wait_for "DISCLAIMER" || { fail "$what: no disclaimer"; continue; }
  n=100
  while ! grep -qF "DISCLAIMER" "$work/out" 2>/dev/null && [ "$n" -gt 0 ]; do sleep 0.05; n=$((n - 1)); done
  if [ "$want" = acs ]; then
    # smacs: ESC ( 0 (vt220), or SO after ESC ) 0 (vt100)
    grep -qF -e $'\033(0' -e $'\016' "$work/out" || fail "$what: the line-drawing set is not used"
    grep -qF "$box" "$work/out" && fail "$what: UTF-8 bytes sent to a terminal that is not UTF-8"
  else
    grep -qF "$box" "$work/out" || fail "$what: no UTF-8 frame"
  fi
  tmux_type " "
  tmux_wait_for "NUMBER OF MODES" || { fail "$what: no main menu"; continue; }
  tmux_send End Enter
  expect_end 0 "$what"
done <<'CASES'
C vt220 acs
POSIX vt100 acs
C.UTF-8 vt220 utf8
C xterm-256color utf8
C.UTF-8 xterm-256color utf8
CASES

e2e_finish "terminal look checks passed"
