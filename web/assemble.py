#!/usr/bin/env python3
"""Puts the module's script and its WebAssembly into the page: one
self-contained HTML file.

    assemble.py PAGE.html MODULE.js MODULE.wasm OUT.html

The WebAssembly goes in gzip-compressed and as base64 (the page unpacks it
with the browser's DecompressionStream): less than half of emscripten's
plain base64 of it. The same inputs give the same page, byte for byte.
"""
import base64
import gzip
import os
import re
import sys


def script_text(path):
    text = open(path, encoding="utf-8").read()
    # Nothing in the script may end the script element it sits in.
    return text.replace("</script", "<\\/script").replace("<!--", "<\\!--")


def packed_wasm(path):
    with open(path, "rb") as f:
        wasm = f.read()
    if wasm[:4] != b"\0asm":
        sys.exit(f"assemble: {path} is not WebAssembly")
    # No time and no name in the gzip header, so that the page is reproducible.
    return base64.b64encode(gzip.compress(wasm, compresslevel=9, mtime=0)).decode("ascii")


page, module, wasm, out = sys.argv[1:5]
html = open(page, encoding="utf-8").read()
# The programmer panel's script sits beside the page.
parts = {"/*MODULE*/": script_text(module), "/*BURN*/": script_text(os.path.join(os.path.dirname(page), "burn.js")),
         "/*WASM*/": packed_wasm(wasm)}
for marker in parts:
    if html.count(marker) != 1:
        sys.exit("assemble: the page needs exactly one " + marker)
# In one pass: a marker inside what goes in stays as it is.
html = re.sub("|".join(re.escape(m) for m in parts), lambda m: parts[m.group(0)], html)
with open(out + ".tmp", "w", encoding="utf-8") as f:
    f.write(html)
os.replace(out + ".tmp", out)
