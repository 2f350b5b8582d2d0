#!/usr/bin/env python3
"""KOBHOST /R as a person uses it: DOSBox in a real window under Xvfb, keys
typed by xdotool, and a test editor that records its command tail.

Each case gets a fresh folder with C: and D: for DOSBox. C: holds KOB.COM,
KOBHOST.COM, the case's KOB.DEF and files, RECORD.COM (the editor, from
record_tail.asm: it appends its command tail to TAILS.TXT) and RUN.BAT,
which sets EDITOR=RECORD, runs KOBHOST /R KOB and writes the exit code to
RC.TXT. The harness waits for the screen to show what the next key is for
(the menu's cursor bar, a message box), reading the window's pixels with
ImageMagick's import, and then types. The run passes when DOSBox has ended
with the tails and the exit code the case expects.

    dos_person.py BUILD_DIR CASE           run one case
    dos_person.py BUILD_DIR --shot FILE    save a screenshot of a menu
    dos_person.py --list                   name every case, one a line
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import dos_e2e  # noqa: E402  DOSBox's settings and the exit-code ladder
TIMEOUT = 40  # seconds for a whole run; one takes a few

# The colours of KOBHOST's boxes in DOSBox's VGA palette (resident/screen.h).
BAR = (0, 170, 170)       # the cursor bar: a menu is shown
MESSAGE = (170, 0, 0)     # a message box
# A box shows many pixels of its colour; a few may be text of the prompt.
ENOUGH_PIXELS = 2000

# DOSBox as the other DOS tests set it up, with SDL's key symbols (the
# keyboard of Xvfb is not a PC's) and a mouse that follows the pointer.
CONF = dos_e2e.CONF.replace("[sdl]\n", "[sdl]\nusescancodes=false\nautolock=false\n")
fail = dos_e2e.fail


def lines(*rows):
    return "".join(row + "\r\n" for row in rows).encode("cp932")


# --- the cases ---------------------------------------------------------------
#
# Each: "def" the definition file's bytes; "files" the files of C: and D:
# (name -> bytes, a name ending in "/" a folder); "steps", what the person
# does, in order: ("wait", COLOUR) waits for a box of that colour, ("keys",
# [xdotool key names]) types them, ("click", column, row, times) clicks the
# text cell; "tails" the command tails the editor got, one per start;
# "rc" KOBHOST's exit code. "before" are DOS lines before KOBHOST, "editor"
# the EDITOR value ("" unsets it), "edit" puts the recorder in as EDIT.COM
# too, "command" the command in place of KOBHOST /R KOB.

THREE = lines(r"C:\A.TXT ;first", r"C:\B.TXT ;second", r"C:\C.TXT ;third", r"c:\a.txt ;the first again")
ABC = {"C/A.TXT": b"a\r\n", "C/B.TXT": b"b\r\n", "C/C.TXT": b"c\r\n"}
MENU = ("wait", BAR)


def numbered(count):
    return lines(*[r"C:\F%02d.TXT ;file %d" % (n, n) for n in range(1, count + 1)])


def numbered_files(count):
    return {"C/F%02d.TXT" % n: b"f" for n in range(1, count + 1)}


CASES = {
    # Space marks and moves on; the third mark names A.TXT again, which
    # reaches the editor once.
    "mark_two_and_enter": {"def": THREE, "files": ABC,
                           "steps": [MENU, ("keys", ["space", "Down", "space", "space", "Return"])],
                           "tails": [r" C:\A.TXT C:\C.TXT"]},
    "enter_on_cursor": {"def": THREE, "files": ABC, "steps": [MENU, ("keys", ["Down", "Down", "Up", "Return"])],
                        "tails": [r" C:\B.TXT"]},
    "escape_opens_nothing": {"def": THREE, "files": ABC, "steps": [MENU, ("keys", ["space", "Escape"])],
                             "tails": []},
    # The drive keys: past A: nothing happens, D: has its own menu.
    "right_to_drive_d": {"def": lines(r"C:\A.TXT ;on c", r"D:\NOTES\D1.TXT ;on d"),
                         "files": {"C/A.TXT": b"a", "D/NOTES/D1.TXT": b"d"},
                         "steps": [MENU, ("keys", ["Right", "Left", "Right"]), MENU, ("keys", ["Return"])],
                         "tails": [r" D:\NOTES\D1.TXT"]},
    # KOB's message waits for a key; the editor then makes the file.
    "missing_file_message": {"def": lines(r"C:\NEW.TXT ;new"), "files": {},
                             "steps": [MENU, ("keys", ["Return"]), ("wait", MESSAGE), ("keys", ["space"])],
                             "tails": [r" C:\NEW.TXT"]},
    # The folder entry lists SUB's files (not its folder), the wildcard
    # SRC's .C files, sorted, from DOS itself.
    "folder_and_wildcard": {"def": lines(r"C:\SUB\ ;folder", r"C:\SRC\*.C ;sources"),
                            "files": {"C/SUB/Y.TXT": b"y", "C/SUB/X.TXT": b"x", "C/SUB/INNER/Z.TXT": b"z",
                                      "C/SRC/B.C": b"b", "C/SRC/A.C": b"a", "C/SRC/N.H": b"n"},
                            "steps": [MENU, ("keys", ["space", "space", "Return"])],
                            "tails": [r" C:\SUB\X.TXT C:\SUB\Y.TXT C:\SRC\A.C C:\SRC\B.C"]},
    # 30 items in 25 rows: the window shows 22, Page Down goes 22 on, End
    # and Home reach both ends, and digits jump.
    "scrolls_past_a_screen": {"def": numbered(30), "files": numbered_files(30),
                              "steps": [MENU, ("keys", ["End", "Home", "Next", "space"]), MENU,
                                        ("keys", ["End", "space"]), MENU, ("keys", ["2", "9", "Return"])],
                              "tails": [r" C:\F23.TXT C:\F30.TXT"]},
    # In 80 x 50 the window shows 47 items.
    "fifty_rows": {"def": numbered(60), "files": numbered_files(60), "before": "ROWS50\r\n",
                   "steps": [MENU, ("keys", ["Next", "Return"])], "tails": [r" C:\F48.TXT"]},
    # The keys box comes and goes; the menu stays.
    "keys_box": {"def": THREE, "files": ABC, "steps": [MENU, ("keys", ["question", "space", "Down", "Return"])],
                 "tails": [r" C:\B.TXT"]},
    # Paths too long for one command tail together: one start each.
    "one_start_per_file": {"def": lines(r"C:\FOLDERNA\SUBFOLDE\ ;many"),
                           "files": {"C/FOLDERNA/SUBFOLDE/FILE%d.TXT" % n: b"f" for n in range(1, 6)},
                           "steps": [MENU, ("keys", ["Return"])],
                           "tails": [r" C:\FOLDERNA\SUBFOLDE\FILE%d.TXT" % n for n in range(1, 6)]},
    # A double click chooses the item under the mouse (row 2 of the box).
    "double_click": {"def": THREE, "files": ABC, "steps": [MENU, ("click", 30, None, 2)], "tails": [r" C:\B.TXT"]},
    # The table of files for the editor holds 64: the 65th and 66th are told
    # about (the second key waits in the keyboard's buffer for the second
    # box), and the rest, too long for one command tail, start it 64 times.
    "opened_table_full": {"def": lines(r"C:\M\ ;many"),
                          "files": {"C/M/F%02d.TXT" % n: b"f" for n in range(1, 67)},
                          "steps": [MENU, ("keys", ["Return"]), ("wait", MESSAGE), ("keys", ["space", "space"])],
                          "tails": [r" C:\M\F%02d.TXT" % n for n in range(1, 65)]},
    "program_not_found": {"def": THREE, "files": ABC, "command": "KOBHOST /R NOSUCH", "steps": [], "tails": [],
                          "rc": 127},
    # Without EDITOR, EDIT (here the recorder again): DOSBox's DOS 5 EDIT
    # opens one file, so it starts once for each.
    "edit_once_for_each_file": {"def": THREE, "files": ABC, "editor": "", "edit": True,
                                "steps": [MENU, ("keys", ["space", "Down", "space", "Return"])],
                                "tails": [r" C:\A.TXT", r" C:\C.TXT"]},
    "editor_not_found": {"def": THREE, "files": ABC, "editor": "NOSUCHED", "steps": [MENU, ("keys", ["Return"])],
                         "tails": [], "rc": 127},
}


# --- the machinery -----------------------------------------------------------

class Display:
    """An Xvfb server on a free display, for one run."""

    def __init__(self):
        if shutil.which("Xvfb") is None or shutil.which("xdotool") is None or shutil.which("import") is None:
            fail("Xvfb, xdotool or ImageMagick is not installed (scripts/install-deps --test installs them)")
        read, write = os.pipe()
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "800x600x24",
                                        "-nolisten", "tcp"], pass_fds=(write,), stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            number = f.readline().strip()
        if not number:
            self.close()
            fail("Xvfb did not start")
        self.name = ":" + number

    def env(self, home):
        return dict(os.environ, DISPLAY=self.name, SDL_AUDIODRIVER="dummy", HOME=home)

    def close(self):
        self.server.kill()
        self.server.wait()


def x(display, *args, timeout=10):
    return subprocess.run(list(args), env=display.env(os.environ.get("HOME", "/")), capture_output=True,
                          timeout=timeout)


def pixels(display, window):
    """The window's pixels as (width, height, RGB bytes), or None."""
    done = x(display, "import", "-window", window, "-depth", "8", "rgb:-")
    geometry = x(display, "xdotool", "getwindowgeometry", window).stdout.decode()
    size = [line.split()[1] for line in geometry.splitlines() if "Geometry" in line]
    if done.returncode != 0 or not size:
        return None
    width, height = (int(n) for n in size[0].split("x"))
    return width, height, done.stdout


def colour_cells(shot, colour):
    """The pixels of colour in a screenshot."""
    width, height, data = shot
    wanted = bytes(colour)
    return sum(1 for i in range(0, min(len(data), width * height * 3), 3) if data[i:i + 3] == wanted)


def wait_for(display, window, colour, dosbox, seconds=20):
    """Waits until the window shows a box of colour; returns its pixels."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if dosbox.poll() is not None:
            fail("DOSBox ended before the screen showed %r" % (colour,))
        shot = pixels(display, window)
        if shot is not None and colour_cells(shot, colour) >= ENOUGH_PIXELS:
            return shot
        time.sleep(0.1)
    fail("the screen did not show %r within %d s" % (colour, seconds))


def bar_row(shot):
    """The text row (16 pixels each) of the cursor bar's first pixel."""
    width, _, data = shot
    wanted = bytes(BAR)
    for i in range(0, len(data), 3):
        if data[i:i + 3] == wanted:
            return (i // 3) // width // 16
    return 0


def assemble(source, target):
    done = subprocess.run(["nasm", "-f", "bin", "-o", target, os.path.join(HERE, source)], capture_output=True)
    if done.returncode != 0:
        fail("nasm %s: %s" % (source, done.stderr.decode()))


def set_up(build, tmp, case):
    for drive in ("C", "D"):
        os.makedirs(os.path.join(tmp, drive))
    for name in ("KOB.COM", "KOBHOST.COM"):
        shutil.copy(os.path.join(build, name), os.path.join(tmp, "C", name))
    assemble("record_tail.asm", os.path.join(tmp, "C", "RECORD.COM"))
    assemble("fifty_rows.asm", os.path.join(tmp, "C", "ROWS50.COM"))
    if case.get("edit"):
        shutil.copy(os.path.join(tmp, "C", "RECORD.COM"), os.path.join(tmp, "C", "EDIT.COM"))
    with open(os.path.join(tmp, "C", "KOB.DEF"), "wb") as f:
        f.write(case["def"])
    for name, data in case["files"].items():
        path = os.path.join(tmp, *name.split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    batch = ("@echo off\r\ncls\r\nset EDITOR=%s\r\n" % case.get("editor", "RECORD") + case.get("before", "") +
             case.get("command", "KOBHOST /R KOB") + "\r\n" + dos_e2e.ERRORLEVEL_LADDER)
    with open(os.path.join(tmp, "C", "RUN.BAT"), "wb") as f:
        f.write(batch.encode("ascii"))
    with open(os.path.join(tmp, "dosbox.conf"), "w") as f:
        f.write(CONF)


def start_dosbox(display, tmp):
    if shutil.which("dosbox") is None:
        fail("dosbox is not installed (scripts/install-deps installs it)")
    command = ["dosbox", "-conf", os.path.join(tmp, "dosbox.conf"), "-c", "mount c " + os.path.join(tmp, "C"),
               "-c", "mount d " + os.path.join(tmp, "D"), "-c", "c:", "-c", "call RUN.BAT", "-c", "exit"]
    dosbox = subprocess.Popen(command, env=display.env(tmp), cwd=tmp, stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    window = find_window(display, dosbox)
    x(display, "xdotool", "windowfocus", "--sync", window)
    return dosbox, window


def find_window(display, dosbox):
    """DOSBox's window, once it shows. A search can end in an X error, with
    no window, when a window it lists goes before it is looked at, as SDL's
    first windows do while DOSBox starts: the search is then made again."""
    deadline = time.monotonic() + TIMEOUT
    why = "DOSBox ended first"
    while dosbox.poll() is None and time.monotonic() < deadline:
        try:
            found = x(display, "xdotool", "search", "--sync", "--onlyvisible", "--class", "dosbox",
                      timeout=max(1, deadline - time.monotonic()))
        except subprocess.TimeoutExpired:
            why = "none within %d s" % TIMEOUT
            break
        windows = found.stdout.decode().split()
        if windows:
            return windows[0]
        why = "xdotool: %s" % (found.stderr.decode().strip() or "code %d" % found.returncode)
        time.sleep(0.1)
    dosbox.kill()
    fail("no DOSBox window (%s)" % why)


def act(display, window, dosbox, steps):
    for step in steps:
        if step[0] == "wait":
            shot = wait_for(display, window, step[1], dosbox)
        elif step[0] == "keys":
            x(display, "xdotool", "key", "--delay", "60", *step[1])
        elif step[0] == "click":
            row = bar_row(shot) + 1  # the item below the cursor bar
            _, column, _, times = step
            x(display, "xdotool", "mousemove", "--window", window, str(column * 8 + 4), str(row * 16 + 8))
            x(display, "xdotool", "click", "--repeat", str(times), "--delay", "80", "1")


def run(build, name):
    case = CASES[name]
    display = Display()
    try:
        with tempfile.TemporaryDirectory(prefix="kob_dos_person_") as tmp:
            set_up(build, tmp, case)
            dosbox, window = start_dosbox(display, tmp)
            try:
                act(display, window, dosbox, case["steps"])
                dosbox.wait(timeout=TIMEOUT)
            except subprocess.TimeoutExpired:
                fail("DOSBox did not finish within %d s" % TIMEOUT)
            finally:
                if dosbox.poll() is None:
                    dosbox.kill()
                    dosbox.wait()
            check(tmp, case)
    finally:
        display.close()


def read(tmp, name):
    path = os.path.join(tmp, "C", name)
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return f.read().decode("cp932")


def check(tmp, case):
    codes = [int(w) for w in (read(tmp, "RC.TXT") or "").split()]
    if codes != [case.get("rc", 0)]:
        fail("exit code %r, expected %r" % (codes, [case.get("rc", 0)]))
    tails = (read(tmp, "TAILS.TXT") or "").split("\r\n")[:-1]
    if tails != case["tails"]:
        fail("the editor got %r, expected %r" % (tails, case["tails"]))


def screenshot(build, target):
    """Saves the menu of a per-drive definition with marks, as the README shows it."""
    case = {"def": lines(r"C:\DOC\MEMO.TXT ;memo", r"C:\DOC\PLAN$y$m.TXT ;this month's plan",
                         r"C:\SRC\*.C ;the sources", r"C:\LOG\ ;every log", r"C:\AUTOEXEC.BAT R;read only",
                         r"C:\CONFIG.SYS ;configuration"),
            "files": {"C/DOC/MEMO.TXT": b"m"}}
    display = Display()
    try:
        with tempfile.TemporaryDirectory(prefix="kob_dos_person_") as tmp:
            set_up(build, tmp, case)
            dosbox, window = start_dosbox(display, tmp)
            wait_for(display, window, BAR, dosbox)
            x(display, "xdotool", "key", "--delay", "60", "Down", "space", "Down", "space")
            time.sleep(1)
            wait_for(display, window, BAR, dosbox)
            x(display, "import", "-window", window, target)
            x(display, "xdotool", "key", "Escape")
            dosbox.wait(timeout=TIMEOUT)
    finally:
        display.close()


def main():
    if sys.argv[1] == "--list":
        print("\n".join(CASES))
        return
    build = os.path.abspath(sys.argv[1])
    if sys.argv[2] == "--shot":
        screenshot(build, sys.argv[3])
        return
    run(build, sys.argv[2])
    print("ok")


if __name__ == "__main__":
    main()
