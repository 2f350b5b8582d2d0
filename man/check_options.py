#!/usr/bin/env python3
"""Checks that a translated man page lists the options of its English page.

    check_options.py ENGLISH_PAGE TRANSLATED_PAGE

Both must give the same options, in the same order, as the tags of their
.TP paragraphs (the options and script words a page describes), and name
the same options anywhere in their text (the synopsis, the editors' -R).
"""

import re
import sys

# An option as roff writes it: \- or \-\- and a name, not inside a word
# (kob\-host, Ctrl\-P).
OPTION = re.compile(r"(?<![A-Za-z0-9])((?:\\-){1,2}[A-Za-z0-9][A-Za-z0-9\\-]*)")


def options(text):
    text = re.sub(r"\\f[BIRP]", " ", text)
    return [m.replace("\\-", "-").rstrip("-") for m in OPTION.findall(text)]


def tagged(lines):
    """The options in each .TP paragraph's tag line, in order."""
    found = []
    for i, line in enumerate(lines[:-1]):
        if line.strip() == ".TP":
            found += options(lines[i + 1])
    return found


def main():
    english, translated = (open(path, encoding="utf-8").read() for path in sys.argv[1:3])
    failed = False
    en_tags, tr_tags = tagged(english.splitlines()), tagged(translated.splitlines())
    if en_tags != tr_tags:
        print("FAIL: the paragraphs' options differ:\n  %s: %s\n  %s: %s" % (sys.argv[1], en_tags, sys.argv[2], tr_tags))
        failed = True
    en_all, tr_all = set(options(english)), set(options(translated))
    if en_all != tr_all:
        print("FAIL: only in %s: %s; only in %s: %s" % (sys.argv[1], sorted(en_all - tr_all), sys.argv[2],
                                                      sorted(tr_all - en_all)))
        failed = True
    if not en_tags:
        print("FAIL: %s lists no options" % sys.argv[1])
        failed = True
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
