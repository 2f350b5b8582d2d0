#!/usr/bin/env python3
"""gen_definition.py SIZE_MB OUT [--no-directive] [--kind entries|mixed|remarks]

A definition file of about SIZE_MB megabytes.

With CR LF ends, and no entry for drive C, so that a scan on drive C takes no
item; the only "DispMode" directive is the last line, so the display-mode
pass reads the whole file. With --no-directive there is none: the menu is
drive C's, and its pass looks at every line to the end.

The kind says what the lines are:
  entries  (the default) entry lines for drives D to Z, one line in ten a remark;
  mixed    remarks, one line in ten an entry line for drives D to Z;
  remarks  remark lines only.
"""
import argparse

parser = argparse.ArgumentParser()
parser.add_argument("size_mb", type=float)
parser.add_argument("out")
parser.add_argument("--no-directive", action="store_true")
parser.add_argument("--kind", choices=("entries", "mixed", "remarks"), default="entries")
args = parser.parse_args()


def entry(i):
    drive = chr(ord("D") + i % 23)
    mode = "R" if i % 7 == 0 else ""
    return f"{drive}:\\WORK\\PROJECT{i:04d}\\NOTES{i % 97:02d}.TXT {mode};note {i}\r\n"


def remark(i):
    drive = chr(ord("D") + i % 23)
    return f"; remark {i}: the entries below are for drive {drive}\r\n"


def is_entry(i):
    if args.kind == "entries":
        return i % 10 != 9
    if args.kind == "mixed":
        return i % 10 == 9
    return False


size = int(args.size_mb * 1000 * 1000)
block = "".join(entry(i) if is_entry(i) else remark(i) for i in range(1000)).encode("ascii")
with open(args.out, "wb") as out:
    written = 0
    while written + len(block) < size:
        out.write(block)
        written += len(block)
    if not args.no_directive:
        out.write(b"@DispMode Merge\r\n")
