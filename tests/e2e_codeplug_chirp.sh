#!/bin/bash
# CHIRP's own CSV reader (chirp.drivers.generic_csv) reads the CSV codeplug
# writes to the same frequencies, duplex, offsets and tones; and a CSV file
# written by CHIRP's library converts to the right modes.
set -u
. "${SOURCE_DIR:?}/tests/lib/e2e.sh"
. "$SOURCE_DIR/tests/codeplug/fixture.sh"
e2e_need "$CODEPLUG"
# The Debian interpreter: the chirp package is installed for it, not for
# another python3 that may come first on PATH.
PY=/usr/bin/python3
if ! [ -x "$PY" ] || ! "$PY" -c 'import chirp.drivers.generic_csv' 2>/dev/null; then
  echo "SKIP: CHIRP's Python library is not installed (package chirp; tools/install-deps.sh installs it)"
  exit 77
fi
e2e_workdir codeplug_chirp
export PYTHONDONTWRITEBYTECODE=1

codeplug_fixture modes.csv
"$CODEPLUG" convert modes.csv modes.raw 2>err.txt || fail "csv to raw: $(cat err.txt)"
"$CODEPLUG" convert modes.raw out.csv 2>err.txt || fail "raw to csv: $(cat err.txt)"
grep -q "CHIRP has no column for the time-out; kept in Comment" err.txt || fail "no note on what went into Comment: $(cat err.txt)"

# CHIRP's loader opens its file with mode "rU", which Python 3.11 refuses:
# the shim drops the "U" (universal newlines are the default anyway).
cat >shim.py <<'PYEOF'
import builtins
_open = builtins.open
def _open_without_u(file, mode="r", *args, **kwargs):
    return _open(file, mode.replace("U", ""), *args, **kwargs)
builtins.open = _open_without_u
import logging
logging.disable(logging.CRITICAL)
from chirp.drivers import generic_csv
from chirp import chirp_common

def load(path):
    radio = generic_csv.CSVRadio(path)
    if radio.errors:
        raise SystemExit("CHIRP's reader reports: %s" % radio.errors)
    return [m for m in radio.get_memories() if not m.empty]

def values(m):
    tx = {"": m.freq, "+": m.freq + m.offset, "-": m.freq - m.offset,
          "split": m.offset, "off": 0}[m.duplex]
    tx_tone = m.rtone if m.tmode in ("Tone", "Cross") else m.ctone if m.tmode == "TSQL" else None
    rx_tone = m.ctone if m.tmode in ("TSQL", "Cross") else None
    return (m.number, m.freq, tx, tx_tone, rx_tone)
PYEOF

# The fixture as CHIRP reads it, and our CSV after a trip through modgen's
# records: the same memories.
"$PY" - modes.csv out.csv <<'PYEOF' || fail "CHIRP reads our CSV to other values"
import sys
sys.path.insert(0, ".")
from shim import load, values
want = [values(m) for m in load(sys.argv[1])]
got = load(sys.argv[2])
if len(got) != 32 or len(want) != 32:
    sys.exit("memories: %d and %d, not 32" % (len(want), len(got)))
bad = [(w, values(g)) for w, g in zip(want, got) if w != values(g)]
for w, g in bad:
    print("want", w, "\n got", g)
for g in got:
    if g.mode != "FM" or g.name != "MODE %d" % g.number:
        bad.append(g)
        print("mode/name", g.number, g.mode, g.name)
    if g.duplex not in ("", "+", "-", "split", "off"):
        bad.append(g)
sys.exit(1 if bad else 0)
PYEOF

# A file written by CHIRP's library: simplex, repeater, cross-tone, split and
# receive-only memories at locations out of order.
"$PY" - chirp.csv <<'PYEOF' || fail "CHIRP's library could not write its CSV"
import sys
sys.path.insert(0, ".")
from shim import generic_csv, chirp_common
radio = generic_csv.CSVRadio(None)
def mem(number, freq, duplex="", offset=0, tmode="", rtone=88.5, ctone=88.5):
    m = chirp_common.Memory()
    m.number, m.freq, m.duplex, m.offset = number, freq, duplex, offset
    m.tmode, m.rtone, m.ctone, m.name = tmode, rtone, ctone, "CH%d" % number
    radio.set_memory(m)
mem(20, 146520000)
mem(5, 146940000, "-", 600000, "Tone", 100.0)
mem(9, 147015000, "+", 600000, "TSQL", 88.5, 123.0)
mem(12, 155340000, "split", 150000000, "Cross", 67.0, 254.1)
mem(30, 162550000, "off")
mem(31, 146670000, "-", 600000, "TSQL-R", 88.5, 100.0)
radio.erase_memory(0)
radio.save(sys.argv[1])
PYEOF
# The receive-only memory is a mode modgen's layout cannot hold, and TSQL-R
# (reverse tone squelch) one the radio cannot do: refused, nothing written;
# with --skip-bad left out and named. Locations 1-32 are the modes.
if "$CODEPLUG" convert chirp.csv chirp.raw 2>convert.txt; then fail "a receive-only memory went into modgen's layout"; fi
[ -e chirp.raw ] && fail "a refused conversion wrote chirp.raw"
grep -q "row 7: Tone TSQL-R is reverse tone squelch" convert.txt || fail "TSQL-R is not refused: $(cat convert.txt)"
grep -q -- "--tsql-r-as-rx-tone reads them so" convert.txt || fail "no way out named: $(cat convert.txt)"
"$CODEPLUG" convert chirp.csv chirp.raw --skip-bad 2>convert.txt || fail "CHIRP's CSV to raw: $(cat convert.txt)"
grep -q "skipped row 7: Tone TSQL-R" convert.txt || fail "TSQL-R not named: $(cat convert.txt)"
grep -q "row 6 left out: receive only (Duplex off)" convert.txt || fail "not named: $(cat convert.txt)"
grep -q "a module holds no channel names, Comment text or Skip: the Name of rows 2-5 " convert.txt ||
  fail "the names are dropped without a word: $(cat convert.txt)"
"$CODEPLUG" convert chirp.csv chirp.raw --skip-bad --tsql-r-as-rx-tone 2>convert.txt || fail "$(cat convert.txt)"
grep -q "row 7: TSQL-R read as a receive tone alone (--tsql-r-as-rx-tone)" convert.txt || fail "$(cat convert.txt)"
"$CODEPLUG" show chirp.raw >show.txt 2>err.txt || fail "show: $(cat err.txt)"
expect_line() {  # mode, pattern
  grep -qE "^ +$1  $2" show.txt || fail "mode $1 is not \"$2\": $(grep -E "^ +$1 " show.txt)"
}
expect_line 5 "146\.9400  146\.3400  off     100\.0 "
expect_line 9 "147\.0150  147\.6150  123\.0   123\.0 "
expect_line 12 "155\.3400  150\.0000  254\.1   67\.0  "
expect_line 20 "146\.5200  146\.5200  off     off  "
expect_line 30 "unused"
expect_line 31 "146\.6700  146\.0700  100\.0   off  "
expect_line 1 "unused"
[ "$(grep -c '^ ' show.txt)" = 31 ] || fail "31 modes expected: $(cat show.txt)"

# A receive tone without a transmit tone goes back to CHIRP as Cross with
# CrossMode ->Tone. Debian's CHIRP (20221106) has no CrossMode column in its
# reader: it reads the tone mode and the tone, and the cell is checked as text.
"$CODEPLUG" convert chirp.raw back.csv 2>err.txt || fail "raw to csv: $(cat err.txt)"
grep -q '^31,MODE 31,146.670000,-,0.600000,Cross,88.5,100.0,023,NN,023,->Tone,FM,' back.csv ||
  fail "no ->Tone row: $(cat back.csv)"
"$PY" - back.csv <<'PYEOF' || fail "CHIRP does not read our receive-only tone: $(cat back.csv)"
import sys
sys.path.insert(0, ".")
from shim import load
ms = {m.number: m for m in load(sys.argv[1])}
m = ms[31]
if (m.tmode, m.ctone, m.duplex) != ("Cross", 100.0, "-"):
    sys.exit("%s %s %s" % (m.tmode, m.ctone, m.duplex))
want = {5: ("Tone", 100.0, None), 9: ("TSQL", None, 123.0), 12: ("Cross", 67.0, 254.1)}
for n, (tmode, rtone, ctone) in want.items():
    got = ms[n]
    if got.tmode != tmode or (rtone and got.rtone != rtone) or (ctone and got.ctone != ctone):
        sys.exit("memory %d: %s %s %s" % (n, got.tmode, got.rtone, got.ctone))
PYEOF
# In plugedit's file the receive-only memory stays receive-only.
"$CODEPLUG" convert chirp.csv chirp.2bi --tsql-r-as-rx-tone 2>err.txt || fail "CHIRP's CSV to 2bi: $(cat err.txt)"
"$CODEPLUG" convert chirp.2bi again.csv 2>err.txt || fail "2bi to csv: $(cat err.txt)"
grep -q '^30,MODE 30,162.550000,off,' again.csv || fail "receive-only lost in 2bi: $(cat again.csv)"
grep -q '^31,MODE 31,146.670000,-,0.600000,Cross,88.5,100.0,023,NN,023,->Tone,' again.csv ||
  fail "receive tone lost in 2bi: $(cat again.csv)"

# Free text: a Name or Comment a spreadsheet would run as a formula is
# written after an apostrophe (CHIRP keeps it as part of the text), while
# Duplex keeps CHIRP's + and -; the text's bytes pass through.
printf 'Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,Mode,TStep,Skip,Comment\r\n' >text.csv
printf '1,=1+1,146.940000,-,0.600000,,88.5,88.5,023,NN,FM,5.00,,-5 dB\r\n' >>text.csv
printf '2,M\303\266dling,147.000000,+,0.600000,,88.5,88.5,023,NN,FM,5.00,,@home\r\n' >>text.csv
"$CODEPLUG" convert text.csv text-out.csv 2>err.txt || fail "csv to csv: $(cat err.txt)"
grep -q "^1,'=1+1,146.940000,-,0.600000,.*,'-5 dB tot=" text-out.csv || fail "formula cells: $(cat text-out.csv)"
grep -q "^2,Mödling,147.000000,+,0.600000,.*,'@home tot=" text-out.csv || fail "the name: $(cat text-out.csv)"
"$CODEPLUG" convert text-out.csv again-text.csv 2>err.txt && cmp -s text-out.csv again-text.csv ||
  fail "our CSV does not read back as itself: $(diff text-out.csv again-text.csv)"
LC_ALL=C.UTF-8 "$PY" - text-out.csv <<'PYEOF' || fail "CHIRP does not read our free text: $(cat text-out.csv)"
import sys
sys.path.insert(0, ".")
from shim import load
ms = {m.number: m for m in load(sys.argv[1])}
got = [(n, ms[n].name, ms[n].duplex, ms[n].offset, ms[n].comment.split(" tot=")[0]) for n in (1, 2)]
want = [(1, "'=1+1", "-", 600000, "'-5 dB"), (2, "M\u00f6dling", "+", 600000, "'@home")]
if got != want:
    sys.exit("%s, not %s" % (got, want))
PYEOF

e2e_finish "CHIRP reads codeplug's CSV, and codeplug CHIRP's"
