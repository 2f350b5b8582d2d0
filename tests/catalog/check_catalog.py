#!/usr/bin/env python3
"""The catalog, checked: every message of kob and kob-host goes through it,
and po/ja.po translates all of it.

    check_catalog.py SOURCE_ROOT      check the tree
    check_catalog.py --self-test      check that the scan catches a message
                                      written without the catalog

Two checks:
  - A template is extracted afresh (xgettext over kob/ and kob-host/ with the
    keywords the code translates through, and the texts of texts/texts.txt
    that kob-host translates), merged with po/ja.po (msgmerge), and counted
    (msgfmt --check --statistics): any untranslated or fuzzy entry fails.
  - The sources are scanned for a message written without the catalog: a
    string literal with a word in it, given straight to a sink (standard
    error, standard output, tell(), fail(), an error assigned to *err,
    *why or *fault, an option's help), outside tr(), trf(), tr_utf8() and
    N_().
"""

import os
import re
import subprocess
import sys
import tempfile

# The folders whose programs a person runs, and what of them is no program's.
FOLDERS = ["kob", "kob-host"]
# The completion generator runs at build time only, for the developer.
NOT_PROGRAMS = {"kob/gen_completions.cpp"}

# The functions a message goes through the catalog by: (name, which argument
# is the msgid). The wrappers take a message format and translate it.
KEYWORDS = [("tr", 1), ("trf", 1), ("tr_utf8", 1), ("trf_utf8", 1), ("N_", 1),
            ("cannot", 2),   # kob/main.cpp: an exit code, then the format
            ("failure", 1),  # kob/definition_change.cpp: the format, then a path
            ("say", 1), ("sayf", 1)]  # kob-host/preview/preview_text.cpp: tr_utf8, trf
CATALOG_CALLS = {name for name, _ in KEYWORDS}

# kob-host's own texts in texts/texts.txt: each Term... text goes through the
# catalog (screen_text(), tr(), trf()) but these, which hold no words.
TEXTS = "texts/texts.txt"
TEXT_PREFIX = "Term"
TEXTS_WITHOUT_WORDS = {"TermHintGap", "TermFindPrompt", "TermScrollPosition"}
TEXT_LINE = re.compile(r'^(\w+)\s+("(?:[^"\\]|\\.)*")')

# Where a message is written: the sink, and what ends its reach (a
# statement, or one field of a table row).
SINKS = [
    (re.compile(r"\bfprintf\s*\(\s*stderr\b"), ";"),
    (re.compile(r"\b(?:printf|puts|tell|fail)\s*\("), ";"),
    (re.compile(r"\bfputs\s*\("), ";"),
    (re.compile(r"(?:\*\s*|\b)(?:err|why|error|fault)_?\s*(?:\+)?=(?!=)"), ";"),
    (re.compile(r"\.Help\s*="), ",}"),
]
# Literals that are no message: program names, and what holds no word once
# its conversions are taken out ("%s\n", ": ", "--").
NOT_MESSAGES = {"kob", "kob-host"}
CONVERSION = re.compile(r"%[-+ #0-9.]*(?:hh|h|ll|l|z|j|t)?[a-zA-Z%]")
WORD = re.compile(r"[A-Za-z]{2,}|[^\x00-\x7f]")
STRING = re.compile(r'"(?:[^"\\\n]|\\.)*"')
CATALOG_CALL = re.compile(r"\b(\w+)\s*\($")


def strip_comments(text):
    """The source with its comments blanked (strings kept), line breaks kept."""
    out, i, n = [], 0, len(text)
    while i < n:
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif text[i] in "\"'":
            m = re.compile(r"%s(?:[^%s\\\n]|\\.)*%s" % ((re.escape(text[i]),) * 3)).match(text, i)
            j = m.end() if m else i + 1
            out.append(text[i:j])
            i = j
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def is_message(literal):
    return literal[1:-1] not in NOT_MESSAGES and WORD.search(CONVERSION.sub("", literal[1:-1])) is not None


def reach(text, start, ends):
    """The end of a sink's reach from start: the first of ends outside
    brackets and strings, or where the brackets it stands in close."""
    depth, i = 0, start
    while i < len(text):
        m = STRING.match(text, i)
        if m:
            i = m.end()
            continue
        c = text[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                return i
            depth -= 1
        if depth == 0 and c in ends:
            return i
        i += 1
    return i


def uncatalogued(text):
    """The literals of text's sinks that are messages outside a catalog call,
    as (line, literal)."""
    text = strip_comments(text)
    found = set()
    for sink, ends in SINKS:
        for m in sink.finditer(text):
            end = reach(text, m.end(), ends)
            # The open calls at each point: a literal inside a catalog call is
            # the catalog's.
            calls, i = [], m.start()
            while i < end:
                s = STRING.match(text, i)
                if s:
                    if not any(c in CATALOG_CALLS for c in calls) and is_message(s.group()):
                        found.add((text.count("\n", 0, i) + 1, s.group()))
                    i = s.end()
                    continue
                if text[i] == "(":
                    call = CATALOG_CALL.search(text, max(0, i - 40), i + 1)
                    calls.append(call.group(1) if call else "")
                elif text[i] == ")" and calls:
                    calls.pop()
                i += 1
    return sorted(found)


def sources(root):
    for folder in FOLDERS:
        for dirpath, _, names in os.walk(os.path.join(root, folder)):
            for name in sorted(names):
                rel = os.path.relpath(os.path.join(dirpath, name), root)
                if re.search(r"\.(cpp|h)$", name) and not name.endswith("_test.cpp") and rel not in NOT_PROGRAMS:
                    yield rel


def texts_source(root):
    """kob-host's translated texts of texts.txt as C, for xgettext."""
    lines = []
    with open(os.path.join(root, TEXTS), encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            m = TEXT_LINE.match(line)
            if m and m.group(1).startswith(TEXT_PREFIX) and m.group(1) not in TEXTS_WITHOUT_WORDS:
                lines.append("#line %d\nN_(%s);\n" % (number, m.group(2)))
    return "".join(lines)


def run(command):
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0:
        print("FAIL: %s: %s" % (" ".join(command), done.stderr))
        sys.exit(1)
    return done.stderr


def check_translations(root, tmp):
    """The template's entries all translated in po/ja.po, none fuzzy."""
    texts = os.path.join(tmp, "texts.c")
    with open(texts, "w", encoding="utf-8") as f:
        f.write(texts_source(root))
    template, merged = os.path.join(tmp, "kob.pot"), os.path.join(tmp, "ja.po")
    keywords = ["--keyword=%s:%d" % k for k in KEYWORDS]
    files = [os.path.join(root, s) for s in sources(root)] + [texts]
    # The empty msgid of the header (tr("") in the catalog's own check) is
    # xgettext's to warn about, not a message.
    run(["xgettext", "--from-code=UTF-8", "--language=C++", "--no-wrap", "-k"] + keywords +
        ["-o", template] + files)
    run(["msgmerge", "--quiet", "--no-fuzzy-matching", "-o", merged, os.path.join(root, "po/ja.po"), template])
    stats = run(["msgfmt", "--check", "--statistics", "-o", os.devnull, merged])
    print(stats.strip())
    if re.search(r"untranslated|fuzzy", stats):
        untranslated = subprocess.run(["msgattrib", "--untranslated", "--no-obsolete", merged],
                                      capture_output=True, text=True).stdout
        print("FAIL: po/ja.po does not translate every message:\n" + untranslated)
        return False
    return True


def check_sources(root):
    failed = False
    for rel in sources(root):
        with open(os.path.join(root, rel), encoding="utf-8") as f:
            for line, literal in uncatalogued(f.read()):
                print("FAIL: %s:%d: %s is written without the catalog (tr, trf, N_)" % (rel, line, literal))
                failed = True
    return not failed


# The self-test's snippets: (source, how many messages it writes without
# the catalog).
SELF_TEST_CASES = [
    ('tell("kob", tr("cannot do it"));', 0),
    ('*err = trf("cannot read %s: %s", path.c_str(), strerror(errno));', 0),
    ('fprintf(stderr, "%s\\n", tr("Try it."));', 0),
    ('printf("%s\\n", shown_text(entry).c_str());', 0),
    ('*err = "--" + name + ": " + why;', 0),
    ('return cannot(kExitUsage, "cannot add %s: %s", a, b);', 0),
    ('{.Name = "print", .Value = nullptr, .Help = N_("print the paths"), .Set = set_print},', 0),
    ('// tell("kob", "a comment is no message");', 0),
    ('if (a == b) *err = x; // "a comment"', 0),
    ('tell("kob", "cannot do it");', 1),
    ('*why = "the name " + quoted_word(word) + " cannot be written";', 2),
    ('*err = "cannot read script " + path + ": " + strerror(errno);', 1),
    ('fprintf(stderr, "usage: x\\n");', 1),
    ('return fail(kExitUsage, std::string("cannot write: ") + strerror(errno));', 1),
    ('tell("kob-host", "warning: " + tr(warning));', 1),
    ('{.Name = "print", .Value = nullptr, .Help = "print the paths", .Set = set_print},', 1),
    ('fputs("ファイルがありません\\n", stderr);', 1),
    ('*err = tr("a") + " and then " + tr("b");', 1),
    ('error_ = "cannot write transcript " + path_;', 1),
    ('err += "; and more";', 1),
    ('if (err == "") return;', 0),
]


def self_test():
    failed = False
    for source, want in SELF_TEST_CASES:
        got = uncatalogued(source)
        if len(got) != want:
            print("FAIL: self-test: %d messages found, %d wanted, in %s: %s" % (len(got), want, source, got))
            failed = True
    with tempfile.TemporaryDirectory(prefix="kob_catalog_") as root:
        os.makedirs(os.path.join(root, "texts"))
        with open(os.path.join(root, TEXTS), "w", encoding="utf-8") as f:
            f.write('# a remark\nTermHintMove "↑↓ move"\nTermHintGap "  "\nBanner "KOB" "KOB"\n')
        if texts_source(root) != '#line 2\nN_("↑↓ move");\n':
            print("FAIL: self-test: the translated texts of texts.txt: %r" % texts_source(root))
            failed = True
    return not failed


def main():
    if sys.argv[1:] == ["--self-test"]:
        sys.exit(0 if self_test() else 1)
    root = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="kob_catalog_") as tmp:
        translated = check_translations(root, tmp)
    sys.exit(0 if check_sources(root) and translated else 1)


if __name__ == "__main__":
    main()
