#!/usr/bin/env python3
"""Puts the module's script into the page: one self-contained HTML file.

    assemble.py PAGE.html MODULE.js OUT.html
"""
import os
import sys

page, module, out = sys.argv[1:4]
html = open(page, encoding="utf-8").read()
js = open(module, encoding="utf-8").read()
# Nothing in the script may end the script element it sits in.
js = js.replace("</script", "<\\/script").replace("<!--", "<\\!--")
# The programmer panel's script sits beside the page.
burn = open(os.path.join(os.path.dirname(page), "burn.js"), encoding="utf-8").read()
burn = burn.replace("</script", "<\\/script").replace("<!--", "<\\!--")
for marker, text in (("/*MODULE*/", js), ("/*BURN*/", burn)):
    if html.count(marker) != 1:
        sys.exit("assemble: the page needs exactly one " + marker)
    html = html.replace(marker, text)
with open(out + ".tmp", "w", encoding="utf-8") as f:
    f.write(html)
os.replace(out + ".tmp", out)
