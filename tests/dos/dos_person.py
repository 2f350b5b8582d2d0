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
HELP = (0, 170, 0)        # the keys box
HINT = (170, 170, 170)    # the hint line under a menu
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
# too, "command" the command in place of KOBHOST /R KOB, "path" the PATH
# and "tools" a folder of C: that holds the recorder as ED.COM. "console"
# are texts that KOBHOST's lines must leave on the text screen (read by
# SCREEN.COM after it). Steps that read the screen back, cell by cell,
# against the VGA BIOS's own font (saved by FONTS.COM before KOBHOST):
# ("see", BACKGROUND, [texts]) waits until each text shows on a row of that
# background colour; ("whole_words", BACKGROUND, text) until the words of
# text show in a box of that colour, in order, none cut. "size" is the
# text screen's columns and rows where they are not 80 x 25. With "grab"
# DOSBox holds the mouse once it is clicked (("grab",)), and moves it by
# ("push", DX, DY) pixels of relative motion; ("click_here", times) clicks
# where it is.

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
                         "tails": [], "rc": 127, "console": ["cannot find NOSUCHED", "set EDITOR to the editor"]},
    # DOSBox has no EDIT: the line says what to set.
    "no_edit_says_set_editor": {"def": THREE, "files": ABC, "editor": "", "steps": [MENU, ("keys", ["Return"])],
                                "tails": [], "rc": 127, "console": ["cannot find EDIT", "set EDITOR to the editor"]},
    # An EDITOR too long to read is told, not passed over for EDIT.
    "editor_too_long": {"def": THREE, "files": ABC, "editor": "RECORD " + "X" * 300, "edit": True,
                        "steps": [MENU, ("keys", ["Return"])], "tails": [], "rc": 126,
                        "console": ["EDITOR is longer than 255 bytes"]},
    # The editor's own words and the second path pass a command tail: the
    # first file is edited, the second told of, and the exit code says so.
    "editor_line_too_long": {"def": lines(r"C:\A.TXT ;short", r"C:\FOLDERNA\SUBFOLDE\FILE1.TXT ;long"),
                             "files": {"C/A.TXT": b"a", "C/FOLDERNA/SUBFOLDE/FILE1.TXT": b"f"},
                             "editor": "RECORD " + "A" * 100,
                             "steps": [MENU, ("keys", ["space", "space", "Return"])],
                             "tails": [" " + "A" * 100 + r" C:\A.TXT"], "rc": 126,
                             "console": [r"line for C:\FOLDERNA\SUBFOLDE\FILE1.TXT is longer than 126 bytes"]},
    # The editor's folder comes last in a PATH of 400 bytes.
    "long_path": {"def": THREE, "files": ABC, "editor": "ED", "tools": "TOOLS",
                  "path": ";".join(r"C:\NOWHERE\FOLDER%02d" % n for n in range(20)) + r";C:\TOOLS",
                  "steps": [MENU, ("keys", ["Return"])], "tails": [r" C:\A.TXT"]},
    # In 80 x 50 the mouse reaches every row: pushed to the bottom, the
    # pointer stops on row 49, the hint line, where a double click chooses
    # nothing (a range of 25 rows stops it on row 24, item 24), and Enter
    # then opens the cursor's item. The mouse moves by mickeys here, as in
    # DOSBox's default: a pointer that DOSBox does not hold is mapped to 25
    # rows whatever range the driver is given, so that case cannot be tried.
    "fifty_rows_mouse_range": {"def": numbered(60), "files": numbered_files(60), "before": "ROWS50\r\n",
                               "grab": True, "steps": [("grab",), MENU, ("push", 0, 2000), ("click_here", 2),
                                                       ("keys", ["Return"])], "tails": [r" C:\F01.TXT"]},
    # Without a Japanese display or KOBHOST's font, KOB's message shows in
    # English and a Japanese comment as one '?' a character.
    "english_without_japanese": {"def": lines(r"C:\GONE.TXT ;今日のメモ"), "files": {},
                                 "steps": [MENU, ("see", BAR, [r"C:\GONE.TXT", ":?????"]), ("keys", ["Return"]),
                                           ("wait", MESSAGE),
                                           ("see", MESSAGE, [r"[C:\GONE.TXT] does not exist. Opening it as a new file"]),
                                           ("keys", ["space"])],
                                 "tails": [r" C:\GONE.TXT"]},
    # A DOS/V display: KOBHOST draws CP932 as it is into the virtual buffer,
    # which shows only when it is refreshed; a DOS with a lead-byte table
    # gets CP932 at B800h; with /E KOB's message comes in English all the
    # same, the comment in Japanese.
    "dosv_buffer": {"def": lines(r"C:\GONE.TXT ;今日のメモ"), "files": {}, "before": "DOSV\r\n",
                    "steps": [MENU, ("see_cp932", BAR, [":今日のメモ"]), ("keys", ["Return"]), ("wait", MESSAGE),
                              ("see_cp932", MESSAGE, [r"[C:\GONE.TXT]は存在しません. 新規オープンします"]),
                              ("keys", ["space"])],
                    "tails": [r" C:\GONE.TXT"]},
    "dbcs_lead_bytes": {"def": lines(r"C:\GONE.TXT ;今日のメモ"), "files": {}, "before": "DOSV T\r\n",
                        "steps": [MENU, ("see_cp932", BAR, [":今日のメモ"]), ("keys", ["Return"]), ("wait", MESSAGE),
                                  ("see_cp932", MESSAGE, [r"[C:\GONE.TXT]は存在しません. 新規オープンします"]),
                                  ("keys", ["space"])],
                        "tails": [r" C:\GONE.TXT"]},
    "dosv_english": {"def": lines(r"C:\GONE.TXT ;今日のメモ"), "files": {}, "before": "DOSV\r\n",
                     "command": "KOBHOST /E /R KOB",
                     "steps": [MENU, ("see_cp932", BAR, [":今日のメモ"]), ("keys", ["Return"]), ("wait", MESSAGE),
                               ("see_cp932", MESSAGE, [r"[C:\GONE.TXT] does not exist."]), ("keys", ["space"])],
                     "tails": [r" C:\GONE.TXT"]},
    # On a plain VGA with KOBHOST's font the boxes come in graphics mode, in
    # Japanese; Esc and the message's key give back the DOS screen as it was,
    # in its text mode.
    "japanese_font": {"def": lines(r"C:\GONE.TXT ;今日のメモ"), "files": {}, "font": True,
                      "before": "echo MARK1234\r\n",
                      "steps": [MENU, ("see_font", BAR, [":今日のメモ"]), ("keys", ["Return"]), ("wait", MESSAGE),
                                ("see_font", MESSAGE, [r"[C:\GONE.TXT]は存在しません. 新規オープンします"]),
                                ("keys", ["space"])],
                      "tails": [r" C:\GONE.TXT"], "console": ["MARK1234"]},
    "japanese_font_escape": {"def": lines(r"C:\GONE.TXT ;今日のメモ"), "files": {}, "font": True,
                             "before": "echo MARK1234\r\n",
                             "steps": [MENU, ("see_font", BAR, ["今日のメモ"]), ("keys", ["Escape"])],
                             "tails": [], "console": ["MARK1234"]},
    # /T keeps the text mode, font or not: English, and '?' for the comment.
    "text_only": {"def": lines(r"C:\GONE.TXT ;今日のメモ"), "files": {}, "font": True,
                  "command": "KOBHOST /T /R KOB",
                  "steps": [MENU, ("see", BAR, [":?????"]), ("keys", ["Return"]), ("wait", MESSAGE),
                            ("see", MESSAGE, [r"[C:\GONE.TXT] does not exist."]), ("keys", ["space"])],
                  "tails": [r" C:\GONE.TXT"]},
    # In 40 columns the hint line keeps its way out and the keys box wraps
    # at blanks.
    "forty_columns": {"def": THREE, "files": ABC, "before": "COLS40\r\n", "size": (40, 25),
                      "steps": [MENU, ("see", HINT, ["Esc quit"]), ("keys", ["question"]), ("wait", HELP),
                                ("whole_words", HELP, "DosHelp"), ("keys", ["space", "Return"])],
                      "tails": [r" C:\A.TXT"]},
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


def bar_row(shot, rows):
    """The text row of the cursor bar's first pixel, on a screen of rows."""
    width, height, data = shot
    wanted = bytes(BAR)
    for i in range(0, len(data), 3):
        if data[i:i + 3] == wanted:
            return (i // 3) // width // (height // rows)
    return 0


# --- reading the screen back -------------------------------------------------
#
# A cell's pixels against a font's glyphs: a pixel is set where it is not the
# background's colour, and a glyph is one byte a pixel row, its top bit the
# left. DOSBox may scale a mode to its window: the cell's size is the
# window's over the screen's columns and rows.

def load_font(path):
    """The 256 glyphs of a VGA font file (FONTS.COM), as bytes each."""
    with open(path, "rb") as f:
        data = f.read()
    height = len(data) // 256
    return [data[c * height:(c + 1) * height] for c in range(256)]


def cell_bits(shot, size, column, row, height, background, wide=1):
    """The glyph that a cell (wide cells across) shows, as one int a pixel row."""
    width, window_height, data = shot
    cell_width, cell_height = width // size[0], window_height // size[1]
    wanted = bytes(background)
    rows = []
    for line in range(height):
        y = row * cell_height + line * cell_height // height
        bits = 0
        for bit in range(8 * wide):
            x = column * cell_width + bit * cell_width // 8
            i = (y * width + x) * 3
            bits = bits << 1 | (data[i:i + 3] != wanted)
        rows.append(bits)
    return tuple(rows)


def screen_rows(shot, size, font, background):
    """Each text row of the screen as the characters the VGA font shows on
    background; a cell of another background, or of no printable
    character's glyph, reads as NUL."""
    height = len(font[0])
    glyphs = {}
    for c in list(range(32, 127)) + list(range(256)):
        glyphs.setdefault(tuple(font[c]), chr(c) if 32 <= c < 127 else "\0")
    return ["".join(glyphs.get(cell_bits(shot, size, column, row, height, background), "\0")
                    for column in range(size[0])) for row in range(size[1])]


def screen_cp932(shot, size, font, background):
    """Each text row as the CP932 text of the bytes whose VGA glyphs it
    shows: what a DOS/V display's buffer held, copied to B800h."""
    height = len(font[0])
    glyphs = {}
    for c in list(range(32, 127)) + list(range(128, 256)) + list(range(32)) + [127]:
        glyphs.setdefault(tuple(font[c]), c)
    return [bytes(glyphs.get(cell_bits(shot, size, column, row, height, background), 0)
                  for column in range(size[0])).decode("cp932", "replace").replace("\ufffd", "\0")
            for row in range(size[1])]


# KOBHOST's own font (KOBFONT.FNT, texts/gen_font.py): 256 half-width
# glyphs of 16 rows by their byte, then the full-width glyphs of 16 rows of
# two bytes by CP932 lead and trail byte.
FONT_LEADS = list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD))
FONT_TRAIL = 0x40
FONT_TRAILS = 0xFD - FONT_TRAIL
GRAPHICS = (80, 30)  # mode 12h's cells


def font_glyphs(font, text):
    """The glyphs KOBHOST draws text with, one (rows, cells) a character."""
    out, data = [], text.encode("cp932")
    i = 0
    while i < len(data):
        if data[i] in FONT_LEADS and i + 1 < len(data):
            at = 256 * 16 + (FONT_LEADS.index(data[i]) * FONT_TRAILS + data[i + 1] - FONT_TRAIL) * 32
            out.append((tuple(font[at + 2 * r] << 8 | font[at + 2 * r + 1] for r in range(16)), 2))
            i += 2
        else:
            out.append((tuple(font[data[i] * 16:data[i] * 16 + 16]), 1))
            i += 1
    return out


def font_shows(shot, font, background, text):
    """True when a row of the graphics screen shows text in KOBHOST's font
    on background, each cell read back against the font's glyph."""
    glyphs = font_glyphs(font, text)
    width = sum(cells for _, cells in glyphs)
    for row in range(GRAPHICS[1]):
        for column in range(GRAPHICS[0] - width + 1):
            at = column
            for rows, cells in glyphs:
                if cell_bits(shot, GRAPHICS, at, row, 16, background, cells) != rows:
                    break
                at += cells
            else:
                return True
    return False


def check_font(display, window, font, background, texts):
    deadline = time.monotonic() + 5
    for corner in ("638", "639"):
        x(display, "xdotool", "mousemove", "--window", window, corner, "479")
    while True:
        shot = pixels(display, window)
        missing = [t for t in texts if shot is None or not font_shows(shot, font, background, t)]
        if not missing:
            return
        if time.monotonic() > deadline:
            fail("the screen does not show %r in KOBHOST's font" % missing)
        time.sleep(0.2)


def text_of(name):
    """A text of texts/texts.txt, as KOB's build reads it (ASCII texts only)."""
    with open(os.path.join(HERE, "..", "..", "texts", "texts.txt"), encoding="utf-8") as f:
        for line in f:
            if line.startswith(name + " "):
                return line[len(name) + 2:line.rindex('"')].replace("\\n", "\n").replace("\\t", "\t")
    fail("no text " + name)


def shot_height(display, window):
    shot = pixels(display, window)
    return shot[1] if shot is not None else 400


def seen(rows, texts):
    return all(any(t in row for row in rows) for t in texts)


def whole_words(rows, text):
    """True when the words of text show in the rows, in order, none cut."""
    words = " ".join(piece for row in rows for piece in row.split("\0")).split()
    wanted = text.split()
    return any(words[i:i + len(wanted)] == wanted for i in range(len(words)))


def check_screen(display, window, size, font, background, test, what, grab=False, read=None):
    deadline = time.monotonic() + 5
    if not grab:  # the mouse's pointer, off the boxes' text: the bottom right corner
        for corner in ("638", "639"):
            x(display, "xdotool", "mousemove", "--window", window, corner, str(shot_height(display, window) - 1))
    while True:
        shot = pixels(display, window)
        rows = (read or screen_rows)(shot, size, font, background) if shot is not None else []
        if test(rows):
            return
        if time.monotonic() > deadline:
            shown = "\n".join(row.replace("\0", ".") for row in rows)
            fail("the screen does not show %s:\n%s" % (what, shown))
        time.sleep(0.2)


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
    for source, name in (("fifty_rows.asm", "ROWS50"), ("forty_columns.asm", "COLS40"),
                         ("screen_text.asm", "SCREEN"), ("vga_fonts.asm", "FONTS"),
                         ("dosv_standin.asm", "DOSV")):
        assemble(source, os.path.join(tmp, "C", name + ".COM"))
    if case.get("font"):
        if not os.path.exists(os.path.join(build, "KOBFONT.FNT")):
            fail("KOBFONT.FNT was not built (scripts/install-deps installs pcf2bdf and xfonts-shinonome)")
        shutil.copy(os.path.join(build, "KOBFONT.FNT"), os.path.join(tmp, "C", "KOBFONT.FNT"))
    if case.get("tools"):
        os.makedirs(os.path.join(tmp, "C", case["tools"]))
        shutil.copy(os.path.join(tmp, "C", "RECORD.COM"), os.path.join(tmp, "C", case["tools"], "ED.COM"))
    if case.get("edit"):
        shutil.copy(os.path.join(tmp, "C", "RECORD.COM"), os.path.join(tmp, "C", "EDIT.COM"))
    with open(os.path.join(tmp, "C", "KOB.DEF"), "wb") as f:
        f.write(case["def"])
    for name, data in case["files"].items():
        path = os.path.join(tmp, *name.split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    path = "set PATH=%s\r\n" % case["path"] if "path" in case else ""
    batch = ("@echo off\r\nFONTS\r\ncls\r\nset EDITOR=%s\r\n" % case.get("editor", "RECORD") + path +
             case.get("before", "") + case.get("command", "KOBHOST /R KOB") + "\r\n" + dos_e2e.ERRORLEVEL_LADDER +
             ("SCREEN\r\n" if "console" in case else ""))
    with open(os.path.join(tmp, "C", "RUN.BAT"), "wb") as f:
        f.write(batch.encode("ascii"))
    with open(os.path.join(tmp, "dosbox.conf"), "w") as f:
        f.write(CONF.replace("autolock=false", "autolock=true") if case.get("grab") else CONF)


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


def act(display, window, dosbox, case, tmp):
    size = case.get("size", (80, 25))
    font = None
    for step in case["steps"]:
        if step[0] == "wait":
            shot = wait_for(display, window, step[1], dosbox)
        elif step[0] == "keys":
            x(display, "xdotool", "key", "--delay", "60", *step[1])
        elif step[0] == "grab":  # DOSBox takes the mouse at a click
            time.sleep(1)
            x(display, "xdotool", "mousemove", "--window", window, "10", "10")
            x(display, "xdotool", "click", "1")
        elif step[0] == "push":  # moves a held mouse by steps of 50 pixels
            for _ in range(max(abs(step[1]), abs(step[2])) // 50):
                x(display, "xdotool", "mousemove_relative", "--", str(50 * (step[1] > 0) - 50 * (step[1] < 0)),
                  str(50 * (step[2] > 0) - 50 * (step[2] < 0)))
                time.sleep(0.05)
            time.sleep(0.2)
        elif step[0] == "click_here":
            x(display, "xdotool", "click", "--repeat", str(step[1]), "--delay", "80", "1")
        elif step[0] == "click":
            _, column, row, times = step
            if row is None:
                row = bar_row(shot, size[1]) + 1  # the item below the cursor bar
            cell_width, cell_height = shot[0] // size[0], shot[1] // size[1]
            x(display, "xdotool", "mousemove", "--window", window, str(column * cell_width + cell_width // 2),
              str(row * cell_height + cell_height // 2))
            x(display, "xdotool", "click", "--repeat", str(times), "--delay", "80", "1")
        else:
            font = font or load_font(os.path.join(tmp, "C", "VGA16.FNT" if size[1] <= 25 else "VGA8.FNT"))
            if step[0] == "see_font":
                with open(os.path.join(tmp, "C", "KOBFONT.FNT"), "rb") as f:
                    check_font(display, window, f.read(), step[1], step[2])
            elif step[0] == "see_cp932":
                check_screen(display, window, size, font, step[1], lambda rows: seen(rows, step[2]), repr(step[2]),
                             case.get("grab"), screen_cp932)
            elif step[0] == "see":
                check_screen(display, window, size, font, step[1], lambda rows: seen(rows, step[2]), repr(step[2]),
                             case.get("grab"))
            else:
                text = text_of(step[2])
                check_screen(display, window, size, font, step[1], lambda rows: whole_words(rows, text),
                             "the whole words of " + step[2], case.get("grab"))


def run(build, name):
    case = CASES[name]
    display = Display()
    try:
        with tempfile.TemporaryDirectory(prefix="kob_dos_person_") as tmp:
            set_up(build, tmp, case)
            dosbox, window = start_dosbox(display, tmp)
            try:
                act(display, window, dosbox, case, tmp)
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


def read(tmp, name, encoding="cp932"):
    path = os.path.join(tmp, "C", name)
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return f.read().decode(encoding)


def check(tmp, case):
    codes = [int(w) for w in (read(tmp, "RC.TXT") or "").split()]
    if codes != [case.get("rc", 0)]:
        fail("exit code %r, expected %r" % (codes, [case.get("rc", 0)]))
    tails = (read(tmp, "TAILS.TXT") or "").split("\r\n")[:-1]
    if tails != case["tails"]:
        fail("the editor got %r, expected %r" % (tails, case["tails"]))
    console = read(tmp, "SCREEN.TXT", "latin-1") or ""
    for text in case.get("console", []):
        if text not in console:
            fail("the screen lacks %r:\n%s" % (text, "\n".join(console[i:i + 80] for i in range(0, len(console), 80))))


def screenshot(build, target):
    """Saves the menu of a per-drive definition with Japanese comments and
    marks, drawn in KOBHOST's font, as doc/dos.md shows it."""
    case = {"def": lines(r"C:\DOC\MEMO.TXT ;今日のメモ", r"C:\DOC\PLAN$y$m.TXT ;今月の予定",
                         r"C:\SRC\*.C ;ソース一式", r"C:\LOG\ ;ログ全部", r"C:\AUTOEXEC.BAT R;読むだけ",
                         r"C:\CONFIG.SYS ;設定"),
            "files": {"C/DOC/MEMO.TXT": b"m"}, "font": True}
    display = Display()
    try:
        with tempfile.TemporaryDirectory(prefix="kob_dos_person_") as tmp:
            set_up(build, tmp, case)
            dosbox, window = start_dosbox(display, tmp)
            wait_for(display, window, BAR, dosbox)
            x(display, "xdotool", "key", "--delay", "60", "Down", "space", "Down", "space")
            time.sleep(1)
            wait_for(display, window, BAR, dosbox)
            x(display, "xdotool", "mousemove", "--window", window, "639", "479")
            time.sleep(0.3)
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
