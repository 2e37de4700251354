#!/usr/bin/env bash
# The codecs link no screen: a program that links only codecs (codeplug)
# holds no symbol of modgen's windows (ui::), plugedit's toolkit (toolkit::)
# or pc/'s screen, console, keyboard and printer, nor either program's own
# state (modgen's image, plugedit's table), which the screens hold.
#   tests/codec_symbols.sh BINARY
# Exit 1 and the symbols found when there are any; 0 otherwise.
set -euo pipefail
bin=${1:?usage: codec_symbols.sh BINARY}
command -v nm >/dev/null || { echo "SKIP: no nm"; exit 77; }
screen='(ui|toolkit)::|pc::(Screen|screen|Console|console|set_console|has_console|present|keep_after_exit|set_monochrome|wait_key|wait_key_pending|poll_key|peek_key|printer_[a-z_]+|PrinterJob|cp437_to_unicode|unicode_to_cp437|changed_spans|glyph|cell_style|size_notice|install_terminal|posix::TerminalConsole)\b|\b(initscr|newterm|wrefresh|doupdate)\b|modgen::(image|image_record|reset_image)\(|plugedit::(plug_data|reset_plug_data)\('
# Defined symbols only (text, data, weak): a declaration that is never
# called costs nothing.
found=$(nm -C --defined-only "$bin" | grep -E "$screen" || true)
if [ -n "$found" ]; then
  echo "$bin holds screen code or program state that only the programs' screens may link:"
  echo "$found" | awk '{ $1 = ""; print }' | sed 's/^ //' | sort -u | head -40
  exit 1
fi
echo "$bin: no screen symbol"
