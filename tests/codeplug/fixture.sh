# A CHIRP CSV file of 32 modes for the codeplug peer tests: repeaters with
# both offsets, split and simplex modes, every tone mode the radio has, a
# 6.25 kHz channel, both sides of 162 MHz.
#   codeplug_fixture FILE
codeplug_fixture() {
  awk 'BEGIN {
    printf "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,Mode,TStep,Skip,Comment\r\n"
    split("67.0 71.9 77.0 82.5 88.5 94.8 100.0 107.2 114.8 123.0 131.8 141.3 151.4 162.2 173.8 186.2", t, " ")
    for (i = 1; i <= 32; i++) {
      khz = 146010 + 30 * i                       # 146.040 .. 146.970 MHz
      dup = ""; off = "0.000000"; tm = ""; r = "88.5"; c = "88.5"; step = "5.00"
      k = i % 8
      if (k == 1) { dup = "+"; off = "0.600000"; tm = "Tone"; r = t[(i % 16) + 1] }
      if (k == 2) { dup = "-"; off = "0.600000"; tm = "TSQL"; r = c = t[(i % 16) + 1] }
      if (k == 3) { dup = "split"; off = sprintf("%.6f", 150 + i / 8); tm = "Cross"; r = t[(i % 16) + 1]; c = t[((i + 5) % 16) + 1] }
      if (k == 4) { khz = 170000 + 25 * i }      # above 162 MHz, simplex
      if (k == 5) { khz = 146512.5 + 25 * i; step = "6.25" }   # 6.25 kHz raster only
      if (k == 6) { dup = "-"; off = "0.600000" }
      printf "%d,R%d,%.6f,%s,%s,%s,%s,%s,023,NN,FM,%s,,\r\n", i, i, khz / 1000, dup, off, tm, r, c, step
    }
  }' >"$1"
}
