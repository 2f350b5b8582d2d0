#!/usr/bin/env python3
"""The size figures of README.md's DOS section and of doc/dos.md, against the
build: the DOS programs' files, and KOBHOST's memory as DOS holds it while
the program it runs is running.

A measured size is written "about N KB" (KB = 1,024 bytes), which holds
while the build is within one unit of N's last digit ("about 14 KB": 13 to
15 KB; "about 1.5 KB": 1.4 to 1.6 KB), so that a small change to the code
leaves the documents true while a stale figure fails; or "N,NNN bytes",
which must be exact. Limits are written plainly ("126 bytes", "32 KB") and
are not sizes of the build. Each figure in the measured forms must be one
of FIGURES, and each of FIGURES must be in its document, so that no size
goes unchecked.

The memory comes from DOSBox: BLOCKS.COM (memory_blocks.asm), run by
KOBHOST /R, writes the DOS memory blocks that KOBHOST owns.

    doc_sizes.py BUILD_DIR CASE   rules | files | memory
    doc_sizes.py --list           name every case, one a line
"""

import os
import re
import shutil
import struct
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, HERE)
import dos_e2e  # noqa: E402  DOSBox, headless
import dos_person  # noqa: E402  nasm

fail = dos_e2e.fail
SKIPPED = 77  # the test's SKIP_RETURN_CODE: a DOS file is not built

KB = 1024
PARAGRAPH = 16
# The measured forms of a size, as the documents write them.
FIGURE = r"(?:about )?\d+\.\d+ KB|about \d+ KB|\d{1,3}(?:,\d{3})+ bytes"

# The parts of the documents that give sizes: (file, first heading, the
# heading after the part, or None for the end).
DOCUMENTS = {
    "README.md": ("## KOB as a DOS program", "\n## "),
    "doc/dos.md": ("# KOB on DOS", None),
}

# Each size figure: its document, the words around it ({} is the figure, …
# any words within the table cell or sentence) and what it measures.
FIGURES = [
    ("README.md", "| `KOB.COM`…| {} |", "KOB.COM"),
    ("README.md", "| `KOBHOST.COM`…| {} |", "KOBHOST.COM"),
    ("README.md", "| `KOBFONT.FNT`…| {} |", "KOBFONT.FNT"),
    ("README.md", "| KOBHOST's memory under `/R`…| {} |", "in all"),
    ("doc/dos.md", "| `KOB.COM`…| {} |", "KOB.COM"),
    ("doc/dos.md", "| `KOBHOST.COM`…| {} |", "KOBHOST.COM"),
    ("doc/dos.md", "| `KOBFONT.FNT`…| {} |", "KOBFONT.FNT"),
    ("doc/dos.md", "KOBHOST keeps {} of its own segment", "resident"),
    ("doc/dos.md", "{} for the saved text screen", "screen block"),
    ("doc/dos.md", "{} for the names of a file list", "names block"),
    ("doc/dos.md", "In all, that is {}.", "in all"),
    ("doc/dos.md", "The script's tables ({})", "script tables"),
    ("doc/dos.md", "With `/S`, the whole image stays resident ({})", "with a script"),
]
FILES = ("KOB.COM", "KOBHOST.COM", "KOBFONT.FNT")


def document_text(name):
    """The part of a document that gives sizes, its blanks and line ends
    each made one blank."""
    with open(os.path.join(ROOT, name), encoding="utf-8") as f:
        text = f.read()
    first, after = DOCUMENTS[name]
    start = text.index(first)
    end = text.find(after, start + len(first)) if after else -1
    return " ".join(text[start:end if end >= 0 else len(text)].split())


def figure_pattern(words):
    parts = [re.escape(part).replace("…", r"[^|.]*?") for part in words.split("{}")]
    return re.compile(parts[0] + "(" + FIGURE + ")" + parts[1])


def holds(figure, size):
    """True when the document's figure says size."""
    if figure.endswith(" bytes"):
        return int(figure[:-len(" bytes")].replace(",", "")) == size
    number = figure.removeprefix("about ").removesuffix(" KB")
    unit = 10.0 ** -len(number.partition(".")[2])
    return abs(size / KB - float(number)) <= unit + 1e-9


def check_figures(measured):
    """Checks every figure of FIGURES whose measure is in measured."""
    wrong = []
    for document, words, measure in FIGURES:
        if measure not in measured:
            continue
        found = figure_pattern(words).search(document_text(document))
        if found is None:
            wrong.append("%s no longer says %r: put the figure back or change FIGURES" % (document, words))
        elif not holds(found.group(1), measured[measure]):
            wrong.append("%s says %r where %s is %s bytes (%.1f KB)" % (
                document, found.group(0), measure, format(measured[measure], ","), measured[measure] / KB))
    if wrong:
        fail("\n".join(wrong))


def check_all_checked():
    """Every figure in a measured form is one of FIGURES."""
    unchecked = []
    for document in DOCUMENTS:
        text = document_text(document)
        covered = [found.span(1) for words in (w for d, w, _ in FIGURES if d == document)
                   for found in figure_pattern(words).finditer(text)]
        for found in re.finditer(FIGURE, text):
            if found.span() not in covered:
                around = text[max(0, found.start() - 40):found.end() + 20]
                unchecked.append("%s: %r ...%s..." % (document, found.group(0), around))
    if unchecked:
        fail("size figures that no test checks (add them to FIGURES, or write a limit plainly):\n" +
             "\n".join(unchecked))


def files(build):
    """The files' sizes; then skipped when one is not built (the font needs
    pcf2bdf and the Shinonome font)."""
    check_all_checked()
    present = [name for name in FILES if os.path.exists(os.path.join(build, name))]
    check_figures({name: os.path.getsize(os.path.join(build, name)) for name in present})
    missing = [name for name in FILES if name not in present]
    if missing:
        print("skipped: not built: " + ", ".join(missing))
        sys.exit(SKIPPED)


def kobhost_blocks(data):
    """KOBHOST's own block, its environment's and the others, from
    BLOCKS.BIN, each block in bytes; the others in DOS's order."""
    words = struct.unpack("<%dH" % (len(data) // 2), data)
    psp, environment, blocks = words[0], words[1], list(zip(words[2::2], words[3::2]))
    own = [size * PARAGRAPH for header, size in blocks if header + 1 == psp]
    others = [size * PARAGRAPH for header, size in blocks if header + 1 not in (psp, environment)]
    if len(own) != 1:
        fail("KOBHOST's own block is not among its blocks %r" % blocks)
    return own[0], others


def memory(build):
    """KOBHOST's blocks under /R, as a person runs it (the font beside it),
    and under /R with a script."""
    if not os.path.exists(os.path.join(build, "KOBHOST.COM")):
        print("skipped: KOBHOST.COM is not built")
        sys.exit(SKIPPED)
    with tempfile.TemporaryDirectory(prefix="kob_dos_") as tmp:
        dos_person.assemble("memory_blocks.asm", os.path.join(tmp, "BLOCKS.COM"))
        font = os.path.join(build, "KOBFONT.FNT")
        if os.path.exists(font):
            shutil.copy(font, tmp)
        open(os.path.join(tmp, "EMPTY.TXT"), "wb").close()
        dos_e2e.run_dos(build, tmp, "KOBHOST /R BLOCKS.COM\r\nif exist BLOCKS.BIN ren BLOCKS.BIN PERSON.BIN\r\n"
                        "KOBHOST /S EMPTY.TXT /R BLOCKS.COM\r\nif exist BLOCKS.BIN ren BLOCKS.BIN SCRIPT.BIN\r\n")
        person, script = dos_e2e.read(tmp, "PERSON.BIN", "rb"), dos_e2e.read(tmp, "SCRIPT.BIN", "rb")
    if person is None or script is None:
        fail("BLOCKS.COM wrote no blocks under KOBHOST /R (and with /S: %s)" % (script is not None))
    resident, reserved = kobhost_blocks(person)
    whole, script_reserved = kobhost_blocks(script)
    if len(reserved) != 2 or script_reserved:
        fail("KOBHOST's other blocks: %r under /R, %r with a script; expected two and none" %
             (reserved, script_reserved))
    screen, names = reserved
    check_figures({"resident": resident, "screen block": screen, "names block": names,
                   "in all": resident + screen + names, "with a script": whole, "script tables": whole - resident})


# How a figure holds: (the document's words, the size, whether it holds).
RULES = [
    ("| `KOB.COM` | about 14 KB |", 13 * KB, True),
    ("| `KOB.COM` | about 14 KB |", 15 * KB, True),
    ("| `KOB.COM` | about 14 KB |", 13 * KB - 1, False),   # 11 KB when it was 13: stale
    ("| `KOB.COM` | about 14 KB |", 15 * KB + 1, False),
    ("| `KOB.COM` | about 1.5 KB |", 1536 + 102, True),
    ("| `KOB.COM` | about 1.5 KB |", 1536 + 103, False),
    ("| `KOB.COM` | 1.5 KB |", 1536, True),               # a decimal is a measured figure too
    ("| `KOB.COM` | 366,976 bytes |", 366976, True),
    ("| `KOB.COM` | 366,976 bytes |", 366977, False),
    ("| `KOB.COM` | 32 KB |", 32 * KB, None),             # a limit: no figure to check
    ("| `KOB.COM` (stays under 32 KB) | about 14 KB |", 14 * KB, True),
]


def rules(build):
    """The figures' forms and tolerances, on small rows of a table."""
    wrong = []
    for text, size, want in RULES:
        found = figure_pattern("| `KOB.COM`…| {} |").search(text)
        got = None if found is None else holds(found.group(1), size)
        if got != want:
            wrong.append("%r of %d bytes: %r, expected %r" % (text, size, got, want))
    if wrong:
        fail("\n".join(wrong))


CASES = {"rules": rules, "files": files, "memory": memory}


def main():
    if sys.argv[1] == "--list":
        print("\n".join(CASES))
        return
    CASES[sys.argv[2]](os.path.abspath(sys.argv[1]))
    print("ok")


if __name__ == "__main__":
    main()
