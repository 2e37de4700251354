#!/usr/bin/env bash
# Builds the page: the codecs of codeplug, modgen and plugedit and the
# binding compiled by em++ into one self-contained build/web/syntorx.html.
#   web/build.sh OUT_DIR [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/web}
jobs=${2:-4}
# Emscripten's tools need Debian's node modules (acorn) when node is another.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
command -v em++ >/dev/null || { echo "web: em++ not found (apt-get install emscripten)" >&2; exit 1; }
mkdir -p "$out/obj" "$out/generated"
sed "s/@PROJECT_VERSION@/$(sed -n 's/^project(.* VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)/" \
  version.h.in >"$out/generated/project_version.h.new"
cmp -s "$out/generated/project_version.h.new" "$out/generated/project_version.h" ||
  mv "$out/generated/project_version.h.new" "$out/generated/project_version.h"
# The codecs only (the sources of modgen_codec and plugedit_codec): no
# screen, terminal, file or device code.
SOURCES=(web/binding.cpp
  codeplug/core.cpp codeplug/plug.cpp codeplug/formats.cpp codeplug/csv.cpp codeplug/tones.cpp
  modgen/freq.cpp modgen/tone.cpp modgen/image.cpp modgen/entry_rules.cpp modgen/datafile.cpp modgen/listing.cpp
  plugedit/channels.cpp plugedit/codec.cpp plugedit/rowformat.cpp)
CXXFLAGS=(-std=c++20 -Oz -flto -Wall -Wextra -Werror -I. -I"$out/generated" -include web/compat/from_chars.h)
objs=()
for s in "${SOURCES[@]}"; do objs+=("$out/obj/$(echo "$s" | tr / _).o"); done
printf '%s\n' "${SOURCES[@]}" | xargs -P "$jobs" -I{} sh -c \
  'f=$1; shift; em++ "$@" -c "$f" -o "$0/obj/$(echo "$f" | tr / _).o"' "$out" {} "${CXXFLAGS[@]}"
EXPORTS=_malloc,_free,_web_new,_web_state,_web_open,_web_edit,_web_set_modes,_web_undo,_web_redo,_web_save,_web_out,_web_out_len,_web_compare,_web_listing,_web_copy_csv,_web_paste_csv,_web_tables
em++ -Oz -flto "${objs[@]}" -o "$out/syntorx_module.js" -sMODULARIZE -sEXPORT_NAME=SyntorxModule \
  -sENVIRONMENT=web -sSINGLE_FILE -sALLOW_MEMORY_GROWTH -sFILESYSTEM=0 \
  -sEXPORTED_FUNCTIONS="$EXPORTS" -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString,stringToUTF8,lengthBytesUTF8 \
  -sINCOMING_MODULE_JS_API=print,printErr
python3 web/assemble.py web/page.html "$out/syntorx_module.js" "$out/syntorx.html"
echo "web: $out/syntorx.html ($(stat -c %s "$out/syntorx.html") bytes)"
