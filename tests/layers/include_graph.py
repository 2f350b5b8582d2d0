#!/usr/bin/env python3
"""The layer order, checked: every include of a non-test source must point
down the order the README's "Where things live" gives, never up or sideways.

    include_graph.py SOURCE_ROOT     check the tree; print each include at fault
    include_graph.py --self-test     check that the checker catches bad includes

A folder's sources may include their own folder, the folders its rule names
the generated texts (kob_texts.h, kob_text_characters.h,
kob_text_english.h) and the generated CP932 tables (kob_cp932_table.h). Tests
(*_test.cpp and the folders in TEST_FOLDERS) are not checked, but nothing
else may include them. A source in a folder with no rule is a fault too: a
new folder takes its place in the order here and in the README.
"""

import os
import re
import sys
import tempfile

# The platform seam: the one platform header the core and the hosts include.
SEAM = "platform/platform.h"

# The core's text library, top to bottom: the definition file's text
# functions (an entry line, date macros), which touch nothing but what they
# are given. Each folder may include the ones after it, the protocol and the
# seam. KOB's program and every host may use it.
LIBRARY = ["open", "deffile"]

# KOB's program, top to bottom: each folder may include the ones after it,
# the text library, the protocol and the seam. No host includes it.
PROGRAM = ["driver", "menu", "host", "base"]
CORE = PROGRAM + LIBRARY

# What a host may include of the core: the text library, the protocol and the
# seam.
HOST_BELOW = LIBRARY + ["protocol", SEAM]

# kob-host's rooms, top to bottom, the same way: the root holds main.cpp and
# the options.
KOB_HOST = ["kob-host", "kob-host/link", "kob-host/person", "kob-host/terminal",
            "kob-host/preview", "kob-host/drives", "kob-host/run", "kob-host/records"]


def chain(order, below):
    """Each folder of order may include the folders after it, and below."""
    return {folder: order[i + 1:] + below for i, folder in enumerate(order)}


RULES = {
    # The ground: the protocol stands on nothing else of KOB.
    "protocol": [],
    # The seam builds on the ground; each platform's side implements it.
    "platform": ["protocol"],
    "platform/posix": ["platform", "protocol"],
    "platform/dos": ["platform", "protocol"],
    **chain(PROGRAM, LIBRARY + ["protocol", SEAM]),
    **chain(LIBRARY, ["protocol", SEAM]),
    # The entry points: a main for each platform that calls the driver.
    "entry": ["driver", "platform", "platform/posix", "platform/dos", "protocol"],
    **chain(KOB_HOST, HOST_BELOW),
    # The kob command starts kob-host's way: its options and its child.
    "kob": KOB_HOST + HOST_BELOW,
    # KOBHOST.COM is built with the DOS side of the seam.
    "resident": ["platform", "platform/dos"] + HOST_BELOW,
    # Test support: the fake host, the platform's test hooks, the test-only
    # helpers of the core and of kob-host's definition copy.
    "testing": CORE + ["kob-host/run", "platform", "platform/posix", "protocol"],
    # The build's converter of the fixed texts.
    "texts": ["protocol"],
}

# Folders of tests, benchmarks and samples: not checked, never included.
TEST_FOLDERS = ["tests", "fuzz", "bench", "examples"]
GENERATED = {"kob_texts.h", "kob_text_characters.h", "kob_text_english.h", "kob_cp932_table.h"}
SOURCE = re.compile(r"\.(h|cpp)$")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def is_test(rel):
    return rel.endswith("_test.cpp") or rel.split("/")[0] in TEST_FOLDERS


def sources(root):
    """The non-test sources under root, as paths relative to it."""
    for top, dirs, files in os.walk(root):
        # Build folders (CMake's cache at their top) and hidden ones hold no sources.
        dirs[:] = [d for d in dirs if not d.startswith(".")
                   and not os.path.exists(os.path.join(top, d, "CMakeCache.txt"))]
        for name in files:
            rel = os.path.relpath(os.path.join(top, name), root).replace(os.sep, "/")
            if SOURCE.search(name) and not is_test(rel):
                yield rel


def allowed(folder, include):
    """True when a source in folder may include the header include."""
    if include in GENERATED:
        return True
    target = os.path.dirname(include)
    return target == folder or target in RULES[folder] or include in RULES[folder]


def faults(root):
    """Every include that runs against the order, as 'file:line: why'."""
    out = []
    for rel in sorted(sources(root)):
        folder = os.path.dirname(rel)
        if folder not in RULES:
            out.append(f"{rel}: its folder {folder or '.'}/ has no place in the layer order")
            continue
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if m and not allowed(folder, m.group(1)):
                    may = ", ".join(RULES[folder]) or "nothing outside itself"
                    out.append(f"{rel}:{number}: includes {m.group(1)}; {folder}/ may include {may}")
    return out


def cycles():
    """Folders that the rules let include each other, which no order allows."""
    out = []
    for folder, below in RULES.items():
        for other in below:
            if other in RULES and folder in RULES[other]:
                out.append(f"the rules let {folder}/ and {other}/ include each other")
    return out


# The self-test's trees: (file, the include it holds, faults expected).
SELF_TEST_CASES = [
    ("base/ok.cpp", "protocol/bytes.h", 0),
    ("base/ok.cpp", "platform/platform.h", 0),
    ("menu/ok.cpp", "host/host_calls.h", 0),
    ("menu/ok.cpp", "kob_texts.h", 0),
    ("kob-host/link/ok.cpp", "kob-host/records/transcript.h", 0),
    ("kob-host/terminal/ok.cpp", "kob-host/preview/entry_preview.h", 0),
    ("kob-host/preview/ok.cpp", "kob-host/drives/drive_paths.h", 0),
    ("kob-host/preview/up.cpp", "kob-host/terminal/menu_model.h", 1),
    ("host/up.cpp", "menu/menu_text.h", 1),
    ("protocol/up.h", "platform/platform.h", 1),
    ("base/posix.cpp", "platform/posix/far_posix.h", 1),
    ("platform/posix/up.cpp", "driver/kob_main.h", 1),
    ("kob-host/records/up.cpp", "kob-host/link/host_service.h", 1),
    ("kob-host/run/core.cpp", "menu/menu_text.h", 1),
    ("resident/core.cpp", "host/host_calls.h", 1),
    # A host may use the text library, and never KOB's program.
    ("kob-host/run/text.cpp", "deffile/entry_line.h", 0),
    ("kob-host/terminal/text.cpp", "open/date_macros.h", 0),
    ("resident/text.cpp", "open/date_macros.h", 0),
    ("kob/text.cpp", "deffile/entry_line.h", 0),
    ("kob-host/person/program.cpp", "driver/kob_main.h", 1),
    ("kob-host/terminal/program.cpp", "menu/menu_text.h", 1),
    ("kob-host/records/program.cpp", "base/limits.h", 1),
    ("kob-host/link/program.cpp", "host/host_calls.h", 1),
    ("kob-host/program.cpp", "entry/main_posix.cpp", 1),
    ("resident/program.cpp", "menu/marks.h", 1),
    ("kob/program.cpp", "driver/kob_main.h", 1),
    # The text library stands below KOB's program.
    ("deffile/up.cpp", "base/limits.h", 1),
    ("deffile/up.cpp", "host/host_calls.h", 1),
    ("open/up.cpp", "menu/menu_text.h", 1),
    ("open/up.cpp", "base/work_buffers.h", 1),
    ("deffile/up.cpp", "open/date_macros.h", 1),
    ("open/ok.cpp", "deffile/entry_line.h", 0),
    ("base/ok.cpp", "deffile/line_limits.h", 0),
    ("driver/tested.cpp", "testing/fake_host.h", 1),
    ("newfolder/x.cpp", "protocol/bytes.h", 1),
    ("base/x_test.cpp", "menu/menu_text.h", 0),
]


def self_test():
    failed = 0
    for rel, include, expected in SELF_TEST_CASES:
        with tempfile.TemporaryDirectory() as root:
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path))
            with open(path, "w") as f:
                f.write(f'#include "{include}"\n')
            found = faults(root)
        if len(found) != expected:
            print(f"{rel} including {include}: {len(found)} faults, expected {expected}: {found}")
            failed += 1
    return failed


def main():
    if sys.argv[1:] == ["--self-test"]:
        return 1 if self_test() or cycles() else 0
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[3], file=sys.stderr)
        return 2
    found = cycles() + faults(sys.argv[1])
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
