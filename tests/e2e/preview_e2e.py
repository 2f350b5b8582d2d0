#!/usr/bin/env python3
"""The preview and the open agree: for every kind of entry, what the preview
names (preview_probe, the preview's own functions) is what kob-host --print
prints when Enter is pressed on the entry at a real terminal (a pty), and
an entry the preview calls read-only is opened in mode 2 (the transcript).

    preview_e2e.py BUILD_DIR PROBE CASE   run one case
    preview_e2e.py --list                 name every case, one a line (CMake asks)
"""

import fcntl
import json
import os
import pty
import select
import struct
import subprocess
import sys
import tempfile
import termios
import time

TIMEOUT = 10  # seconds: a run that takes longer hangs
ROWS, COLS = 24, 80

# The drive folders' files: C: is the case's folder, D: its d/.
FILES = ["DOC/memo.txt", "SRC/a.c", "SRC/B.C", "SRC/x.h", "SRC/a:b", "SRC/sub/deep.c",
         "日本/表.TXT", "日本/メモ.txt", "d/A.TXT"]
FOLDERS = ["LOG"]

# Each case: the entry's path as the definition file writes it, whether it
# is an 'R' entry, the definition's encoding, and the kind the preview must
# find (so that two empty answers never pass for agreement).
CASES = {
    "plain_file": (r"C:\DOC\MEMO.TXT", False, "cp932", "file"),
    "missing_file": (r"C:\DOC\NEW.TXT", False, "cp932", "new_file"),
    "missing_folder": (r"C:\NODIR\NEW.TXT", False, "cp932", "new_file"),
    "date_macros": (r"C:\LOG\L$y$m$d.TXT", False, "cp932", "new_file"),
    "folder": ("C:\\SRC\\", False, "cp932", "list"),
    "wildcard": (r"C:\src\*.C", False, "cp932", "list"),
    "read_only": (r"C:\DOC\MEMO.TXT", True, "cp932", "file"),
    "read_only_wildcard": (r"C:\SRC\*.H", True, "cp932", "list"),
    "other_drive": (r"D:\a.txt", False, "cp932", "file"),
    "cp932_name": (r"C:\日本\表.TXT", False, "cp932", "file"),
    "utf8_name": (r"C:\日本\表.TXT", False, "utf-8", "file"),
    "utf8_wildcard": (r"C:\日本\*.*", False, "utf-8", "list"),
    "fifo": (r"C:\PIPE", False, "cp932", "not_regular"),
    "folder_without_backslash": (r"C:\SRC", False, "cp932", "folder_as_file"),
    "unmapped_drive": (r"E:\X.TXT", False, "cp932", "unmapped"),
}


def fail(why):
    print("FAIL: " + why)
    sys.exit(1)


def make_drive(tmp):
    for name in FILES:
        path = os.path.join(tmp, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write("x\n")
    for name in FOLDERS:
        os.makedirs(os.path.join(tmp, name))
    os.mkfifo(os.path.join(tmp, "PIPE"))


def probe(probe_path, tmp, entry, read_only):
    """The kind the preview finds (with " read_only") and the paths it names."""
    command = [probe_path, "--drive", "C=" + tmp, "--drive", "D=" + os.path.join(tmp, "d"), entry]
    done = subprocess.run(command + (["R"] if read_only else []), cwd=tmp, capture_output=True, timeout=TIMEOUT)
    if done.returncode != 0:
        fail("preview_probe: exit %d: %r" % (done.returncode, done.stderr))
    lines = done.stdout.decode("utf-8", "surrogateescape").splitlines()
    return lines[0], lines[1:]


def press_enter(build, tmp, definition):
    """Runs kob-host --print at a pty, presses Enter at the menu and a key at
    every box after it; returns the exit code, what it printed and the modes
    of its opens."""
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
    env = {k: v for k, v in os.environ.items() if not k.startswith(("LC_", "LANGUAGE", "VISUAL", "EDITOR"))}
    env.update(TERM="xterm", LANG="C.UTF-8", TMPDIR=tmp)
    out_path, transcript = os.path.join(tmp, "printed"), os.path.join(tmp, "t.jsonl")
    command = [os.path.join(build, "kob-host"), "--print", "--transcript", transcript, "--drive", "C=" + tmp,
               "--drive", "D=" + os.path.join(tmp, "d"), "--definition", definition]
    with open(out_path, "wb") as out:
        child = subprocess.Popen(command, cwd=tmp, env=env, stdin=slave, stdout=out, stderr=subprocess.DEVNULL,
                                 start_new_session=True,
                                 preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))
    os.close(slave)
    screen, pressed, deadline = b"", False, time.monotonic() + TIMEOUT
    try:
        while child.poll() is None:
            if time.monotonic() > deadline:
                child.kill()
                fail("kob-host did not end; the screen showed %r" % screen[-400:])
            ready, _, _ = select.select([master], [], [], 0.1)
            if ready:
                try:
                    screen += os.read(master, 65536)
                except OSError:
                    pass
            if not pressed and b"KOB" in screen:
                os.write(master, b"\r")
                pressed = True
            elif pressed:
                # A box waits for a key; a key past the boxes is never read.
                os.write(master, b"x")
    finally:
        os.close(master)
    with open(transcript, encoding="utf-8") as f:
        modes = {record["mode"] for record in map(json.loads, f) if record.get("call") == "open"}
    with open(out_path, "rb") as f:
        return child.wait(), f.read().decode("utf-8", "surrogateescape").splitlines(), modes


def run_case(build, probe_path, name):
    entry, read_only, encoding, kind = CASES[name]
    with tempfile.TemporaryDirectory(prefix="kob_preview_") as tmp:
        tmp = os.path.realpath(tmp)
        make_drive(tmp)
        definition = os.path.join(tmp, "kob.def")
        with open(definition, "wb") as f:
            # Merged, so that an entry of any drive shows in the first menu.
            f.write(("@DispMode Merge\r\n%s %s;the entry\r\n" % (entry, "R" if read_only else "")).encode(encoding))
        before = probe(probe_path, tmp, entry, read_only)
        rc, printed, modes = press_enter(build, tmp, definition)
        after = probe(probe_path, tmp, entry, read_only)
    if before[0] != kind + (" read_only" if read_only else ""):
        fail("the preview found %s, expected %s: %r" % (before[0], kind, before))
    # A date macro's name may turn at midnight between the two looks.
    if printed not in (before[1], after[1]):
        fail("the preview named %r, --print printed %r (exit %d)" % (before[1], printed, rc))
    if printed and modes != {2 if read_only else 0}:
        fail("opened in modes %r, the preview said read-only %s" % (modes, read_only))
    if rc != (0 if printed else 1):
        fail("exit %d after printing %r" % (rc, printed))


def script_has_no_preview(build, _probe_path):
    """--script answers from the script with no terminal: --preview and
    --no-preview change nothing KOB is told."""
    with tempfile.TemporaryDirectory(prefix="kob_preview_") as tmp:
        tmp = os.path.realpath(tmp)
        make_drive(tmp)
        definition = os.path.join(tmp, "kob.def")
        with open(definition, "wb") as f:
            f.write(b"C:\\DOC\\MEMO.TXT R;memo\r\nC:\\SRC\\*.C ;sources\r\nC:\\LOG\\$y$m$d.TXT ;log\r\n")
        with open(os.path.join(tmp, "script"), "w") as f:
            f.write("menu 2 1\nmenu 2 2\nmenu 0 1\n")
        transcripts = []
        for option in ([], ["--preview"], ["--no-preview"]):
            transcript = os.path.join(tmp, "t%d.jsonl" % len(transcripts))
            command = [os.path.join(build, "kob-host"), "--script", os.path.join(tmp, "script"), "--transcript",
                       transcript, "--drive", "C=" + tmp, "--definition", definition] + option
            done = subprocess.run(command, cwd=tmp, stdin=subprocess.DEVNULL, capture_output=True,
                                  start_new_session=True, timeout=TIMEOUT)
            if done.returncode != 0:
                fail("%s: exit %d: %r" % (option, done.returncode, done.stderr))
            with open(transcript, "rb") as f:
                transcripts.append(f.read())
    if b'"call":"open"' not in transcripts[0] or len(set(transcripts)) != 1:
        fail("the transcripts differ or open nothing: %r" % transcripts)


# Cases that are not one entry's preview against its open.
OTHER_CASES = {"script_has_no_preview": script_has_no_preview}


def main():
    if sys.argv[1:] == ["--list"]:
        print("\n".join(list(CASES) + list(OTHER_CASES)))
        return
    build, probe_path, name = os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3]
    if name in OTHER_CASES:
        OTHER_CASES[name](build, probe_path)
    else:
        run_case(build, probe_path, name)
    print("ok")


if __name__ == "__main__":
    main()
