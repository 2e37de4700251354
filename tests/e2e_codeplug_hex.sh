#!/bin/bash
# Every Intel HEX file codeplug writes reads to the same bytes in the tools
# users have (srec_cat, objcopy, python3-intelhex), and HEX files those tools
# write read back to the same modes.
set -u
. "${SOURCE_DIR:?}/tests/lib/e2e.sh"
. "$SOURCE_DIR/tests/codeplug/fixture.sh"
e2e_need "$CODEPLUG"
PY=/usr/bin/python3
missing=()
command -v srec_cat >/dev/null 2>&1 || missing+=("srec_cat (package srecord)")
command -v objcopy >/dev/null 2>&1 || missing+=("objcopy (package binutils)")
"$PY" -c 'import intelhex' 2>/dev/null || missing+=("python3-intelhex")
if [ ${#missing[@]} -gt 0 ]; then
  echo "SKIP: not installed: ${missing[*]} (tools/install-deps.sh installs them)"
  exit 77
fi
e2e_workdir codeplug_hex

cp_ok() { "$CODEPLUG" "$@" >out.txt 2>err.txt || { fail "codeplug $*: exit $?: $(cat err.txt)"; }; }
same() {  # name, file, file
  cmp -s "$2" "$3" || fail "$1: $2 and $3 differ"
}

codeplug_fixture modes.csv
cp_ok convert modes.csv modes.raw
cp_ok convert modes.raw modes.hex
cp_ok convert modes.raw modes.bin
cp_ok convert modes.raw modes.ihx --to image-hex
cp_ok convert modes.raw few.hex --modes 5 --truncate
head -c 80 modes.raw >few.raw
[ "$(stat -c %s modes.raw)" = 512 ] || fail "32 modes are 512 bytes of raw records"

# The records as each tool reads them: the raw file's bytes for hex, the
# 2048-byte image for image-hex.
for pair in modes.hex:modes.raw few.hex:few.raw modes.ihx:modes.bin; do
  hex=${pair%%:*} bin=${pair##*:}
  srec_cat "$hex" -Intel -o "$hex.srec.bin" -Binary 2>err.txt || fail "srec_cat $hex: $(cat err.txt)"
  same "srec_cat $hex" "$hex.srec.bin" "$bin"
  objcopy -I ihex -O binary "$hex" "$hex.objcopy.bin" 2>err.txt || fail "objcopy $hex: $(cat err.txt)"
  same "objcopy $hex" "$hex.objcopy.bin" "$bin"
  "$PY" - "$hex" "$hex.intelhex.bin" <<'PYEOF' || fail "intelhex $hex"
import sys
from intelhex import IntelHex
ih = IntelHex(sys.argv[1])
if ih.minaddr() != 0:
    sys.exit("starts at %04X" % ih.minaddr())
open(sys.argv[2], "wb").write(ih.tobinstr())
PYEOF
  same "intelhex $hex" "$hex.intelhex.bin" "$bin"
done
srec_cat modes.hex -Intel -crop 0 0x200 -o /dev/null -Intel 2>err.txt || fail "srec_cat finds fault with modes.hex: $(cat err.txt)"

# HEX files the tools write, read by codeplug: the same modes as the image.
srec_cat modes.bin -Binary -o srec.hex -Intel -Output_Block_Size 16 2>/dev/null || fail "srec_cat writes"
objcopy -I binary -O ihex modes.bin objcopy.hex || fail "objcopy writes"
"$PY" -c 'import sys
from intelhex import IntelHex
ih = IntelHex(); ih.loadbin(sys.argv[1]); ih.write_hex_file(sys.argv[2])' modes.bin intelhex.hex || fail "intelhex writes"
for h in srec.hex objcopy.hex intelhex.hex; do
  if "$CODEPLUG" diff "$h" modes.bin >out.txt 2>err.txt; then :; else
    fail "codeplug diff $h modes.bin: $(cat out.txt err.txt)"
  fi
  cp_ok convert "$h" "$h.bin"
  same "$h read by codeplug" "$h.bin" modes.bin
done

# HEX files other tools write or a transfer leaves, as srec_cat and intelhex
# read them: a length-0 data record mid-file (read on), blank lines, a
# record repeated with the same bytes (srec_cat warns; intelhex refuses any
# overlap), overlapping records with other bytes (all refuse), no end record
# (the peers read on; codeplug refuses unless --partial).
rec() {  # address, data in hex digits: one data record
  "$PY" -c 'import sys
a = int(sys.argv[1], 16); d = bytes.fromhex(sys.argv[2])
b = bytes([len(d), a >> 8, a & 255, 0]) + d
sys.stdout.write(":%s%02X\r\n" % (b.hex().upper(), -sum(b) & 255))' "$@"
}
r0=00112233445566778899AABBCCDDEEFF r1=FFEEDDCCBBAA99887766554433221100
eof=':00000001FF\r\n'
{ rec 0 "$r0"; rec 10 ""; rec 10 "$r1"; printf "$eof"; } >empty.hex
{ rec 0 "$r0"; printf '\r\n\n'; rec 10 "$r1"; printf '\n'; printf "$eof"; } >blank.hex
{ rec 0 "$r0"; rec 0 "$r0"; rec 10 "$r1"; printf "$eof"; } >same.hex
{ rec 0 "$r0"; rec 8 0102030405060708; printf "$eof"; } >overlap.hex
{ rec 0 "$r0"; rec 10 "$r1"; } >noeof.hex
# name, codeplug's status, what its message says, srec_cat's and intelhex's status
for c in "empty|0|line 2: a data record of length 0, passed over|0|0" \
         "blank|0|blank lines between the records|0|0" \
         "same|0|line 2: repeats bytes of line 1|0|1" \
         "overlap|1|line 2: overlaps line 1 at 0008h with other bytes (88h there, 01h here)|1|1" \
         "noeof|1|no end-of-file record (:00000001FF) after line 2|0|0"; do
  IFS='|' read -r name want says srec ih <<<"$c"
  "$CODEPLUG" convert "$name.hex" "$name.raw" >out.txt 2>err.txt
  [ $? = "$want" ] || fail "codeplug $name.hex: not status $want: $(cat err.txt)"
  grep -qF "$says" err.txt || fail "codeplug $name.hex does not say '$says': $(cat err.txt)"
  srec_cat "$name.hex" -Intel -o "$name.srec.bin" -Binary 2>/dev/null
  [ $? = "$srec" ] || fail "srec_cat $name.hex: not status $srec"
  "$PY" -c 'import sys
from intelhex import IntelHex
open(sys.argv[2], "wb").write(IntelHex(sys.argv[1]).tobinstr())' "$name.hex" "$name.ih.bin" 2>/dev/null
  [ $? = "$ih" ] || fail "intelhex $name.hex: not status $ih"
  [ "$want" = 0 ] || continue
  same "srec_cat and codeplug on $name.hex" "$name.srec.bin" "$name.raw"
  [ "$ih" = 0 ] && same "intelhex and codeplug on $name.hex" "$name.ih.bin" "$name.raw"
done
[ -e overlap.raw ] && fail "a refused HEX file was written"
"$CODEPLUG" convert noeof.hex noeof.raw --partial 2>err.txt || fail "--partial: $(cat err.txt)"
grep -q "no end-of-file record: read as far as line 2 (--partial)" err.txt || fail "--partial says nothing: $(cat err.txt)"
same "srec_cat and codeplug --partial on noeof.hex" noeof.srec.bin noeof.raw
same "intelhex and codeplug --partial on noeof.hex" noeof.ih.bin noeof.raw

e2e_finish "srec_cat, objcopy and intelhex read codeplug's HEX files, and codeplug theirs"
