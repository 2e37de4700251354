#!/bin/bash
# modgen in a real terminal (tmux, 80 x 25): saving and loading raw and Intel
# HEX files with their messages, full and quick listings to a file and to a
# print command, the printer trouble windows, and the options screen.
set -u
. "${SOURCE_DIR:?}/tests/lib/tmux.sh"
. "$SOURCE_DIR/tests/lib/e2e.sh"
BIN=$MODGEN
e2e_setup files "$BIN"

_file_of() { [ -f "$1" ] && [ "$(stat -c %s "$1")" -ge "$2" ]; }
wait_file() { wait_until 20 _file_of "$1" "$2"; }  # name min_size

default_record() { printf '\377\377\377\377\377\377\377\377\137\200\140\151\042\015\135\172'; }

# --- Files, listings and options in one session ----------------------------------
PC_LPT1="$work/lpt1.prn" PC_LPT2="|cat >'$work/lpt2.prn'" PC_LPT3="$work/missing/lpt3.prn" \
  PC_COM1=ttyUSB0 start -- "$BIN"
mg_to_main_menu

# Raw and HEX files of the 16 start modes.
mg_save raw modes.bin
mg_in_menu "raw save"
for i in $(seq 16); do default_record; done >want.bin
wait_file modes.bin 256 && cmp -s modes.bin want.bin || fail "raw save: not 16 default records"
mg_save hex modes.hex
mg_in_menu "hex save"
wait_file modes.hex 733 || fail "hex save: no file"
[ "$(wc -l <modes.hex)" = 17 ] || fail "hex save: not 17 lines"
[ "$(tail -c 13 modes.hex | od -An -c | tr -s ' ')" = " : 0 0 0 0 0 0 0 1 F F \r \n" ] ||
  fail "hex save: the end record"
if command -v objcopy >/dev/null; then
  objcopy -I ihex -O binary modes.hex objcopy.bin 2>objcopy.err || fail "objcopy: $(cat objcopy.err)"
  cmp -s objcopy.bin modes.bin || fail "objcopy does not read the HEX file as the raw file"
fi

# Saving where it cannot be done leaves nothing behind.
mg_save raw nofolder/x.bin
mg_expect_box "Error opening datafile for writing." "Press any key to continue." "missing folder"
mg_save hex /dev/full
mg_expect_box "Error opening datafile for writing." "Press any key to continue." "/dev/full"
[ "$(ls)" = "$(printf 'modes.bin\nmodes.hex\nobjcopy.bin\nobjcopy.err\nwant.bin')" ] ||
  fail "failed saves left files: $(ls | tr '\n' ' ')"

# Reading: a 100-byte raw file gives 7 modes; the count is redrawn.
head -c 100 /dev/urandom >seven.bin
mg_load seven.bin
mg_in_menu "raw load"
tmux_wait_for "NUMBER OF MODES:      7 " || fail "raw load: the count is not 7"
: >empty.bin
mg_load empty.bin
mg_expect_box "Datafile is empty." "Press any key to continue." "empty file"
tmux_wait_for "NUMBER OF MODES:      7 " || fail "empty file: the count changed"
printf ':10000000%032dE0\r\n:00000001FF\r\n' 0 >bad.hex  # the sum wants F0
mg_load bad.hex
mg_expect_box "Checksum error in intel Hex file." "Press a key to continue" "bad checksum"
mg_load missing.hex
mg_expect_box "Error opening datafile for reading." "Press any key to continue." "missing file"

# The full listing of 7 modes, then F8's quick listing, on LPT1 (a file).
mg_item $MG_PRINT
wait_file lpt1.prn 1 || fail "print: nothing on LPT1"
tmux_wait_gone "PRINT STATUS" || fail "print: the status window stayed"
tmux_send F8
_quick_listing() { grep -q $'^Mode  7: RX Freq: ........\r$' lpt1.prn; }
wait_until 20 _quick_listing || fail "F8: no quick listing"
head -1 lpt1.prn | grep -q "^SYNTOR/X MODULE DATA CREATED: ... ... .. ..:..:.. ....$" ||
  fail "print: heading $(head -1 lpt1.prn)"
[ "$(grep -cE $'^\f?Mode [1-7]\r$' lpt1.prn)" = 7 ] || fail "print: not 7 modes"  # a form feed starts the line of mode 5
[ "$(tr -cd '\f' <lpt1.prn | wc -c)" = 3 ] || fail "print: not 3 form feeds (modes 4, 7, quick listing)"

# Options: the start values, LPT2 (a command), the chip type.
mg_item $MG_OPTIONS
tmux_wait_for "EPROM PROGRAMMER TYPE" || fail "no options screen"
texts=("EPROM PROGRAMMER TYPE  intel IUP201A" "PROGRAMMER COM PORT  COM1: /dev/ttyUSB0"
  "EPROM CHIP TYPE  2716" "PRINTER PORT  LPT1:")
expect_shown options "${texts[@]}"
tmux_send Down Down Enter
tmux_wait_for "EPROM CHIP TYPE  2816" || fail "options: chip type did not toggle"
tmux_send Down Enter
tmux_wait_for " LPT3: " || fail "options: no printer port choice"
tmux_send Down Enter
tmux_wait_for "PRINTER PORT  LPT2:" || fail "options: LPT2 not chosen"
tmux_send Escape
tmux_wait_gone "EPROM PROGRAMMER TYPE" || fail "options: Escape did not leave"
mg_item $MG_PRINT
# The same listing as on LPT1 (the file holds the quick listing after it),
# once the command has written all it was given.
_same_listing() {
  local size
  size=$(stat -c %s lpt2.prn 2>/dev/null) && [ "$size" -ge 100 ] &&
    cmp -s <(head -c "$size" lpt1.prn | sed '1d') <(sed '1d' lpt2.prn) &&
    [ "$(grep -cE $'^\f?Mode [1-7]\r$' lpt2.prn)" = 7 ]
}
wait_until 20 _same_listing || fail "print command: not the same listing as LPT1"

# LPT3 cannot be opened: the problem window comes back until Escape.
mg_item $MG_OPTIONS
tmux_wait_for "EPROM PROGRAMMER TYPE" || fail "no options screen"
tmux_send Down Down Down Enter
tmux_wait_for " LPT3: " || fail "options: no printer port choice"
tmux_send End Enter Escape
tmux_wait_gone "EPROM PROGRAMMER TYPE" || fail "options: Escape did not leave"
mg_item $MG_PRINT
tmux_wait_for "Printer has the following possible problems:" || fail "no problem window"
texts=("CODE=8" "OFFLINE:             Press the ONLINE button on the printer."
  "IO ERROR:            Check the printer cables or port selection"
  "Press any key to continue or <ESC> to abort.")
expect_shown "problem window" "${texts[@]}"
tmux_type x
sleep 0.3
tmux_wait_for "Printer has the following possible problems:" || fail "problem window did not come back"
tmux_send Escape
mg_expect_box "Printing cancelled." "Press a key to continue" "cancel"
[ -e missing ] && fail "the missing folder was made"

# CLEAR CURRENT DATA: straight back, the count kept.
mg_item $MG_OPTIONS
tmux_wait_for "EPROM PROGRAMMER TYPE" || fail "no options screen"
tmux_send End Enter
tmux_wait_gone "EPROM PROGRAMMER TYPE" || fail "CLEAR CURRENT DATA did not return"
tmux_wait_for "NUMBER OF MODES:      7 " || fail "CLEAR CURRENT DATA: the count changed"
mg_save raw cleared.bin
mg_in_menu "raw save after clear"
for i in $(seq 7); do default_record; done >want7.bin
wait_file cleared.bin 112 && cmp -s cleared.bin want7.bin || fail "CLEAR CURRENT DATA: not the default modes"

mg_item $MG_QUIT
expect_end 0 "QUIT"

# --- A write that fails midway (file size limit) leaves the old file ----------------
printf 'the old file\r\n' >old.hex
before=$(ls -A)
start -- sh -c 'trap "" XFSZ; ulimit -f 1; exec "$0"' "$BIN"
mg_to_main_menu
mg_save hex old.hex
mg_expect_box "Error writing datafile." "Press any key to continue." "write fails midway"
[ "$(cat old.hex)" = $'the old file\r' ] || fail "write fails midway: the old file changed"
[ "$(ls -A)" = "$before" ] || fail "write fails midway: files changed: $(ls -A | tr '\n' ' ')"
mg_item $MG_QUIT
expect_end 0 "QUIT after the failed write"

# --- A missing port: LPT2 chosen in the dialog carries on there ----------------------
rm -f lpt2.prn
PC_LPT1=none PC_LPT2="$work/lpt2.prn" start -- "$BIN"
mg_to_main_menu
tmux_send F8
tmux_wait_for "Printer port LPT1: does not exist." || fail "no missing-port dialog"
tmux_wait_for "Please select another port:" || fail "missing port: second line"
tmux_send Down Enter
wait_file lpt2.prn 449 || fail "missing port: LPT2 got no quick listing"
[ "$(grep -c $'^Mode ..: RX Freq: 144.0000\r$' lpt2.prn)" = 16 ] || fail "missing port: the quick listing"
mg_item $MG_QUIT
expect_end 0 "QUIT after the missing port"

e2e_finish "all modgen file, print and option checks passed"
