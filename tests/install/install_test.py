#!/usr/bin/env python3
"""The installed kob: what `cmake --install` leaves, run as a person runs it.

Runs PREFIX/bin/kob with --script on a person's definition file (UTF-8 in
XDG_CONFIG_HOME, CP932 named by --def, one in a folder whose path is longer
than KOB could take) and compares each transcript with the one they must all
give, expected/person_run.jsonl, in which $DIR stands for the case's
temporary folder. Nothing here looks at
the build folder, which scripts/test deletes before it runs this.

    install_test.py PREFIX [--dos [--font]]  check the tree and run every case
    install_test.py PREFIX --update          rewrite the expected transcript
"""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TIMEOUT = 10  # seconds: a run that takes longer hangs

INSTALLED = ["bin/kob", "bin/kob-host", "libexec/kob/kob.exe", "share/man/man1/kob.1.gz",
             "share/man/man1/kob-host.1.gz", "share/doc/kob/examples/kob.def", "share/doc/kob/copyright",
             "share/doc/kob/examples/kobm.def", "share/doc/kob/examples/drive-c/doc/memo.txt",
             "share/bash-completion/completions/kob", "share/bash-completion/completions/kob-host",
             "share/zsh/vendor-completions/_kob", "share/zsh/vendor-completions/_kob-host",
             "share/fish/vendor_completions.d/kob.fish", "share/fish/vendor_completions.d/kob-host.fish",
             "share/locale/ja/LC_MESSAGES/kob.mo", "share/man/ja/man1/kob.1.gz",
             "share/man/ja/man1/kob-host.1.gz"]
MAN_PAGES = ["share/man/man1/kob.1.gz", "share/man/man1/kob-host.1.gz", "share/man/ja/man1/kob.1.gz",
             "share/man/ja/man1/kob-host.1.gz"]
DOS_FOLDER = "share/kob/dos"
INSTALLED_DOS = [DOS_FOLDER + "/KOB.COM", DOS_FOLDER + "/KOBHOST.COM"]
# KOBHOST's Japanese font, made when the build has the Shinonome font. KOBHOST
# looks for it beside itself and takes it only at this size: 256 half-width
# glyphs of 16 bytes, then 60 lead bytes x 189 trail bytes of 32-byte glyphs.
FONT = DOS_FOLDER + "/KOBFONT.FNT"
FONT_BYTES = 256 * 16 + 60 * 189 * 32

# The person's definition file. The third line's path has a snowman, which
# CP932 cannot write: it is left out of the UTF-8 file's copy (a snowman in a
# comment would become 〓), and not written into the CP932 file at all.
DEFINITION = [
    "; 自分の定義ファイル",
    r"C:\DOC\MEMO.TXT ;メモ",
    r"C:\DOC\SNOW☃.TXT ;雪だるま",
    r"C:\DOC\README.TXT R;はじめにお読み下さい (読み取り専用)",
    r"C:\表\予定.TXT R;予定表",
]
FILES = ["c/DOC/MEMO.TXT", "c/DOC/README.TXT", "c/表/予定.TXT"]
# Marks the first and third items and opens them: an ordinary entry and an
# 'R' entry, so the transcript shows both modes and which files opened.
SCRIPT = "menu 2 1\nmenu 2 3\nmenu 0 1\n"
SNOWMAN = "kob-host: %s:3: '☃' (U+2603) has no CP932 form; the line is left out"
LONG_FOLDER = "a-folder-whose-path-is-longer-than-kob-could-take/" * 3


def utf8_file():
    return "".join(line + "\n" for line in DEFINITION).encode("utf-8")


def cp932_file():
    return "".join(line + "\r\n" for line in DEFINITION if "☃" not in line).encode("cp932")


# name: where the definition file goes ("$CONFIG" is XDG_CONFIG_HOME), its
# bytes, whether --def names it, and the message expected on standard error.
CASES = {
    "utf8_in_config_home": dict(definition="$CONFIG/kob/kob.def", bytes=utf8_file, by_def=False,
                                stderr=SNOWMAN % "$CONFIG/kob/kob.def"),
    "cp932_by_def": dict(definition="$DIR/mine/kob.def", bytes=cp932_file, by_def=True, stderr=""),
    "long_folder_by_def": dict(definition="$DIR/" + LONG_FOLDER + "work.def", bytes=cp932_file, by_def=True,
                               stderr=""),
}


def fail(why):
    print("FAIL: " + why)
    sys.exit(1)


def check_tree(prefix, dos, font):
    for path in INSTALLED + (INSTALLED_DOS if dos else []) + ([FONT] if font else []):
        if not os.path.isfile(os.path.join(prefix, path)):
            fail("not installed: " + path)
    size = os.path.getsize(os.path.join(prefix, FONT)) if font else FONT_BYTES
    if size != FONT_BYTES:
        fail("%s is %d bytes, not the %d that KOBHOST takes" % (FONT, size, FONT_BYTES))
    for program in ("bin/kob", "bin/kob-host", "libexec/kob/kob.exe"):
        if not os.access(os.path.join(prefix, program), os.X_OK):
            fail("not executable: " + program)


def kob(prefix, tmp, args, cwd=None):
    # The run folders go to a TMPDIR of the case's own, to be seen gone.
    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(tmp, "config"), HOME=os.path.join(tmp, "home"),
               TMPDIR=os.path.join(tmp, "t"))
    os.makedirs(env["TMPDIR"], exist_ok=True)
    return subprocess.run([os.path.join(prefix, "bin", "kob")] + args, cwd=cwd or tmp, env=env,
                          capture_output=True, timeout=TIMEOUT)


def run_case(prefix, name, update):
    case = CASES[name]
    with tempfile.TemporaryDirectory(prefix="kob_install_") as tmp:
        tmp = os.path.realpath(tmp)
        place = lambda text: text.replace("$CONFIG", os.path.join(tmp, "config")).replace("$DIR", tmp)
        definition = place(case["definition"])
        if name.startswith("long_folder") and len(os.path.dirname(definition)) <= 120:
            fail("%s: the folder's path is not longer than 120 bytes" % name)
        os.makedirs(os.path.dirname(definition), exist_ok=True)
        with open(definition, "wb") as f:
            f.write(case["bytes"]())
        for name_on_disk in FILES:
            path = os.path.join(tmp, name_on_disk)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write("x\n")
        with open(os.path.join(tmp, "script.txt"), "w") as f:
            f.write(SCRIPT)
        transcript = os.path.join(tmp, "transcript.jsonl")
        args = (["--def", definition] if case["by_def"] else []) + [
            "--script", "script.txt", "--transcript", transcript, "--drive", "C=" + os.path.join(tmp, "c")]
        done = kob(prefix, tmp, args)
        err = done.stderr.decode("utf-8", "replace").strip()
        if done.returncode != 0 or err != place(case["stderr"]):
            fail("%s: exit code %d, standard error %r" % (name, done.returncode, err))
        with open(transcript, encoding="utf-8", errors="surrogateescape") as f:
            got = f.read().replace(tmp, "$DIR")
        if sorted(os.listdir(os.path.join(tmp, "c"))) != ["DOC", "表"] or os.listdir(os.path.join(tmp, "t")):
            fail("%s: left files behind" % name)
    compare(name, got, update)


def compare(name, got, update):
    expected_path = os.path.join(HERE, "expected", "person_run.jsonl")
    if update:
        with open(expected_path, "w", encoding="utf-8", errors="surrogateescape") as f:
            f.write(got)
        return
    with open(expected_path, encoding="utf-8", errors="surrogateescape") as f:
        expected = f.read()
    if got != expected:
        fail("%s: transcript differs\n--- expected\n%s--- got\n%s" % (name, expected, got))


def check_starter(prefix):
    """Without a definition file kob says where it looked, writes a starter
    there and fails; the starter then makes a menu that opens itself."""
    with tempfile.TemporaryDirectory(prefix="kob_install_") as tmp:
        tmp = os.path.realpath(tmp)
        definition = os.path.join(tmp, "config", "kob", "kob.def")
        done = kob(prefix, tmp, ["--print"])
        err = done.stderr.decode("utf-8", "replace")
        if done.returncode != 125 or "no definition file at " + definition not in err:
            fail("no definition file: exit code %d, standard error %r" % (done.returncode, err))
        with open(definition, "rb") as f:
            starter = f.read()
        entry = ("C:" + definition.replace("/", "\\")).encode()
        if not starter.startswith(b";") or entry not in starter:
            fail("the starter lacks its own entry: %r" % starter)
        with open(os.path.join(tmp, "script.txt"), "w") as f:
            f.write("menu 0 1\n")
        done = kob(prefix, tmp, ["--script", "script.txt", "--transcript", "t.jsonl"])
        with open(os.path.join(tmp, "t.jsonl"), encoding="utf-8") as f:
            opened = [line for line in f if '"call":"open"' in line]
        if done.returncode != 0 or len(opened) != 1 or '"result":0' not in opened[0]:
            fail("the starter's menu: exit code %d, opens %r" % (done.returncode, opened))
        missing = kob(prefix, tmp, ["--def", "none.def"])
        if missing.returncode != 125 or b"no definition file at none.def" not in missing.stderr:
            fail("--def of a missing file: exit code %d, %r" % (missing.returncode, missing.stderr))


def check_add(prefix):
    """kob --add appends one entry line in the file's own encoding and line
    end, keeps every earlier byte, creates a missing file, and refuses a path
    an entry cannot carry with 125, leaving the file as it was."""
    with tempfile.TemporaryDirectory(prefix="kob_install_") as tmp:
        tmp = os.path.realpath(tmp)
        os.makedirs(os.path.join(tmp, "d", "表"))
        cp932 = os.path.join(tmp, "cp932.def")
        old = cp932_file()
        with open(cp932, "wb") as f:
            f.write(old)
        done = kob(prefix, tmp, ["--def", cp932, "--drive", "D=" + os.path.join(tmp, "d"), "--add",
                                 "d/表/予定.txt", "--comment", "予定表"])
        with open(cp932, "rb") as f:
            got = f.read()
        if done.returncode != 0 or got != old + "D:\\表\\予定.txt ;予定表\r\n".encode("cp932"):
            fail("--add to a CP932 file: exit code %d, %r, %r" % (done.returncode, done.stderr, got[len(old):]))
        for bad in ["my notes.txt", "snow☃.txt", "a:b.txt", "con.txt"]:
            done = kob(prefix, tmp, ["--def", cp932, "--add", bad])
            with open(cp932, "rb") as f:
                if done.returncode != 125 or f.read() != got or not done.stderr.startswith(b"kob: cannot add "):
                    fail("--add %r: exit code %d, %r" % (bad, done.returncode, done.stderr))
        if sorted(os.listdir(tmp)) != ["config", "cp932.def", "d", "home", "t"] and \
                sorted(os.listdir(tmp)) != ["cp932.def", "d", "t"]:
            fail("--add left files behind: %r" % sorted(os.listdir(tmp)))
        # Through a link the file it names is written, the link kept; the
        # file keeps its permissions.
        os.chmod(cp932, 0o600)
        link = os.path.join(tmp, "link.def")
        os.symlink("cp932.def", link)
        done = kob(prefix, tmp, ["--def", link, "--add", "notes.txt"])
        with open(cp932, "rb") as f:
            linked = f.read()
        if done.returncode != 0 or not os.path.islink(link) or os.stat(cp932).st_mode & 0o777 != 0o600 or \
                linked != got + ("C:" + tmp.replace("/", "\\") + "\\notes.txt\r\n").encode():
            fail("--add through a link: exit code %d, %r, %r" % (done.returncode, done.stderr, linked[len(got):]))
        os.unlink(link)
        done = kob(prefix, tmp, ["--add", os.path.join(tmp, "d")])
        definition = os.path.join(tmp, "config", "kob", "kob.def")
        with open(definition, "rb") as f:
            created = f.read()
        line = ("C:" + tmp.replace("/", "\\") + "\\d\\\n").encode()
        if done.returncode != 0 or not created.startswith(b";") or not created.endswith(line):
            fail("--add without a definition file: exit code %d, %r" % (done.returncode, created))


def check_edit(prefix):
    """kob --edit writes the starter when there is none and starts the editor
    on the definition file as one argument, never through a shell line."""
    with tempfile.TemporaryDirectory(prefix="kob_install_") as tmp:
        tmp = os.path.realpath(tmp)
        editor = os.path.join(tmp, "editor")
        with open(editor, "w") as f:
            f.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$(dirname \"$0\")/args\"\nexit 3\n")
        os.chmod(editor, 0o755)
        definition = os.path.join(tmp, "a b $(touch pwned).def")
        env_editor = dict(VISUAL="", EDITOR=editor)
        os.environ.update(env_editor)
        try:
            done = kob(prefix, tmp, ["--def", definition, "--edit"])
        finally:
            for k in env_editor:
                del os.environ[k]
        with open(os.path.join(tmp, "args")) as f:
            args = f.read()
        if done.returncode != 3 or args != "1\n%s\n" % definition or os.path.exists(os.path.join(tmp, "pwned")):
            fail("--edit: exit code %d, editor's arguments %r" % (done.returncode, args))
        with open(definition, "rb") as f:
            if not f.read().startswith(b";"):
                fail("--edit wrote no starter")


def check_man_pages(prefix):
    """Every installed man page renders with man and groff without a warning,
    and man -L ja finds the Japanese pages, under a Japanese name."""
    if subprocess.run(["sh", "-c", "command -v man"], capture_output=True).returncode != 0:
        print("note: man is not installed; the man pages were not rendered")
        return
    env = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80", MANPATH=os.path.join(prefix, "share", "man"))
    for page in MAN_PAGES:
        done = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", os.path.join(prefix, page)], env=env,
                              capture_output=True, timeout=TIMEOUT)
        if done.returncode != 0 or done.stderr or not done.stdout:
            fail("%s renders with warnings: %r" % (page, done.stderr))
    for name in ("kob", "kob-host"):
        found = subprocess.run(["man", "-L", "ja", "-w", name], env=env, capture_output=True, timeout=TIMEOUT)
        shown = subprocess.run(["man", "-L", "ja", "-E", "UTF-8", name], env=env, capture_output=True, timeout=TIMEOUT)
        where = os.path.join(prefix, "share", "man", "ja", "man1", name + ".1.gz")
        if found.stdout.decode().strip() != where or "名前".encode() not in shown.stdout:
            fail("man -L ja %s: found %r, shows %r" % (name, found.stdout, shown.stdout[:200]))


def main():
    if len(sys.argv) < 2:
        fail("usage: install_test.py PREFIX [--dos [--font] | --update]")
    prefix = os.path.realpath(sys.argv[1])
    update = "--update" in sys.argv[2:]
    check_tree(prefix, "--dos" in sys.argv[2:], "--font" in sys.argv[2:])
    for name in CASES:
        run_case(prefix, name, update)
    check_starter(prefix)
    check_add(prefix)
    check_edit(prefix)
    check_man_pages(prefix)
    print("ok: %d cases, the tree, the starter, --add, --edit and the man pages" % len(CASES))


if __name__ == "__main__":
    main()
