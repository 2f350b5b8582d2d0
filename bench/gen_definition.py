#!/usr/bin/env python3
"""gen_definition.py SIZE_MB OUT [--no-directive]: a definition file of about SIZE_MB megabytes.

Entry lines for drives D to Z and remarks, with CR LF ends, so that a scan on
drive C takes no item; the only "DispMode" directive is the last line, so the
display-mode pass reads the whole file. With --no-directive there is none:
the menu is drive C's, and its pass looks at every line to the end.
"""
import sys

size = int(float(sys.argv[1]) * 1000 * 1000)
lines = []
for i in range(1000):
    drive = chr(ord("D") + i % 23)
    if i % 10 == 9:
        lines.append(f"; remark {i}: the entries below are for drive {drive}\r\n")
    else:
        mode = "R" if i % 7 == 0 else ""
        lines.append(f"{drive}:\\WORK\\PROJECT{i:04d}\\NOTES{i % 97:02d}.TXT {mode};note {i}\r\n")
block = "".join(lines).encode("ascii")
with open(sys.argv[2], "wb") as out:
    written = 0
    while written + len(block) < size:
        out.write(block)
        written += len(block)
    if "--no-directive" not in sys.argv[3:]:
        out.write(b"@DispMode Merge\r\n")
