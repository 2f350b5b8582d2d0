#!/usr/bin/env python3
"""kob and kob-host as a person reads them in each locale.

Each case runs the real programs in the build folder under a table of
locales and checks standard error (decoded in the locale's own encoding).

    locale_e2e.py --list           the cases
    locale_e2e.py BUILD CASE       run one
"""

import os
import subprocess
import sys
import tempfile

TIMEOUT = 10  # seconds

# The locale variables a case sets; every other is cleared.
LOCALE_VARIABLES = ("LC_ALL", "LC_MESSAGES", "LC_CTYPE", "LANG", "LANGUAGE")
# Locale name -> the encoding its texts come in.
ENCODINGS = {"ja_JP.UTF-8": "utf-8", "ja_JP.eucJP": "euc_jp", "ja_JP.SJIS": "shift_jis", "C.UTF-8": "utf-8",
             "C": "ascii"}


def fail(why):
    print("FAIL: " + why)
    sys.exit(1)


def have_locale(name):
    names = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()
    wanted = name.lower().replace("-", "")
    return any(n.lower().replace("-", "") == wanted for n in names)


def environment(**variables):
    env = {k: v for k, v in os.environ.items() if k not in LOCALE_VARIABLES}
    env.update(variables)
    return env


def run(command, env, cwd=None):
    return subprocess.run(command, env=env, cwd=cwd, capture_output=True, timeout=TIMEOUT)


def system_errors_are_the_persons(build):
    """The C library's error texts come in the person's language, never as
    question marks: kob --add of a missing folder, kob-host --script of a
    missing file."""
    with tempfile.TemporaryDirectory(prefix="kob_locale_") as tmp:
        commands = [[os.path.join(build, "kob-command"), "--def", os.path.join(tmp, "k.def"), "--add",
                     "/nonexistent/zz.txt"],
                    [os.path.join(build, "kob-host"), "--script", "/nonexistent", "/bin/true"]]
        wants = {"ja_JP.UTF-8": "そのようなファイルやディレクトリはありません",
                 "C.UTF-8": "No such file or directory"}
        for name, want in wants.items():
            for command in commands:
                done = run(command, environment(LANG=name), cwd=tmp)
                err = done.stderr.decode(ENCODINGS[name])
                if done.returncode != 125 or want not in err or "?" in err:
                    fail("%s: %s: exit %d, %r" % (name, command[0], done.returncode, err))


CASES = {
    "system_errors_are_the_persons": system_errors_are_the_persons,
}


def main():
    if sys.argv[1:] == ["--list"]:
        print("\n".join(CASES))
        return
    build, name = sys.argv[1:3]
    if not have_locale("ja_JP.UTF-8"):
        fail("the locale ja_JP.UTF-8 is missing: scripts/install-deps --test generates it")
    CASES[name](build)


if __name__ == "__main__":
    main()
