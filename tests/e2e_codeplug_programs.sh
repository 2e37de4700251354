#!/bin/bash
# codeplug's files against the real programs' saves, in a real terminal:
# modgen reads a table and saves it as raw and Intel HEX; plugedit saves a
# channel typed into its grid and a table it has loaded. codeplug's own
# output of the same table is byte for byte the same.
set -u
. "${SOURCE_DIR:?}/tests/lib/tmux.sh"
. "$SOURCE_DIR/tests/lib/e2e.sh"
. "$SOURCE_DIR/tests/codeplug/fixture.sh"
e2e_setup codeplug_programs "$MODGEN" "$PLUGEDIT" "$CODEPLUG"

cp_ok() { "$CODEPLUG" "$@" >out.txt 2>err.txt || fail "codeplug $*: exit $?: $(cat err.txt)"; }
same() {  # what, file, file
  cmp -s "$2" "$3" || fail "$1: $2 and $3 differ: $(cmp "$2" "$3" 2>&1 | head -1)"
}

# 32 modes for modgen; for plugedit the same without the 6.25 kHz channels:
# its encoder writes the 5 kHz reference only, so its save of those differs
# from what it loads.
codeplug_fixture all.csv
awk -F, 'NR == 1 || $12 != "6.25"' all.csv >table.csv
[ "$(wc -l <table.csv)" -gt 20 ] || fail "the table lost its rows"
cp_ok convert all.csv all.raw
cp_ok convert all.csv want.hex
cp_ok convert table.csv want.2bi
cp want.2bi WANT.2BI

# --- modgen: the table loaded, saved as raw and as HEX ----------------------
start -- "$MODGEN"
mg_to_main_menu
mg_load all.raw
mg_in_menu "loading the table"
mg_save hex MODGEN.HEX
mg_in_menu "saving HEX"
mg_save raw MODGEN.BIN
mg_in_menu "saving raw"
mg_item $MG_QUIT
expect_end 0 "modgen" "NUMBER OF MODES"
wait_size MODGEN.BIN 512 || fail "modgen's raw save: $(stat -c %s MODGEN.BIN 2>&1)"
same "modgen's HEX save" MODGEN.HEX want.hex
same "modgen's raw save" MODGEN.BIN all.raw
cp_ok convert MODGEN.HEX again.hex
same "codeplug hex -> hex" again.hex MODGEN.HEX
"$CODEPLUG" diff MODGEN.HEX all.csv >diff.txt 2>&1 || fail "modgen's HEX and the table differ: $(cat diff.txt)"

# --- plugedit: a typed channel, then the table loaded and saved -------------
# F3 or F4 with NAME over the dialog's base name.
pe_file() {
  tmux_send "$1"
  tmux_wait_for "$([ "$1" = F3 ] && echo "Load from File" || echo "Write to File")" || fail "$1: no dialog"
  for _ in 1 2 3 4 5 6 7 8; do tmux_send BSpace; done
  tmux_type "$2"
  tmux_send Enter
}
start -- "$PLUGEDIT"
pe_to_main
tmux_send F1
tmux_wait_for "2M Syntor X" || fail "F1: no grid"
tmux_type "146940"
tmux_type "146340"
tmux_wait_for "  1  146.94  146.34" || fail "typed channel: frequencies"
tmux_send Escape
tmux_wait_for "F1 = Edit Channels" || fail "typed channel: not back at the main screen"
pe_file F4 TYPED
wait_size TYPED.2BI 513 || fail "TYPED.2BI not saved"
pe_file F3 WANT
tmux_wait_for "2M Syntor X" || fail "F3: the load did not go on to the editor"
tmux_send Escape
tmux_wait_for "F1 = Edit Channels" || fail "after the load: not back at the main screen"
pe_file F4 RESAVED
wait_size RESAVED.2BI 513 || fail "RESAVED.2BI not saved"
pe_quit "plugedit"

same "plugedit's save of the table it loaded" RESAVED.2BI want.2bi
# The typed channel as a CHIRP row (the grid's time-out is code 0).
printf '%s\r\n%s\r\n' "$(head -1 all.csv | tr -d '\r')" \
  "1,Rptr,146.940000,-,0.600000,,88.5,88.5,023,NN,FM,5.00,,tot=0" >typed.csv
cp_ok convert typed.csv typed.2bi
same "the typed channel from CSV" typed.2bi TYPED.2BI

e2e_finish "modgen's and plugedit's own saves are codeplug's bytes"
