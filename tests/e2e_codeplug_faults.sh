#!/bin/bash
# The faults a new user met in codeplug, tried as that user would, each the
# behaviour of a careful tool now; and cmp agrees with diff's status.
set -u
. "${SOURCE_DIR:?}/tests/lib/e2e.sh"
e2e_need "$CODEPLUG"
e2e_workdir codeplug_faults

ff() { head -c "$1" /dev/zero | tr '\0' '\377'; }
# plugedit's channel: receive and transmit 146.52 MHz, no tones.
channel='\377\377\377\377\377\337\377\337\137\200\200\341\043\143\114\045'
{ printf "$channel"; ff 496; printf '\0'; } >PLUG.2BI

# 1. Between containers the module's bytes stay.
"$CODEPLUG" convert PLUG.2BI PLUG.BIN 2>err.txt || fail "2bi to bin: $(cat err.txt)"
cmp -s <(head -c 512 PLUG.2BI) <(head -c 512 PLUG.BIN) || fail "PLUG.BIN is not the module of PLUG.2BI"
grep -q "modgen reads" err.txt || fail "no note of what modgen reads otherwise: $(cat err.txt)"

# 2. A 2048-byte image keeps its bytes from 200h; a raw cannot hold them.
{ printf "$channel"; ff 752; printf 'squelch codes...'; ff 1264; } >READ.BIN
"$CODEPLUG" convert READ.BIN COPY.BIN 2>err.txt || fail "bin to bin: $(cat err.txt)"
cmp -s READ.BIN COPY.BIN || fail "COPY.BIN differs from READ.BIN"
"$CODEPLUG" convert READ.BIN COPY.RAW 2>err.txt && fail "bytes from 0300h dropped without --truncate"
[ -e COPY.RAW ] && fail "a refused conversion wrote COPY.RAW"
grep -q "byte 0300h is not FFh" err.txt || fail "the refusal does not name 0300h: $(cat err.txt)"
"$CODEPLUG" convert READ.BIN COPY.RAW --truncate 2>/dev/null || fail "--truncate"
"$CODEPLUG" diff READ.BIN COPY.RAW >out.txt 2>&1
[ $? = 1 ] || fail "diff READ.BIN COPY.RAW: not status 1: $(cat out.txt)"
grep -q "bytes 0300-030F differ" out.txt || fail "diff does not say where: $(cat out.txt)"

# 3. Receive only (Duplex=off) never becomes a mode that transmits.
printf 'Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,Mode,TStep,Skip,Comment\r\n1,WX,162.550000,off,0.000000,,88.5,88.5,023,NN,FM,5.00,,\r\n' >WX.CSV
"$CODEPLUG" convert WX.CSV WX.BIN 2>err.txt && fail "a receive-only row was written to modgen's layout"
[ -e WX.BIN ] && fail "WX.BIN written"
grep -q "row 2: receive only" err.txt || fail "the row is not named: $(cat err.txt)"

# 4. A transmit-only plugedit channel is named, and diff sees it.
{ ff 8; printf '\137\377\377\357\057\157\117\057'; ff 496; printf '\0'; } >TX.2BI
"$CODEPLUG" convert TX.2BI TX.HEX 2>err.txt || fail "2bi to hex: $(cat err.txt)"
grep -q "mode 1: modgen reads" err.txt || fail "the transmit-only channel is not named: $(cat err.txt)"
"$CODEPLUG" convert TX.2BI TX.CSV 2>err.txt && fail "a transmit-only channel went to CSV"
grep -q "mode 1: transmit only" err.txt || fail "not named for CSV: $(cat err.txt)"
ff 16 >EMPTY.RAW
"$CODEPLUG" diff TX.2BI EMPTY.RAW >/dev/null 2>&1
[ $? = 1 ] || fail "diff calls a transmit-only channel and nothing equal"

# 5. A CSV with a byte of another code page, or a NUL, is a CSV (here small
# enough to pass for a raw file of records).
{ printf 'Location,Name,Frequency\r\n'
  for i in $(seq 1 20); do printf '%d,M\374nchen\0,146.52\r\n' "$i"; done; } >MUNICH
[ "$(stat -c %s MUNICH)" -le 512 ] || fail "the CSV is larger than a raw file"
"$CODEPLUG" show MUNICH >show.txt 2>err.txt || fail "show of the CSV: $(cat err.txt)"
head -1 show.txt | grep -q "MUNICH: csv" || fail "not read as CSV: $(head -3 show.txt)"
grep -q "422.7875" show.txt && fail "the CSV was read as a module"

# 6. Statuses and options: trouble is 2, an option a command does not take a
# usage error, "-" standard output.
"$CODEPLUG" diff PLUG.2BI MISSING.BIN >/dev/null 2>&1; [ $? = 2 ] || fail "diff of a missing file is not 2"
for args in "diff PLUG.2BI PLUG.BIN --modes 3" "show PLUG.2BI --modes 5" "formats --all"; do
  $CODEPLUG $args >/dev/null 2>&1; [ $? = 2 ] || fail "codeplug $args: not a usage error"
done
"$CODEPLUG" convert PLUG.2BI - --to hex >stdout.hex 2>/dev/null || fail "convert to -"
[ -e ./- ] && fail "a file named - was written"
grep -q '^:10000000FFFFFFFFFFDFFFDF5F8080E123634C25' stdout.hex || fail "standard output: $(head -1 stdout.hex)"
# A binary module is not written to a terminal (HEX text is).
if command -v script >/dev/null 2>&1; then
  script -qec "'$CODEPLUG' convert PLUG.2BI - --to image" /dev/null >tty.txt 2>&1 </dev/null
  [ $? = 1 ] || fail "an image went to a terminal: $(head -c 200 tty.txt | cat -v)"
  grep -q "^codeplug: -: standard output is a terminal, and image is binary: nothing written" tty.txt ||
    fail "no word on the terminal: $(cat -v tty.txt)"
  script -qec "'$CODEPLUG' convert PLUG.2BI - --to hex" /dev/null >tty.txt 2>&1 </dev/null ||
    fail "HEX to a terminal: $(cat -v tty.txt)"
else
  echo "script (bsdutils) is not installed: the terminal case is skipped"
fi

# 7. plugedit's time-out code 0 is shown as plugedit shows it.
{ printf '\377\377\377\377\377\337\377\337\377\200\200\341\043\143\114\045'; ff 496; printf '\0'; } >TOT0.2BI
"$CODEPLUG" show TOT0.2BI >show.txt || fail "show TOT0.2BI"
grep -q "Fixed (1 min)" show.txt && fail "plugedit's code 0 shown as modgen's: $(cat show.txt)"
grep -qE '^ +1  146\.5200  146\.5200  off +off +- ' show.txt || fail "not plugedit's '-': $(cat show.txt)"

# cmp and diff agree on modules of every container.
"$CODEPLUG" convert PLUG.2BI PLUG.RAW 2>/dev/null || fail "2bi to raw"
"$CODEPLUG" convert READ.BIN READ.IHX --to image-hex 2>/dev/null || fail "bin to image-hex"
"$CODEPLUG" convert READ.IHX BACK.BIN 2>/dev/null || fail "image-hex to bin"
for pair in "PLUG.BIN COPY.BIN" "READ.BIN COPY.BIN" "READ.BIN BACK.BIN" "PLUG.BIN READ.BIN"; do
  set -- $pair
  cmp -s "$1" "$2"; want=$?
  "$CODEPLUG" diff -q "$1" "$2"; got=$?
  [ "$got" = "$want" ] || fail "diff $1 $2: status $got, cmp says $want"
done

# 8. Pipes and devices: process substitution and /dev/stdin are inputs,
# /dev/null, /dev/stdout and a FIFO outputs; a save to a file still replaces
# it whole.
"$CODEPLUG" convert PLUG.2BI PLUG.HEX 2>/dev/null || fail "2bi to hex"
"$CODEPLUG" show <(cat PLUG.2BI) >show.txt 2>err.txt || fail "show <(cat PLUG.2BI): $(cat err.txt)"
grep -q "^/dev/fd/[0-9]*: 2bi, plugedit layout" show.txt || fail "show of a pipe: $(cat show.txt)"
"$CODEPLUG" diff -q <(cat PLUG.2BI) <(cat PLUG.BIN) || fail "diff of two pipes: status $?"
"$CODEPLUG" diff -q <(cat PLUG.HEX) <(cat READ.BIN); [ $? = 1 ] || fail "diff of two pipes that differ"
"$CODEPLUG" show /dev/stdin <PLUG.2BI >/dev/null 2>err.txt || fail "show /dev/stdin: $(cat err.txt)"
cat PLUG.2BI | "$CODEPLUG" show /dev/stdin >/dev/null 2>err.txt || fail "show /dev/stdin from a pipe: $(cat err.txt)"
"$CODEPLUG" convert PLUG.2BI /dev/null --to hex 2>err.txt || fail "convert to /dev/null: $(cat err.txt)"
"$CODEPLUG" convert PLUG.2BI /dev/stdout --to raw 2>err.txt | cmp -s - <(head -c 16 PLUG.2BI) ||
  fail "convert to /dev/stdout: $(cat err.txt)"
mkfifo out.fifo
cat out.fifo >fifo.hex &
"$CODEPLUG" convert PLUG.2BI out.fifo --to hex 2>err.txt || fail "convert to a FIFO: $(cat err.txt)"
wait $!
cmp -s fifo.hex PLUG.HEX || fail "the FIFO did not carry the HEX file"
[ -p out.fifo ] || fail "the FIFO was replaced"

e2e_finish "codeplug keeps the user's bytes"
