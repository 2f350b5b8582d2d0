#!/usr/bin/env python3
"""kob and kob-host as a person reads them in each locale.

Each case runs the real programs in the build folder under a table of
locales and checks standard error (decoded in the locale's own encoding).

    locale_e2e.py --list           the cases
    locale_e2e.py BUILD CASE       run one
"""

import fcntl
import os
import pty
import select
import struct
import subprocess
import sys
import tempfile
import termios
import time

TIMEOUT = 10  # seconds
HERE = os.path.dirname(os.path.abspath(__file__))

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
    question marks, and in the language of the programs' own words, LANGUAGE
    included: kob --add of a missing folder; kob-host's script, transcript
    and definition file, each missing, which it meets before any message of
    its own has been needed."""
    with tempfile.TemporaryDirectory(prefix="kob_locale_") as tmp:
        host = os.path.join(build, "kob-host")
        empty = os.path.join(tmp, "empty.txt")
        open(empty, "w").close()
        # (command, exit code)
        commands = [([os.path.join(build, "kob-command"), "--def", os.path.join(tmp, "k.def"), "--add",
                      "/nonexistent/zz.txt"], 125),
                    ([host, "--script", "/nonexistent", "/bin/true"], 125),
                    ([host, "--script", empty, "--transcript", "/nonexistent/t.jsonl", "/bin/true"], 125),
                    ([host, "--script", empty, "--definition", "/nonexistent/k.def", "--",
                      os.path.join(build, "kob.exe")], 2)]
        ja = ["そのようなファイルやディレクトリはありません"]
        en = ["No such file or directory"]
        # The locale's variables, the encoding, the texts standard error holds
        readings = [(dict(LANG="ja_JP.UTF-8"), "utf-8", ja), (dict(LANG="C.UTF-8"), "utf-8", en),
                    (dict(LANG="ja_JP.UTF-8", LANGUAGE="en"), "utf-8", en),
                    (dict(LANG="C.UTF-8", LANGUAGE="ja"), "utf-8", ja),
                    (dict(LANG="C", LANGUAGE="ja"), "ascii", en)]
        for variables, encoding, wants in readings:
            for command, code in commands:
                done = run(command, environment(**variables), cwd=tmp)
                err = done.stderr.decode(encoding)
                mixed = "cannot" in err if wants is ja else not err.isascii()
                if done.returncode != code or any(w not in err for w in wants) or "?" in err or mixed:
                    fail("%s: %s: exit %d, %r" % (variables, command, done.returncode, err))


def generated(names):
    """The locales of names that this machine has; a note for each it lacks
    (glibc may not build Shift_JIS)."""
    have = [name for name in names if have_locale(name)]
    for name in sorted(set(names) - set(have)):
        print("note: the locale %s is missing; scripts/install-deps --test generates it" % name)
    return have


def messages_in_the_locales_encoding(build):
    """Under each Japanese locale kob-host's messages and the C library's
    come in Japanese in that locale's own encoding; under C, in ASCII."""
    host = os.path.join(build, "kob-host")
    wants = {"ja": ["'--bogus' というオプションはありません", "スクリプト /none を読めません: そのようなファイルやディレクトリはありません"],
             "en": ["unrecognized option '--bogus'", "cannot read script /none: No such file or directory"]}
    for name in generated(["ja_JP.UTF-8", "ja_JP.eucJP", "ja_JP.SJIS", "C"]):
        env = environment(LANG=name)
        err = b"".join(run(command, env).stderr for command in ([host, "--bogus"], [host, "--script", "/none", "/bin/true"]))
        try:
            text = err.decode(ENCODINGS[name])
        except UnicodeDecodeError:
            fail("%s: standard error is not %s: %r" % (name, ENCODINGS[name], err))
        for want in wants["en" if name == "C" else "ja"]:
            if want not in text or "?" in text:
                fail("%s: standard error lacks %r: %r" % (name, want, text))


def help_is_the_persons(build):
    """Both commands' --help come whole in the person's language: the same
    Japanese in every Japanese locale's own encoding (a character the
    encoding lost would differ), English under C and under LANGUAGE=en."""
    readings = [(dict(LANG=name), ENCODINGS[name]) for name in generated(["ja_JP.UTF-8", "ja_JP.eucJP", "ja_JP.SJIS"])]
    readings += [(dict(LANG="C"), "ascii"), (dict(LANG="ja_JP.UTF-8", LANGUAGE="en"), "utf-8")]
    for program in ("kob-command", "kob-host"):
        texts = {}
        for variables, encoding in readings:
            done = run([os.path.join(build, program), "--help"], environment(**variables))
            try:
                text = done.stdout.decode(encoding)
            except UnicodeDecodeError:
                fail("%s --help, %s: not %s: %r" % (program, variables, encoding, done.stdout))
            if done.returncode != 0:
                fail("%s --help, %s: exit %d" % (program, variables, done.returncode))
            texts.setdefault(text.startswith("使い方: "), set()).add(text)
        english = texts.get(False, set())
        japanese = texts.get(True, set())
        if len(english) != 1 or not next(iter(english)).startswith("Usage: "):
            fail("%s --help: the English texts: %r" % (program, english))
        if len(japanese) != 1 or "Usage" in next(iter(japanese)) or "Exit status" in next(iter(japanese)):
            fail("%s --help: the Japanese texts differ or hold English: %r" % (program, japanese))


def transcripts_are_the_same_in_every_locale(build):
    """What KOB is told, and so the transcript, never follows the locale."""
    locales = [dict(LANG=name) for name in generated(["ja_JP.UTF-8", "ja_JP.eucJP", "ja_JP.SJIS", "C.UTF-8", "C"])]
    locales += [dict(LANG="ja_JP.UTF-8", LANGUAGE="en"), dict(LANG="C.UTF-8", LANGUAGE="ja")]
    transcripts = {}
    for variables in locales:
        with tempfile.TemporaryDirectory(prefix="kob_locale_") as tmp:
            tmp = os.path.realpath(tmp)
            definition = os.path.join(tmp, "u.def")
            with open(definition, "w", encoding="utf-8") as f:
                f.write("C:\\GONE.TXT ;無い ¥ ①\nC:\\表\\予定.TXT ;予定表\nC:\\SNOW☃.TXT ;snow\n")
            os.makedirs(os.path.join(tmp, "c", "表"))
            open(os.path.join(tmp, "c", "表", "予定.TXT"), "w").close()
            with open(os.path.join(tmp, "script.txt"), "w") as f:
                f.write("menu 2 1\nmenu 0 2\n")
            transcript = os.path.join(tmp, "t.jsonl")
            done = run([os.path.join(build, "kob-host"), "--script", "script.txt", "--transcript", transcript,
                        "--definition", definition, "--drive", "C=" + os.path.join(tmp, "c"), "--",
                        os.path.join(build, "kob.exe")], environment(**variables), cwd=tmp)
            if done.returncode != 0:
                fail("%s: exit %d, %r" % (variables, done.returncode, done.stderr))
            with open(transcript, "rb") as f:
                transcripts[str(variables)] = f.read().replace(tmp.encode(), b"$DIR")
    if len(set(transcripts.values())) != 1 or "存在しません".encode() not in next(iter(transcripts.values())):
        fail("the transcripts differ between the locales: %r" % transcripts)


def at_terminal(command, env, steps, encoding):
    """Runs command at a pseudo-terminal of 160 x 40 (where the preview pane
    shows) through steps: each waits until what it draws, in encoding, has
    shown a text, then types its keys. Returns the exit code and every byte
    drawn."""
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 40, 160, 0, 0))
    # Curses keeps what it allocated: not kob-host's leak (a sanitized build).
    env = dict(env, TERM="xterm-256color",
               LSAN_OPTIONS="suppressions=" + os.path.join(HERE, "..", "terminal", "lsan.supp"))
    child = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=slave, env=env, start_new_session=True,
                             preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
    os.close(slave)
    drawn, deadline = b"", time.monotonic() + TIMEOUT
    try:
        for text, keys in steps:
            while text.encode(encoding) not in drawn:
                if time.monotonic() > deadline:
                    fail("%s: the screen never showed %r: %r" % (env["LANG"], text, drawn))
                if select.select([master], [], [], 0.1)[0]:
                    drawn += os.read(master, 65536)
            os.write(master, keys)
        code = child.wait(timeout=TIMEOUT)
        while select.select([master], [], [], 0)[0]:
            try:
                drawn += os.read(master, 65536)
            except OSError:  # the terminal's last end is gone
                break
        return code, drawn
    finally:
        child.kill()
        os.close(master)


def screen_in_the_locales_encoding(build):
    """Under each Japanese locale the screen comes in that locale's own
    encoding, every byte of it: a warning's box (kob-host's catalog, made
    UTF-8 for the box), KOB's own CP932 text, the preview pane and the hint
    line."""
    with tempfile.TemporaryDirectory(prefix="kob_locale_") as tmp:
        definition = os.path.join(tmp, "s.def")
        with open(definition, "wb") as f:
            f.write("C:\\A,B.TXT ;カンマ\r\nC:\\予定.TXT ;予定表\r\n".encode("cp932"))
        command = [os.path.join(build, "kob-host"), "--print", "--definition", definition, "--drive", "C=" + tmp,
                   "--", os.path.join(build, "kob.exe")]
        steps = [("KOB はこの行を読み飛ばします", b"x"), ("予定表", b""), ("新規ファイル", b""), ("Esc 終了", b"q")]
        for name in generated(["ja_JP.UTF-8", "ja_JP.eucJP", "ja_JP.SJIS"]):
            code, drawn = at_terminal(command, environment(LANG=name), steps, ENCODINGS[name])
            try:
                drawn.decode(ENCODINGS[name])
            except UnicodeDecodeError as e:
                fail("%s: the screen is not %s (%s): %r" % (name, ENCODINGS[name], e, drawn))
            if code != 130:
                fail("%s: exit %d: %r" % (name, code, drawn))


CASES = {
    "system_errors_are_the_persons": system_errors_are_the_persons,
    "messages_in_the_locales_encoding": messages_in_the_locales_encoding,
    "help_is_the_persons": help_is_the_persons,
    "transcripts_are_the_same_in_every_locale": transcripts_are_the_same_in_every_locale,
    "screen_in_the_locales_encoding": screen_in_the_locales_encoding,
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
