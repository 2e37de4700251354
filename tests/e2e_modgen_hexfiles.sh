#!/bin/bash
# modgen reading files from other tools, in a real terminal: Intel HEX with
# white space after the checksums, extra CRs and padded lines loads; a bad
# record names its line; every file message shows the system's reason on a
# line of its own; a file whose contents disagree with its name brings a
# question, the contents' format first.
set -u
. "${SOURCE_DIR:?}/tests/lib/tmux.sh"
. "$SOURCE_DIR/tests/lib/e2e.sh"
e2e_setup hexfiles "$MODGEN"

# One 16-byte data record at ADDRESS with bytes BYTE..., checksum included.
hexrec() {
  local addr=$1 sum s b
  shift
  sum=$((16 + (addr >> 8) + (addr & 255)))
  s=$(printf ':10%04X00' "$addr")
  for b in "$@"; do
    s+=$(printf '%02X' "$b")
    sum=$((sum + b))
  done
  printf '%s%02X' "$s" $(((256 - sum % 256) % 256))
}
mode_bytes() { local i; for i in $(seq 0 15); do echo $(($1 * 16 + i + 1)); done; }
# shellcheck disable=SC2046  # the bytes as arguments
rec() { hexrec $(($1 * 16)) $(mode_bytes "$1"); }
for m in 0 1 2; do for v in $(mode_bytes $m); do printf "\\$(printf %o "$v")"; done; done >want48.bin

# The box with TEXT shows DETAIL on the next row, at the same column.
expect_detail() {
  local text=$1 detail=$2 what=$3 row
  tmux_wait_for "$text" || { fail "$what: no \"$text\""; return 1; }
  row=$(tmux_capture | grep -nF -- "$text" | head -1 | cut -d: -f1)
  tmux_capture | sed -n "$((row + 1))p" | grep -qF -- "$detail" ||
    fail "$what: no \"$detail\" below \"$text\"; the pane shows:$(printf '\n%s' "$(tmux_capture)")"
  mg_expect_box "$text" "" "$what"
}

{
  printf '%s \t \r\n' "$(rec 0)"
  printf '%s\r\r\n' "$(rec 1)"
  printf '%s%2000s\n' "$(rec 2)" ""
  printf ':00000001FF  \r\n'
} >padded.hex
{
  printf '%s\r\n' "$(rec 0)" "$(rec 1)"
  printf '%s ;from the old tool\r\n' "$(rec 2)"
  printf ':00000001FF\r\n'
} >comment.hex
printf '%s\r\n\r\n' "$(rec 0)" >blank.hex

# Saves of more than 512 bytes fail: a limit on the file size.
start -- sh -c 'trap "" XFSZ; ulimit -f 1; exec "$0"' "$MODGEN"
mg_to_main_menu

mg_load padded.hex
mg_in_menu "padded HEX"
mg_save raw out.bin
mg_in_menu "raw save after the padded HEX"
wait_size out.bin 256 && cmp -s <(head -c 48 out.bin) want48.bin || fail "padded HEX: not loaded"

mg_load comment.hex
expect_detail "Checksum error in intel Hex file." "Line 3." "text after a checksum"
mg_load blank.hex
expect_detail "Bad header in intel Hex file." "Line 2." "a blank line"
mg_load none.hex
expect_detail "Error opening datafile for reading." "No such file or directory" "missing file"
mg_save hex big.hex
expect_detail "Error writing datafile." "File too large" "file-size limit"
mg_save raw nofolder/x.bin
expect_detail "Error opening datafile for writing." "No such file or directory" "missing folder"

# HEX text under a raw name: the question, HEX highlighted; Enter reads it so.
cp padded.hex my.plug.hex
mg_load my.plug.hex
tmux_wait_for "FILE FORMAT" || fail "HEX under a raw name: no question"
tmux_wait_for "The contents look like intel Hex text," || fail "HEX under a raw name: the text"
# Highlighted: yellow on blue, as every chooser's current item.
tmux_capture_colours | grep -qF $'\e[93m\e[44m READ AS intel HEX' ||
  fail "HEX under a raw name: the HEX choice is not highlighted"
rm -f out.bin
tmux_send Enter
mg_in_menu "HEX under a raw name"
mg_save raw out.bin
mg_in_menu "raw save after HEX under a raw name"
wait_size out.bin 256 && cmp -s <(head -c 48 out.bin) want48.bin || fail "HEX under a raw name: not read as HEX"
# Binary bytes under a HEX name: raw is the default; Escape reads nothing.
cp want48.bin modes.HEX
mg_load modes.HEX
tmux_wait_for "The contents look like raw binary data," || fail "binary under a HEX name: no question"
tmux_send Escape
mg_in_menu "binary under a HEX name, Escape"
tmux_wait_for "NUMBER OF MODES:      16" || fail "binary under a HEX name, Escape: something was read"
mg_load modes.HEX
tmux_wait_for "FILE FORMAT" || fail "binary under a HEX name: no question the second time"
tmux_send Enter
mg_in_menu "binary under a HEX name"
tmux_wait_for "NUMBER OF MODES:      3 " || fail "binary under a HEX name: not read as raw"
# Contents that agree with the name: no question.
mg_load padded.hex
mg_in_menu "HEX under a HEX name"

mg_item $MG_QUIT
expect_end 0 "modgen after the HEX files" "NUMBER OF MODES"
e2e_finish "all HEX file and reason checks passed"
