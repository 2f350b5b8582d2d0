#!/usr/bin/env python3
"""End-to-end tests: KOB under kob-host --script, transcripts compared.

Each case runs kob.exe (copied into a fresh temporary folder, which is drive
C:) under kob-host with a script, and compares the transcript with
expected/NAME.jsonl, in which $DIR stands for the temporary folder. A few
cases drive KOB through a small host of their own instead, to see what KOB
does when the link breaks.

    e2e.py BUILD_DIR CASE       run one case
    e2e.py BUILD_DIR --update   rewrite every expected transcript
    e2e.py --list               name every case, one a line (CMake asks)
"""

import fcntl
import functools
import json
import os
import pty
import re
import resource
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import termios
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TIMEOUT = 10  # seconds: a run that takes longer hangs

# An entry file line: CP932 text, CR LF.
def lines(*texts):
    return "".join(t + "\r\n" for t in texts).encode("cp932")

CASES = {
    # Three entries on drive C; the first and third are marked and opened.
    # MEMO.TXT exists, NEW.TXT (read-only, mode 2) does not: it is announced
    # and opened as new.
    "typical_run": dict(
        definition=lines(r"C:\DOC\MEMO.TXT ;memo", r"C:\DOC\PLAN.TXT R;plan", r"C:\DOC\NEW.TXT R;new"),
        files=["DOC/MEMO.TXT", "DOC/PLAN.TXT"],
        script="menu 2 1\nmenu 2 3\nmenu 0 1\n",
        rc=0),
    # No host answers: the banner, exit 1, and nothing else is asked.
    "absent_host": dict(
        definition=lines(r"C:\A.TXT"), options=["--absent"], script="",
        rc=1, stdout="このプログラムの動作にはVemo 1.30以上が必要です."),
    # Argument zero without '.': a message on standard error, exit 1.
    "no_dot_in_argument_zero": dict(
        program="kob", definition=lines(r"C:\A.TXT"), script="",
        rc=1, stderr="PSPが破壊されています"),
    # No definition file: KOB shows why and ends with 0 (dos_rc: as it does
    # on DOS), and kob-host names it and exits 2.
    "missing_definition": dict(definition=None, script="menu 0 1\n", rc=2, dos_rc=0,
                               stderr="kob.def: cannot read the definition file: No such file or directory"),
    # A toggle on C:, a move to D: (which drops C:'s marks), and a choice of
    # a directory entry there: all of its files are opened.
    "toggle_drive_directory": dict(
        definition=lines(r"C:\TOP.TXT ;top", r"D:\SRC\ ;sources", r"D:\SRC\*.H ;headers"),
        files=["TOP.TXT", "d/SRC/A.C", "d/SRC/B.C", "d/SRC/X.H", "d/SRC/SUB/IGNORED.C"],
        options=["--drive", "D=$DIR/d"],
        script="menu 2 1\nmenu 1 2\nmenu 0 1\n",
        rc=0),
    # A wildcard entry answered by the script's list, and an open answered 2
    # (the host asks for a command and the open again).
    "script_list_and_retry": dict(
        definition=lines(r"C:\LOG\*.LOG ;logs"),
        script="menu 0 1\nlist C:\\LOG\\表.LOG C:\\LOG\\B.LOG\nopen 2\n",
        rc=0),
    # --argv0 names the program: KOB looks for the definition file after it.
    "argument_zero_option": dict(
        definition=lines(r"C:\A.TXT"), options=["--argv0", "$DIR/work.exe"], script="", rc=2,
        stderr="/work.def: cannot read the definition file: No such file or directory"),
    # The host version decides how a toggle is read: 1.30 reports an index.
    "old_host_toggle": dict(
        definition=lines(r"C:\A.TXT ;a", r"C:\B.TXT ;b"), options=["--host-version", "1.30"],
        script="menu 2 1\nmenu -1\n", rc=0),
    # Double-byte characters whose second byte is 'R' (コ) or '\' (表) in
    # paths, every entry marked and opened: コ before the ';' is no 'R'
    # marker (BAR's 'R' is one); a path ending in 表 is a file, one ending in
    # 表\ a folder; an unknown macro "$表" vanishes whole.
    "double_byte_paths": dict(
        definition=lines(r"C:\Wコ;x", r"C:\BAR;note", r"C:\DOC\表 ;file", r"C:\DIR\表\ ;folder",
                         r"C:\L$表.TXT ;macro"),
        files=["Wコ", "BAR", "DOC/表", "DIR/表/A.TXT", "L.TXT"],
        script="menu 2 1\nmenu 2 2\nmenu 2 3\nmenu 2 4\nmenu 2 5\nmenu 0 1\n",
        rc=0),
    # An unknown macro before a separator or a wildcard: only the '$' goes.
    "unknown_macro_before_separator": dict(
        definition=lines(r"C:\DIR$\F.TXT ;file", r"C:\X$* ;list"),
        files=["DIR/F.TXT", "XA.TXT", "XB.TXT"],
        script="menu 2 1\nmenu 2 2\nmenu 0 1\n", rc=0),
    # The rest of a line past its 255th byte belongs to it: neither a
    # remark's tail nor a long comment's makes an entry or a directive.
    "long_line_tail": dict(
        definition=lines(";" + "x" * 254 + r"C:\SECRET\KEY.TXT ;key",
                         ";" + "x" * 254 + "@DispMode Merge",
                         r"C:\A.TXT ;" + "c" * 250 + r"D:\B.TXT",
                         r"C:\LAST.TXT ;last"),
        script="menu -1\n", rc=0),
    # The directive is found wherever its line lies: after other drives'
    # entries, a long remark that runs across the reader's blocks, and '@'s
    # that start no line.
    "merge_directive_late": dict(
        definition=lines(r"C:\A.TXT ;a@DispMode Merge", ";" + "x" * 600 + "@DispMode Merge",
                         r"D:\B.TXT ;b", " @DispMode Merge", "@DispMode Merge"),
        script="menu -1\n", rc=0),
    # A NUL would cut the path and hide the 'R' marker after it: the line is
    # left out, and kob-host says so at the start.
    "nul_in_entry_line": dict(
        definition=b"C:\\EVIL\0.TXT R;x\r\nC:\\OK.TXT ;ok\r\n",
        script="menu -1\n", rc=0,
        stderr="kob-host: $DIR/kob.def:1: the line holds a NUL byte; KOB leaves the line out\n"),
    # Lines that end in a bare LF, as files written on Linux do: the path
    # ends at the LF, and a path of 79 bytes still fits.
    "bare_line_feed": dict(
        definition=b"C:\\LF.TXT\nC:\\" + b"P" * 76 + b"\n",
        files=["LF.TXT"],
        script="menu 0 1\n", rc=0),
    # A comment cut at 127 bytes keeps whole characters only.
    "comment_cut_whole_character": dict(
        definition=lines(r"C:\A.TXT ;" + "日" * 70),
        script="menu -1\n", rc=0),
    # 100 entries with long Japanese comments: the ones MenuBuffer cannot
    # hold are counted in a message before the first menu, once a run.
    "menu_buffer_full": dict(
        definition=lines(*[r"C:\F%d.TXT ;" % i + "日本語のコメント" * 8 for i in range(100)]),
        script="menu 2 1\nmenu -1\n", rc=0),
    # A definition path that is no regular file is a file that can't be
    # read: a folder would read as empty, a FIFO or a device never end.
    "definition_is_a_folder": dict(definition_kind="folder", expect="missing_definition",
                                   script="menu 0 1\n", rc=2, stderr="kob.def: cannot read the definition file: not a regular file"),
    "definition_is_a_fifo": dict(definition_kind="fifo", expect="missing_definition",
                                 script="menu 0 1\n", rc=2, stderr="kob.def: cannot read the definition file: not a regular file"),
    "definition_is_a_device": dict(definition_kind="device", expect="missing_definition",
                                   script="menu 0 1\n", rc=2, stderr="kob.def: cannot read the definition file: not a regular file"),
    # A CP932 definition whose lines KOB will leave out: each is told at the
    # start, as a UTF-8 file's are, and the menu shows the rest.
    "cp932_lines_kob_leaves_out": dict(
        definition=lines("C:\\" + "長" * 40 + ".TXT ;long", r"C:\A,B.TXT ;comma", r"C:\OK.TXT ;ok"),
        options=["--definition", "$DIR/kob.def"], script="", rc=0,
        stderr="kob.def:1: the path is 87 bytes long, past the 79 that KOB takes; KOB leaves the line out\n"
               "kob-host: $DIR/kob.def:2: the path holds a ','",
        check=lambda records: [[e.split()[0] for e in r["entries"][1:]] for r in records
                               if r.get("call") == "menu"] == [["C:\\OK.TXT"]] or fail("the menus: %r" % records)),
    # The same lines in the definition file KOB reads itself, beside the
    # program: each is told at the start all the same.
    "cp932_lines_kob_leaves_out_beside_the_program": dict(
        definition=lines("C:\\" + "長" * 40 + ".TXT ;long", r"C:\A,B.TXT ;comma", r"C:\OK.TXT ;ok"),
        script="", rc=0,
        stderr="kob-host: $DIR/kob.def:1: the path is 87 bytes long, past the 79 that KOB takes; KOB leaves the line "
               "out\nkob-host: $DIR/kob.def:2: the path holds a ',', which would end a menu item; KOB leaves the line out\n",
        check=lambda records: [[e.split()[0] for e in r["entries"][1:]] for r in records
                               if r.get("call") == "menu"] == [["C:\\OK.TXT"]] or fail("the menus: %r" % records)),
    # A program in a folder with a Japanese name: its path reaches the host
    # in CP932, as every path of KOB's does.
    "program_in_japanese_folder": dict(program="日本語/kob.exe", definition=None, script="", rc=2,
                                       stderr="/日本語/kob.def: cannot read the definition file"),
}

# A host at fault (the script's fault lines). Where the reply breaks the wire
# format the link ends KOB with a message and exit code 1; answers that are
# well formed but out of range get what KOB gives any such answer.
LOGS = lines(r"C:\A.TXT ;a", r"C:\LOG\*.LOG ;logs")
LOG_FILES = ["A.TXT", "LOG/A.LOG", "LOG/B.LOG"]
LONG_NAME = "C:\\LOG\\" + "L" * 248 + ".LOG"  # 256 bytes: one past the longest path
LINK_GONE = "the link to kob-host closed in the middle of the run"
MALFORMED = "kob-host answered a malformed message"
FAULT_CASES = {
    # The menu results and cursors that no menu gives: a result past the
    # last (the host is told, the run ends normally), and toggles of cursors
    # far off the table (ignored, the menu shown again unchanged).
    "fault_menu_result_out_of_range": dict(script="menu 300\n", rc=0),
    "fault_menu_result_most_negative": dict(script="menu -32768\n", rc=0),
    "fault_menu_cursor_out_of_range": dict(script="menu 2 30000\nmenu 2 65535\nmenu 2 -32768\nmenu 0 1\n", rc=0),
    # Names longer than a path may be are passed over; the others are opened.
    "fault_name_too_long": dict(
        script="menu 0 2\nlist C:\\LOG\\A.LOG %s %s C:\\LOG\\B.LOG\n" % (LONG_NAME, "C:\\" + "X" * 2000),
        rc=0),
    # File lists that break the wire format.
    "fault_list_count_above_names": dict(
        script="menu 0 2\nlist --count 3 C:\\LOG\\A.LOG C:\\LOG\\B.LOG\n", rc=1,
        stderr=MALFORMED + " (a file list with fewer names than its count)"),
    "fault_list_count_below_names": dict(
        script="menu 0 2\nlist --count 1 C:\\LOG\\A.LOG C:\\LOG\\B.LOG\n", rc=1,
        stderr=MALFORMED + " (a file list with more names than its count)"),
    "fault_list_count_without_names": dict(
        script="menu 0 2\nlist --count 65535\n", rc=1, stderr=MALFORMED + " (a file list too large"),
    "fault_name_unterminated": dict(
        script="menu 0 2\nlist --unterminated C:\\LOG\\A.LOG\n", rc=1,
        stderr=MALFORMED + " (a file-list name without its NUL)"),
    # Replies spoiled at one call: the link closed before the installation
    # check's answer and in the middle of the menus; replies cut short,
    # padded, emptied and of another version.
    "fault_hangup_at_check": dict(script="hangup\n", rc=1, stderr=LINK_GONE),
    "fault_hangup_at_menu": dict(script="menu 2 1\nhangup 5\n", rc=1, stderr=LINK_GONE),
    "fault_hangup_at_open": dict(script="menu 0 1\nhangup 5\n", rc=1, stderr=LINK_GONE),
    "fault_reply_shorter_than_header": dict(script="reply-size 27 2\n", rc=1,
                                            stderr=MALFORMED + " (shorter than its header)"),
    "fault_reply_longer_than_header_says": dict(script="reply-size 29 4\n", rc=1,
                                                stderr=MALFORMED + " (wrong length)"),
    "fault_reply_longer_than_any_message": dict(script="reply-size 65561 3\n", rc=1,
                                                stderr=MALFORMED + " (longer than any message)"),
    "fault_reply_empty": dict(script="reply-size 0 2\n", rc=1, stderr=LINK_GONE),
    "fault_list_reply_cut": dict(script="menu 0 2\nreply-size 40 5\n", rc=1, stderr=MALFORMED + " (wrong length)"),
    "fault_reply_of_another_version": dict(script="menu 2 1\nreply-version 2 5\n", rc=1,
                                           stderr="kob-host speaks link version 2; this KOB speaks version {wire}"),
}
for _name, _case in FAULT_CASES.items():
    CASES[_name] = dict(definition=LOGS, files=LOG_FILES, **_case)

# Files on disk whose names DOS cannot hold: a reserved character, a control
# character, no CP932 form that names the file again (the wave dash comes back
# as the full-width tilde), not UTF-8. Each is left out of the list, counted
# and told, and the ordinary file beside them still opens. Were they listed,
# KOB would open "C:\DROP\" joined with "..\X", which is C:\X.
HOSTILE_NAMES = ["..\\X", "A:B", "a*b", "new\nline", "esc\x1b]0;title\x07", "\u301c.TXT", "\udcff.TXT"]
LEFT_OUT = "names left out of the list (%d that DOS cannot hold, %d past KOB's 64 KB host area)"
CASES["list_leaves_out_names_dos_cannot_hold"] = dict(
    definition=lines(r"C:\DROP\ ;drop"), files=["X", "DROP/OK.TXT"] + ["DROP/" + n for n in HOSTILE_NAMES],
    script="menu 0 1\n", rc=0, stderr="kob-host: C:\\DROP\\*.*: 7 " + LEFT_OUT % (7, 0))
# Anyone who can drop a file into C:\DROP\ names it so that the entry C:\DROP\*
# opens C:\SECRET.TXT, or makes C:\NEW.TXT: only C:\DROP\OK.TXT opens.
CASES["list_name_cannot_climb_out"] = dict(
    definition=lines(r"C:\DROP\* ;drop"),
    files=["SECRET.TXT", "DROP/OK.TXT", "DROP/..\\SECRET.TXT", "DROP/..\\..\\NEW.TXT"],
    script="menu 0 1\n", rc=0, stderr="kob-host: C:\\DROP\\*: 2 " + LEFT_OUT % (2, 0))


# Cases whose transcripts are too long to keep: a check reads the records.
def kept_in_host_area(names):
    """How many of names fit KOB's 64 KB host area with their far pointers."""
    used = kept = 0
    while kept < len(names) and used + len(names[kept]) + 5 <= 0x10000:
        used += len(names[kept]) + 5
        kept += 1
    return kept


def opens_check(count):
    """Every one of count opens finds its file."""
    def check(records):
        found = sum(1 for r in records if r.get("call") == "open" and r["result"] == 0)
        if found != count:
            fail("%d files opened, expected %d" % (found, count))
    return check


def left_out_check(names, opens):
    """The one file list holds the names that fit, counts the others, and
    KOB opens them if opens (a name too long for a path is passed over)."""
    kept = kept_in_host_area(names)
    def check(records):
        lists = [r for r in records if r.get("call") == "file_list"]
        if len(lists) != 1 or lists[0]["names"] != names[:kept] or lists[0].get("left_out") != len(names) - kept:
            fail("the file list: %r" % [(len(r["names"]), r.get("left_out")) for r in lists])
        opens_check(kept if opens else 0)(records)
    return check, len(names) - kept


MANY = ["C:\\MANY\\F%04d.TXT" % i for i in range(5000)]
_check, _cut = left_out_check(MANY, True)
CASES["list_cut_to_host_area"] = dict(
    definition=lines(r"C:\MANY\ ;many"), files=[n[3:].replace("\\", "/") for n in MANY], script="menu 0 1\n",
    rc=0, stderr="kob-host: C:\\MANY\\*.*: %d %s" % (_cut, LEFT_OUT % (0, _cut)), check=_check)
# A script's list line too long for the host area gets the same; KOB passes
# over the names it keeps, each too long for a path.
LONG_NAMES = ["C:\\%03d" % i + "N" * 996 for i in range(70)]
_check, _cut = left_out_check(LONG_NAMES, False)
CASES["script_list_cut_to_host_area"] = dict(
    definition=lines(r"C:\LOG\*.LOG ;logs"), script="menu 0 1\nlist " + " ".join(LONG_NAMES) + "\n", rc=0,
    stderr="kob-host: C:\\LOG\\*.LOG: %d %s" % (_cut, LEFT_OUT % (0, _cut)), check=_check)

# Upper-case paths in a large tree: 1,000 opens below a folder of 20,000
# names, each spelled in another case than on disk. Reading that folder for
# every open takes far longer than the case may run.
CASES["lookup_ignoring_case_scales"] = dict(
    definition=lines(r"C:\BIG\SUB\*.TXT ;all"),
    files=["big/n%05d" % i for i in range(20000)] + ["big/sub/F%04d.TXT" % i for i in range(1000)],
    script="menu 0 1\n", rc=0, check=opens_check(1000))

# Cases without kob-host: KOB alone, or KOB under a host of the test's own.
OWN_HOST_CASES = ["kob_host_exit_codes", "messages_follow_the_locale", "no_link", "link_closed_mid_run", "host_of_another_version", "reply_of_wrong_size"]


def fail(why):
    print("FAIL: " + why)
    sys.exit(1)


# How a definition path that is no regular file is made.
DEFINITION_KINDS = {
    "folder": os.mkdir,
    "fifo": os.mkfifo,
    "device": lambda path: os.symlink("/dev/zero", path),
}


def prepare(build, case, tmp):
    program = os.path.join(tmp, case.get("program", "kob.exe"))
    os.makedirs(os.path.dirname(program), exist_ok=True)
    shutil.copy(os.path.join(build, "kob.exe"), program)
    definition = case.get("definition")
    definition_path = (os.path.splitext(program)[0] + ".def" if "." in os.path.basename(program)
                       else program + ".def")
    if definition is not None:
        with open(definition_path, "wb") as f:
            f.write(definition)
    if "definition_kind" in case:
        DEFINITION_KINDS[case["definition_kind"]](definition_path)
    for name in case.get("files", []):
        path = os.path.join(tmp, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write("x\n")
    return program


def run_case(build, name, update):
    case = CASES[name]
    with tempfile.TemporaryDirectory(prefix="kob_e2e_") as tmp:
        tmp = os.path.realpath(tmp)
        program = prepare(build, case, tmp)
        script = os.path.join(tmp, "script.txt")
        with open(script, "w", encoding="utf-8") as f:
            f.write(case["script"])
        transcript = os.path.join(tmp, "transcript.jsonl")
        options = [o.replace("$DIR", tmp) for o in case.get("options", [])]
        command = [os.path.join(build, "kob-host"), "--script", script, "--transcript", transcript,
                   "--drive", "C=" + tmp] + options + ["--", program]
        try:
            done = subprocess.run(command, cwd=tmp, capture_output=True, timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            fail("the run did not end within %d s" % TIMEOUT)
        with open(transcript, encoding="utf-8", errors="surrogateescape") as f:
            got = f.read().replace(tmp, "$DIR")
    check_streams(done, case, build, tmp)
    if "check" in case:
        case["check"]([json.loads(line) for line in got.splitlines()])
        return
    expected_path = os.path.join(HERE, "expected", case.get("expect", name) + ".jsonl")
    if update:
        with open(expected_path, "w", encoding="utf-8", errors="surrogateescape") as f:
            f.write(got)
        return
    with open(expected_path, encoding="utf-8", errors="surrogateescape") as f:
        expected = f.read()
    if got != expected:
        fail("transcript differs\n--- expected\n" + expected + "--- got\n" + got)


def check_streams(done, case, build, tmp=None):
    """Exit code and streams; {wire} in an expected stream is the link's
    version, $DIR in one the case's temporary folder."""
    out = done.stdout.decode("utf-8", "replace")
    err = done.stderr.decode("utf-8", "replace")
    if tmp is not None:
        out, err = out.replace(tmp, "$DIR"), err.replace(tmp, "$DIR")
    if done.returncode != case["rc"]:
        fail("exit code %d, expected %d\nstdout: %s\nstderr: %s" % (done.returncode, case["rc"], out, err))
    for stream, text in (("stdout", out), ("stderr", err)):
        want = case.get(stream)
        if want is not None:
            want = want.replace("{wire}", str(link_format(build).version))
        if want is not None and want not in text:
            fail("%s lacks %r: %r" % (stream, want, text))
        if want is None and text:
            fail("unexpected %s: %r" % (stream, text))


# --- KOB under a host of the test's own -------------------------------------

class LinkFormat:
    """The link's wire version, header layout and message kinds, as kob-host
    --version states them (kob-host and KOB share one header)."""

    def __init__(self, build):
        text = subprocess.run([os.path.join(build, "kob-host"), "--version"], capture_output=True,
                              text=True, timeout=TIMEOUT, check=True).stdout
        self.version = int(re.search(r"\(link version (\d+)\)", text).group(1))
        header = re.search(r"^link header: (.*) \((\d+) bytes", text, re.M)
        self.fields, layout = [], "="  # this machine's byte order, no padding
        for field in header.group(1).split(", "):
            name, count, bits = re.fullmatch(r"(\w+) (?:(\d+) x )?u(16|32)", field).groups()
            self.fields.append((name, int(count or 1)))
            layout += (count or "") + {"16": "H", "32": "I"}[bits]
        self.header = struct.Struct(layout)
        if self.header.size != int(header.group(2)):
            fail("link header: %d bytes by its fields, %s stated" % (self.header.size, header.group(2)))
        kinds = re.search(r"^link kinds: (.*)$", text, re.M).group(1)
        self.kinds = {name: int(value) for name, value in re.findall(r"(\w+) (\d+)", kinds)}

    def pack(self, **values):
        """A header of these field values (a field of several numbers takes a list); others 0."""
        numbers = []
        for name, count in self.fields:
            value = values.get(name, [0] * count if count > 1 else 0)
            numbers += value if count > 1 else [value]
        return self.header.pack(*numbers)


@functools.lru_cache(maxsize=None)
def link_format(build):
    return LinkFormat(build)


def own_host_run(build, answer):
    """Runs KOB with one end of a socket pair; answer(sock, wire) plays the
    host, wire the link's format."""
    with tempfile.TemporaryDirectory(prefix="kob_e2e_") as tmp:
        program = os.path.join(tmp, "kob.exe")
        shutil.copy(os.path.join(build, "kob.exe"), program)
        with open(os.path.join(tmp, "kob.def"), "wb") as f:
            f.write(lines(r"C:\A.TXT ;a"))
        host, child = socket.socketpair(socket.AF_UNIX, socket.SOCK_SEQPACKET)
        # A KOB that never asks fails the case instead of hanging it.
        host.settimeout(TIMEOUT)
        env = dict(os.environ, KOB_HOST_FD=str(child.fileno()))
        proc = subprocess.Popen([program], env=env, pass_fds=[child.fileno()],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        child.close()
        try:
            answer(host, link_format(build))
            out, err = proc.communicate(timeout=TIMEOUT)
        except (socket.timeout, subprocess.TimeoutExpired):
            fail("KOB did not ask or end within %d s" % TIMEOUT)
        finally:
            host.close()
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        return proc.returncode, out.decode("utf-8", "replace"), err.decode("utf-8", "replace")


def reply(sock, wire, regs, version=None, payload=b"", claimed=None):
    size = len(payload) if claimed is None else claimed
    header = wire.pack(version=wire.version if version is None else version, kind=wire.kinds["reply"],
                       payload_bytes=size, registers=regs)
    sock.send(header + payload)


def answer_check(sock, wire):
    sock.recv(70000)
    reply(sock, wire, [0x564D, 0x2301, 0, 0, 0, 0, 0, 0, 0])  # "VM", version 1.35


def expect(result, rc, stderr):
    code, _, err = result
    if code != rc or stderr not in err:
        fail("exit code %d (expected %d), stderr %r lacks %r" % (code, rc, err, stderr))


def kob_host_exit_codes(build):
    """kob-host's own failures, its GNU options, and a child ended by a signal."""
    with tempfile.TemporaryDirectory(prefix="kob_e2e_") as tmp:
        bad_script = os.path.join(tmp, "bad.txt")
        with open(bad_script, "w") as f:
            f.write("menu 1\nmenu 99999\n")
        plain = os.path.join(tmp, "plain")
        with open(plain, "w") as f:
            f.write("")
        transcript = os.path.join(tmp, "t.jsonl")
        host = os.path.join(build, "kob-host")
        cases = [
            (["--help"], 0, "stdout", "Usage: kob-host"),
            (["--version"], 0, "stdout", "kob-host "),
            (["--bogus"], 125, "stderr", "unrecognized option '--bogus'"),
            (["--script", bad_script, "/bin/true"], 125, "stderr", bad_script + ":2: '99999'"),
            (["--script", os.path.join(tmp, "none.txt"), "/bin/true"], 125, "stderr", "none.txt"),
            (["--script", plain, "--", os.path.join(tmp, "missing.exe")], 127, "stderr", "missing.exe"),
            (["--script", plain, "--", "no-such-program-for-kob"], 127, "stderr", "no-such-program"),
            (["--script", plain, "--", plain], 126, "stderr", "not executable"),
            (["--script", plain, "--", tmp], 126, "stderr", "not executable"),
            (["--script", plain, "--transcript", transcript, "--", "/bin/sh", "-c", "exit 7"], 7, None, None),
            (["--script", plain, "--transcript", transcript, "--", "sh", "-c", "kill -TERM $$"], 143, None, None),
        ]
        for args, rc, stream, text in cases:
            done = subprocess.run([host] + args, capture_output=True, timeout=TIMEOUT, cwd=tmp)
            got = done.stdout if stream == "stdout" else done.stderr
            if done.returncode != rc or (text is not None and text not in got.decode()):
                fail("%s: exit %d (expected %d), %s %r" % (args, done.returncode, rc, stream, got))
        with open(transcript) as f:
            if f.read() != '{"exit":7}\n{"signal":15}\n':
                fail("exit lines of the transcript")


def messages_follow_the_locale(build):
    """kob-host's and kob's own messages are Japanese under ja_JP.UTF-8 and
    English under C.UTF-8 or en_*, while the transcript stays the same byte
    for byte."""
    if not any(name.lower().replace("-", "") == "ja_jp.utf8"
               for name in subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()):
        fail("the locale ja_JP.UTF-8 is missing: scripts/install-deps --test generates it")
    bare = {k: v for k, v in os.environ.items() if k not in ("LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE")}
    locales = {"ja": dict(bare, LANG="ja_JP.UTF-8"), "c": dict(bare, LC_ALL="C.UTF-8", LANG="ja_JP.UTF-8"),
               "en": dict(bare, LANG="en_US.UTF-8")}
    wants = {
        "ja": ["'--bogus' というオプションはありません", "詳しくは 'kob-host --help' を見て下さい.",
               "(U+2603) は CP932 で書けません. この行は除きます", "kob: --comment は --add FILE と共に使います"],
        "c": ["unrecognized option '--bogus'", "Try 'kob-host --help'", "(U+2603) has no CP932 form; the line is left out",
              "kob: --comment goes with --add FILE"],
    }
    wants["en"] = wants["c"]
    transcripts = {}
    host = os.path.join(build, "kob-host")
    for name, env in locales.items():
        with tempfile.TemporaryDirectory(prefix="kob_e2e_") as tmp:
            tmp = os.path.realpath(tmp)
            definition = os.path.join(tmp, "u.def")
            with open(definition, "w", encoding="utf-8") as f:
                f.write("C:\\GONE.TXT ;無い\nC:\\SNOW☃.TXT ;snow\n")
            script = os.path.join(tmp, "script.txt")
            with open(script, "w") as f:
                f.write("menu 0 1\n")
            transcript = os.path.join(tmp, "t.jsonl")
            bad = subprocess.run([host, "--bogus"], env=env, capture_output=True, timeout=TIMEOUT)
            kob = subprocess.run([os.path.join(build, "kob-command"), "--comment", "x"], env=env, capture_output=True,
                                 timeout=TIMEOUT)
            run = subprocess.run([host, "--script", script, "--transcript", transcript, "--definition", definition,
                                  "--drive", "C=" + tmp, "--", os.path.join(build, "kob.exe")],
                                 env=env, cwd=tmp, capture_output=True, timeout=TIMEOUT)
            err = (bad.stderr + kob.stderr + run.stderr).decode("utf-8", "replace")
            for want in wants[name]:
                if want not in err:
                    fail("%s: standard error lacks %r: %r" % (name, want, err))
            with open(transcript, "rb") as f:
                transcripts[name] = f.read().replace(tmp.encode(), b"$DIR")
    if len(set(transcripts.values())) != 1 or "存在しません".encode() not in transcripts["c"]:
        fail("the transcripts differ between the locales: %r" % transcripts)


def run_own_host_case(build, name):
    if name == "kob_host_exit_codes":
        kob_host_exit_codes(build)
    elif name == "messages_follow_the_locale":
        messages_follow_the_locale(build)
    elif name == "no_link":
        bare = {k: v for k, v in os.environ.items() if k != "KOB_HOST_FD"}
        # No variable; a descriptor that is no socket (standard input); no number.
        for env in (bare, dict(bare, KOB_HOST_FD="0"), dict(bare, KOB_HOST_FD="x")):
            with tempfile.TemporaryDirectory(prefix="kob_e2e_") as tmp:
                program = os.path.join(tmp, "kob.exe")
                shutil.copy(os.path.join(build, "kob.exe"), program)
                done = subprocess.run([program], env=env, capture_output=True, timeout=TIMEOUT,
                                      stdin=subprocess.DEVNULL)
            out = done.stdout.decode("utf-8", "replace")
            if done.returncode != 1 or "Vemo 1.30" not in out:
                fail("without a link: exit %d, stdout %r" % (done.returncode, out))
    elif name == "link_closed_mid_run":
        def host(sock, wire):
            answer_check(sock, wire)
            sock.recv(70000)  # get-drive: never answered
            sock.close()
        expect(own_host_run(build, host), 1, "link to kob-host closed")
    elif name == "host_of_another_version":
        other = link_format(build).version + 1
        expect(own_host_run(build, lambda s, wire: (s.recv(70000), reply(s, wire, [0] * 9, version=other))),
               1, "kob-host speaks link version %d" % other)
    elif name == "reply_of_wrong_size":
        expect(own_host_run(build, lambda s, wire: (s.recv(70000), reply(s, wire, [0] * 9, claimed=5))), 1,
               "malformed")


# --- kob-host when the world around it fails ------------------------------

SPINNER = 'echo $$ > pid; trap "" INT TERM HUP; while :; do :; done'  # busy, deaf to stop signals
SLEEPER = 'echo $$ > pid; exec sleep 600'


def running(pid):
    """True while pid is a live process (a zombie has ended)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def wait_until(test, seconds=TIMEOUT):
    deadline = time.monotonic() + seconds
    while not test():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.02)
    return True


def signals_end_the_run(build):
    """A stop signal is passed on, the program is reaped (killed after the
    grace period when it holds on), the transcript ends {"signal":N} and
    kob-host exits 128 + N; a kob-host killed outright takes its program."""
    cases = [(signal.SIGTERM, SPINNER), (signal.SIGHUP, SPINNER), (signal.SIGINT, SPINNER),
             (signal.SIGINT, SLEEPER), (signal.SIGTERM, SLEEPER), (signal.SIGKILL, SPINNER)]
    for sig, body in cases:
        with tempfile.TemporaryDirectory(prefix="kob_e2e_") as tmp:
            script, transcript, pid_file = (os.path.join(tmp, n) for n in ("script.txt", "t.jsonl", "pid"))
            open(script, "w").close()
            host = subprocess.Popen([os.path.join(build, "kob-host"), "--script", script, "--transcript",
                                     transcript, "--", "sh", "-c", body], cwd=tmp)
            child = None
            try:
                if not wait_until(lambda: os.path.exists(pid_file) and open(pid_file).read().endswith("\n")):
                    fail("%s: the program never started" % sig.name)
                child = int(open(pid_file).read())
                host.send_signal(sig)
                try:
                    rc = host.wait(timeout=TIMEOUT)
                except subprocess.TimeoutExpired:
                    fail("%s: kob-host did not end" % sig.name)
                if not wait_until(lambda: not running(child), 2):
                    fail("%s: the program was left running" % sig.name)
                with open(transcript) as f:
                    got = f.read()
                want_rc, want = (-9, "") if sig == signal.SIGKILL else (128 + sig, '{"signal":%d}\n' % sig)
                if rc != want_rc or got != want:
                    fail("%s: exit %d (expected %d), transcript %r" % (sig.name, rc, want_rc, got))
            finally:
                for pid in (child, host.pid):
                    if pid is not None and running(pid):
                        os.kill(pid, signal.SIGKILL)
                host.wait()


# The bytes that would drive a terminal: C0 (but the line break), DEL, and
# the UTF-8 of C1 and the bidi controls.
RAW_CONTROLS = re.compile(rb"[\x00-\x09\x0b-\x1f\x7f]|\xc2[\x80-\x9f]|\xd8\x9c|\xe2\x80[\x8e\x8f\xaa-\xae]|"
                          rb"\xe2\x81[\xa6-\xa9]")


def names_never_drive_the_terminal(build):
    """A name that holds an escape sequence, a C1 control or a bidi control
    (a definition line, a path given to kob --add) is told with each of them
    escaped, as \\x1b or \\u202e."""
    with tempfile.TemporaryDirectory(prefix="kob_e2e_") as tmp:
        env = dict(run_folder_env(tmp)[0], HOME=tmp)
        definition = os.path.join(tmp, "u.def")
        with open(definition, "w", encoding="utf-8") as f:
            f.write("C:\\a.txt \x1b[2J\x1b[31mRED\x07 ;x\nC:\\B.TXT ;メ\n")
        script = os.path.join(tmp, "script.txt")
        open(script, "w").close()
        kob = os.path.join(build, "kob-command")
        os.symlink("/bin/true", os.path.join(tmp, "end.exe"))
        cases = [
            ([os.path.join(build, "kob-host"), "--script", script, "--definition", definition, "--", "./end.exe"],
             "before '\\x1b[2J\\x1b[31mRED\\x07'"),
            ([kob, "--def", definition, "--add", "/nonexist\x1b]0;T\x07/x"], "/nonexist\\x1b]0;T\\x07/x"),
            ([kob, "--def", definition, "--add", "/nonexist/\u009b2J/x"], "/nonexist/\\u009b2J/x"),
            ([kob, "--def", definition, "--add", "/nonexist/evil\u202etxt.exe"], "/nonexist/evil\\u202etxt.exe"),
        ]
        for command, told in cases:
            done = subprocess.run(command, capture_output=True, timeout=TIMEOUT, cwd=tmp, env=env)
            raw = RAW_CONTROLS.search(done.stdout + done.stderr)
            err = done.stderr.decode("utf-8", "replace")
            if raw or told not in err:
                fail("%r: raw %r, stderr %r lacks %r" % (command[-1], raw and raw.group(), err, told))


def blocked_in_fifo_open(pid):
    """True while pid waits in the open of a FIFO for its other end."""
    try:
        with open("/proc/%d/wchan" % pid) as f:
            return f.read() == "wait_for_partner"
    except OSError:
        return False


def stop_signal_during_open(build):
    """SIGTERM while kob-host waits to open a FIFO (a transcript no one
    reads, a script no one writes) ends the run as any stop signal does:
    143, with nothing said."""
    for fifo_for in ("--transcript", "--script"):
        with tempfile.TemporaryDirectory(prefix="kob_e2e_") as tmp:
            script, fifo = os.path.join(tmp, "script.txt"), os.path.join(tmp, "fifo")
            open(script, "w").close()
            os.mkfifo(fifo)
            options = {"--script": script, "--transcript": os.path.join(tmp, "t.jsonl"), fifo_for: fifo}
            command = [os.path.join(build, "kob-host")] + [w for o in options.items() for w in o] + ["--", "true"]
            host = subprocess.Popen(command, cwd=tmp, stderr=subprocess.PIPE)
            try:
                # Without the kernel's word for it, a signal before the open
                # must end the run all the same.
                wait_until(lambda: blocked_in_fifo_open(host.pid), 3)
                host.send_signal(signal.SIGTERM)
                rc = host.wait(timeout=TIMEOUT)
            except subprocess.TimeoutExpired:
                fail("%s FIFO: kob-host did not end on SIGTERM" % fifo_for)
            finally:
                if host.poll() is None:
                    host.kill()
                    host.wait()
            err = host.stderr.read().decode("utf-8", "replace")
            if rc != 128 + signal.SIGTERM or err:
                fail("%s FIFO: exit %d (expected 143), stderr %r" % (fifo_for, rc, err))


def many_entries_definition(count=100):
    """A menu as long as KOB shows, each of its lines near the longest."""
    return lines(*("C:\\DIR\\%s%02d.TXT ;%s" % ("F" * 60, i, "comment " * 6) for i in range(count)))


def transcript_whole_lines(build):
    """Four runs appending to one transcript, lines over 4 KB: whole lines only."""
    runs, toggles = 4, 40
    with tempfile.TemporaryDirectory(prefix="kob_e2e_") as tmp:
        program = prepare(build, dict(definition=many_entries_definition()), tmp)
        script, transcript = os.path.join(tmp, "script.txt"), os.path.join(tmp, "t.jsonl")
        with open(script, "w") as f:
            f.write("menu 2 1\n" * toggles + "menu -1\n")
        command = [os.path.join(build, "kob-host"), "--script", script, "--transcript", transcript,
                   "--drive", "C=" + tmp, "--", program]
        hosts = [subprocess.Popen(command, cwd=tmp) for _ in range(runs)]
        codes = [h.wait(timeout=TIMEOUT) for h in hosts]
        with open(transcript, "rb") as f:
            got = f.read().split(b"\n")
    if codes != [0] * runs or got[-1] != b"":
        fail("exit codes %s, last line %r" % (codes, got[-1][:80]))
    records = []
    for number, line in enumerate(got[:-1], 1):
        try:
            records.append(json.loads(line))
        except ValueError:
            fail("line %d is torn: %r" % (number, line[:80]))
    menus = [r for r, line in zip(records, got) if r.get("call") == "menu" and len(line) > 4096]
    ends = [r for r in records if "exit" in r]
    if len(menus) != runs * (toggles + 1) or len(ends) != runs:
        fail("%d long menu lines and %d ends, expected %d and %d" % (len(menus), len(ends), runs * (toggles + 1), runs))


def output_that_fails(build):
    """A transcript or a standard output that can't be written: a message
    naming it and a failure, though KOB itself ended with 0."""
    host = os.path.join(build, "kob-host")
    with tempfile.TemporaryDirectory(prefix="kob_e2e_") as tmp:
        program = prepare(build, dict(definition=lines(r"C:\A.TXT ;a"), files=["A.TXT"]), tmp)
        script = os.path.join(tmp, "script.txt")
        with open(script, "w") as f:
            f.write("menu 0 1\n")
        run = [host, "--script", script, "--drive", "C=" + tmp, "--", program]
        done = subprocess.run(run, capture_output=True, timeout=TIMEOUT, cwd=tmp)
        if done.returncode != 0:
            fail("the run itself fails: %d %r" % (done.returncode, done.stderr))
        cases = [
            (run[:1] + ["--transcript", "/dev/full"] + run[1:], "cannot write transcript /dev/full: No space left"),
            ([host, "--help"], "cannot write standard output"),
            ([host, "--version"], "cannot write standard output"),
        ]
        for command, message in cases:
            with open("/dev/full", "w") as full:
                done = subprocess.run(command, stdout=full, stderr=subprocess.PIPE, timeout=TIMEOUT, cwd=tmp)
            err = done.stderr.decode("utf-8", "replace")
            if done.returncode != 125 or message not in err:
                fail("%s: exit %d (expected 125), stderr %r" % (command[1:3], done.returncode, err))


def script_limits(build):
    """Scripts too large, words too long and /dev/zero are refused with 125
    and a short message; a word at the limit is not."""
    limit_word = "A" * 65536
    with tempfile.TemporaryDirectory(prefix="kob_e2e_") as tmp:
        program = prepare(build, dict(definition=lines(r"C:\A.TXT ;a"), files=["A.TXT"]), tmp)

        def script_file(name, data):
            path = os.path.join(tmp, name)
            with open(path, "wb") as f:
                f.write(data)
            return path

        cases = [
            (script_file("large.txt", b"# large\n" * (16 * 1024 * 1024 // 8) + b"\n"), 125, "larger than 16777216 bytes"),
            (script_file("word.txt", b"menu 2 1\nlist C:\\" + b"A" * 65537 + b"\n"), 125,
             ":2: a word longer than 65536 bytes, 'C:\\AAAA"),
            (script_file("comment.txt", b"# " + b"A" * 65537), 125, ":1: a word longer than 65536 bytes"),
            ("/dev/zero", 125, "/dev/zero:1: a word longer than 65536 bytes, '\\x00\\x00"),
            (script_file("number.txt", b"menu " + b"9" * 5000 + b"\n"), 125, ":1: '9999"),
            (script_file("keyword.txt", b"X" * 5000 + b"\n"), 125, ":1: unknown line 'XXXX"),
            (script_file("at_limit.txt", b"# " + limit_word.encode() + b"\nmenu 0 1\n"), 0, None),
        ]
        sanitized = "KOB_SANITIZE:BOOL=ON" in open(os.path.join(build, "CMakeCache.txt")).read()

        def bounded():
            # A kob-host that holds what it reads fails here instead of
            # taking the machine's memory (AddressSanitizer needs the room).
            if not sanitized:
                resource.setrlimit(resource.RLIMIT_AS, (1 << 30, 1 << 30))

        for script, rc, message in cases:
            done = subprocess.run([os.path.join(build, "kob-host"), "--script", script, "--drive", "C=" + tmp,
                                   "--", program], capture_output=True, timeout=TIMEOUT, cwd=tmp,
                                  preexec_fn=bounded)
            err = done.stderr.decode("utf-8", "replace")
            if done.returncode != rc or (message is not None and message not in err) or len(err) > 300:
                fail("%s: exit %d (expected %d), stderr %r" % (script, done.returncode, rc, err[:400]))
        done = subprocess.run([os.path.join(build, "kob-host"), "--drives", "1" * 100000],
                              capture_output=True, timeout=TIMEOUT)
        if done.returncode != 125 or len(done.stderr) > 300:
            fail("a long option value: exit %d, stderr %r" % (done.returncode, done.stderr[:400]))


def closed_standard_descriptors(build):
    """With standard input and output closed, KOB's banner goes nowhere: never
    down the link, never into the transcript."""
    want = '{"call":"check","answered":false}\n{"exit":1}\n'
    for closed, with_transcript in (([0, 1], False), ([0, 1], True), ([1], True)):
        with tempfile.TemporaryDirectory(prefix="kob_e2e_") as tmp:
            program = prepare(build, dict(definition=lines(r"C:\A.TXT")), tmp)
            script, transcript = os.path.join(tmp, "script.txt"), os.path.join(tmp, "t.jsonl")
            open(script, "w").close()
            record = ["--transcript", transcript] if with_transcript else []
            done = subprocess.run([os.path.join(build, "kob-host"), "--absent", "--script", script] + record +
                                  ["--drive", "C=" + tmp, "--", program],
                                  stderr=subprocess.PIPE, timeout=TIMEOUT, cwd=tmp,
                                  preexec_fn=lambda: [os.close(fd) for fd in closed])
            got = want
            if with_transcript:
                with open(transcript, encoding="utf-8", errors="replace") as f:
                    got = f.read()
            if done.returncode != 1 or done.stderr or got != want:
                fail("%s closed: exit %d, stderr %r, transcript %r" % (closed, done.returncode, done.stderr, got))


def unreadable_drive(build):
    """A drive folder kob-host can't read gets a warning; the run goes on. A
    folder it can't read that a wildcard names is told, not listed as empty."""
    with tempfile.TemporaryDirectory(prefix="kob_e2e_") as tmp:
        os.chmod(tmp, 0o755)
        program = prepare(build, dict(definition=lines(r"C:\locked\*.* ;locked", r"C:\A.TXT ;a"),
                                      files=["A.TXT"]), tmp)
        locked = os.path.join(tmp, "locked")
        os.mkdir(locked, 0)
        script = os.path.join(tmp, "script.txt")
        with open(script, "w") as f:
            f.write("menu 0 1\n")

        def as_nobody():
            # The superuser reads any folder: run as nobody to be refused.
            if os.geteuid() == 0:
                os.setgroups([])
                os.setgid(65534)
                os.setuid(65534)

        done = subprocess.run([os.path.join(build, "kob-host"), "--script", script, "--drive", "C=" + tmp,
                               "--drive", "D=" + locked, "--", program], capture_output=True,
                              timeout=TIMEOUT, cwd=tmp, preexec_fn=as_nobody)
        err = done.stderr.decode("utf-8", "replace")
        told = "kob-host: C:\\locked\\*.*: cannot read its folder: Permission denied"
        if done.returncode != 0 or ("warning: drive D: cannot read %s: Permission denied" % locked) not in err \
                or told not in err:
            fail("exit %d, stderr %r" % (done.returncode, err))


def run_folder_env(tmp):
    """An environment whose run folders go to tmp/runs, to be seen gone."""
    runs = os.path.join(tmp, "runs")
    os.mkdir(runs)
    env = {k: v for k, v in os.environ.items() if k != "XDG_RUNTIME_DIR"}
    env["TMPDIR"] = runs
    return env, runs


def sanitized_build(build):
    return "KOB_SANITIZE:BOOL=ON" in open(os.path.join(build, "CMakeCache.txt")).read()


def definitions_of_every_kind(build):
    """--definition reads regular files only: a FIFO or a device is refused at
    once with 2, as a missing file is, a pipe from process substitution is read once and KOB
    reads what it brought, and nothing is left behind."""
    with tempfile.TemporaryDirectory(prefix="kob_e2e_") as tmp:
        env, runs = run_folder_env(tmp)
        os.mkfifo(os.path.join(tmp, "fifo.def"))
        os.symlink("/dev/zero", os.path.join(tmp, "zero.def"))
        script, transcript = os.path.join(tmp, "script.txt"), os.path.join(tmp, "t.jsonl")
        open(script, "w").close()
        host = [os.path.join(build, "kob-host"), "--script", script, "--transcript", transcript, "--drive", "C=" + tmp]
        cases = [
            (host + ["--definition", "fifo.def"], 2, "fifo.def: is a FIFO, not a regular file"),
            (host + ["--definition", "zero.def"], 2, "zero.def: is a character device, not a regular file"),
            (host + ["--definition", "none.def"], 2, "none.def: No such file or directory"),
            (["bash", "-c", " ".join(host) + " --definition <(printf 'C:\\\\A.TXT ;メモ\\n')"], 0, None),
            (["bash", "-c", " ".join(host) + " --definition <(head -c 17M /dev/zero)"], 125,
             ": larger than 16777216 bytes"),
        ]
        for command, rc, message in cases:
            start = time.monotonic()
            done = subprocess.run(command, capture_output=True, timeout=TIMEOUT, cwd=tmp, env=env,
                                  preexec_fn=lambda: None if sanitized_build(build) else
                                  resource.setrlimit(resource.RLIMIT_AS, (1 << 30, 1 << 30)))
            err = done.stderr.decode("utf-8", "replace")
            if done.returncode != rc or (message or "") not in err or (message is None and err):
                fail("%s: exit %d (expected %d), stderr %r" % (command[-1], done.returncode, rc, err[:300]))
            if time.monotonic() - start > 2 or os.listdir(runs):
                fail("%s: took %.1f s, left %s" % (command[-1], time.monotonic() - start, os.listdir(runs)))
        with open(transcript, encoding="utf-8") as f:
            menus = [json.loads(line) for line in f if '"menu"' in line]
        if len(menus) != 1 or not menus[0]["entries"][1].startswith(" C:\\A.TXT") or "メ" not in menus[0]["entries"][1]:
            fail("the piped definition's menu: %r" % menus)


def limits_end_cleanly(build):
    """A file-size limit is a failed write (a message and 125, not SIGXFSZ),
    and running out of memory a message and 125 (not an abort): the run
    folder is removed either way."""
    with tempfile.TemporaryDirectory(prefix="kob_e2e_") as tmp:
        env, runs = run_folder_env(tmp)
        program = prepare(build, dict(definition=lines(r"C:\BIG\*.* ;all")), tmp)
        big = os.path.join(tmp, "BIG")
        os.mkdir(big)
        for i in range(100000):
            os.close(os.open(os.path.join(big, "F%06d.TXT" % i), os.O_CREAT | os.O_WRONLY))
        with open(os.path.join(tmp, "utf8.def"), "w", encoding="utf-8") as f:
            f.write("C:\\A.TXT ;メモ\n" * 1000)
        script, transcript = os.path.join(tmp, "script.txt"), os.path.join(tmp, "t.jsonl")
        with open(script, "w") as f:
            f.write("menu 0 1\n")
        host = [os.path.join(build, "kob-host"), "--script", script, "--drive", "C=" + tmp]

        def limited(kind, value):
            return lambda: resource.setrlimit(kind, (value, value))

        cases = [
            (host + ["--transcript", transcript, "--", program], limited(resource.RLIMIT_FSIZE, 0),
             "cannot write transcript %s: File too large" % transcript),
            (host + ["--definition", "utf8.def"], limited(resource.RLIMIT_FSIZE, 4096), "kob.def: File too large"),
        ]
        if not sanitized_build(build):  # AddressSanitizer needs the address space
            cases.append((host + ["--definition", "kob.def"], limited(resource.RLIMIT_AS, 16000 * 1024),
                          "kob-host: out of memory"))
        for command, limit, message in cases:
            done = subprocess.run(command, capture_output=True, timeout=TIMEOUT, cwd=tmp, env=env, preexec_fn=limit)
            err = done.stderr.decode("utf-8", "replace")
            if done.returncode != 125 or message not in err or os.listdir(runs):
                fail("%s: exit %d (expected 125), stderr %r, left %s" % (message, done.returncode, err[:300],
                                                                        os.listdir(runs)))


GARBAGE_SENDER = ("import os, socket, time\n"
                  "link = socket.socket(fileno=int(os.environ['KOB_HOST_FD']))\n"
                  "link.send(b'garbage')\n"
                  "time.sleep(30)\n")


def odd_programs(build):
    """The run ends when the program ends, though a process it left behind
    holds the link; and a program that sends garbage and then sleeps ends
    the run with a message naming the fault."""
    with tempfile.TemporaryDirectory(prefix="kob_e2e_") as tmp:
        prepare(build, dict(definition=lines(r"C:\A.TXT ;a")), tmp)
        script = os.path.join(tmp, "script.txt")
        open(script, "w").close()
        host = [os.path.join(build, "kob-host"), "--script", script, "--drive", "C=" + tmp, "--"]
        cases = [
            (["sh", "-c", "sleep 25 >/dev/null 2>&1 & echo $! > left; exec ./kob.exe"], 0, None),
            ([sys.executable, "-c", GARBAGE_SENDER], 128 + signal.SIGKILL,
             "kob-host: the program sent a malformed request (shorter than its header)"),
        ]
        try:
            for program, rc, message in cases:
                start = time.monotonic()
                done = subprocess.run(host + program, capture_output=True, timeout=TIMEOUT, cwd=tmp)
                took = time.monotonic() - start
                err = done.stderr.decode("utf-8", "replace")
                if done.returncode != rc or (message or "") not in err or took > 5:
                    fail("%s: exit %d (expected %d) after %.1f s, stderr %r" % (program[-1][:30], done.returncode,
                                                                               rc, took, err))
        finally:
            left = os.path.join(tmp, "left")
            if os.path.exists(left):
                try:
                    os.kill(int(open(left).read()), signal.SIGKILL)
                except (OSError, ValueError):
                    pass


def run_folders_removed(build):
    """A run folder is removed however kob-host ends: a signal it passes on
    (SIGUSR1, SIGUSR2 among them), a crash (SIGSEGV, SIGABRT); one that SIGKILL
    left behind is removed by the next run, as its owner is gone."""
    for sig in (signal.SIGUSR1, signal.SIGUSR2, signal.SIGSEGV, signal.SIGABRT, signal.SIGKILL):
        with tempfile.TemporaryDirectory(prefix="kob_e2e_") as tmp:
            env, runs = run_folder_env(tmp)
            program = prepare(build, dict(definition=lines(r"C:\A.TXT ;a")), tmp)
            with open(program, "w") as f:
                f.write("#!/bin/sh\n" + SLEEPER + "\n")
            script = os.path.join(tmp, "script.txt")
            open(script, "w").close()
            pid_file = os.path.join(tmp, "pid")
            host = subprocess.Popen([os.path.join(build, "kob-host"), "--script", script, "--definition",
                                     "kob.def", "--", program], cwd=tmp, env=env, stderr=subprocess.DEVNULL)
            try:
                if not wait_until(lambda: os.path.exists(pid_file) and open(pid_file).read().endswith("\n")):
                    fail("%s: the program never started" % sig.name)
                if len(os.listdir(runs)) != 1:
                    fail("%s: run folders %s" % (sig.name, os.listdir(runs)))
                host.send_signal(sig)
                rc = host.wait(timeout=TIMEOUT)
            finally:
                if host.poll() is None:
                    host.kill()
                    host.wait()
            want = 128 + sig if sig in (signal.SIGUSR1, signal.SIGUSR2) else -sig
            if rc != want:
                fail("%s: exit %d, expected %d" % (sig.name, rc, want))
            if sig == signal.SIGKILL:
                wait_until(lambda: not running(int(open(pid_file).read())), 2)
                os.symlink("/bin/true", os.path.join(tmp, "end.exe"))
                subprocess.run([os.path.join(build, "kob-host"), "--script", script, "--definition", "kob.def",
                                "--", os.path.join(tmp, "end.exe")], cwd=tmp, env=env, capture_output=True,
                               timeout=TIMEOUT)
            if os.listdir(runs):
                fail("%s: left %s" % (sig.name, os.listdir(runs)))
    # A stop signal while a piped definition is still coming ends the run so.
    with tempfile.TemporaryDirectory(prefix="kob_e2e_") as tmp:
        env, runs = run_folder_env(tmp)
        program = prepare(build, dict(definition=lines(r"C:\A.TXT ;a")), tmp)
        script = os.path.join(tmp, "script.txt")
        open(script, "w").close()
        command = " ".join([os.path.join(build, "kob-host"), "--script", script, "--definition",
                            "<(echo 'C:\\A.TXT'; echo $BASHPID > writer; exec sleep 30 2>/dev/null)", "--", program])
        host = subprocess.Popen(["bash", "-c", "exec " + command], cwd=tmp, env=env, stderr=subprocess.PIPE)
        try:
            if not wait_until(lambda: len(os.listdir(runs)) == 1):
                fail("the run folder was never made")
            host.send_signal(signal.SIGINT)
            rc = host.wait(timeout=TIMEOUT)
        finally:
            if host.poll() is None:
                host.kill()
                host.wait()
            writer = os.path.join(tmp, "writer")
            if os.path.exists(writer):
                try:
                    os.kill(int(open(writer).read()), signal.SIGKILL)
                except (OSError, ValueError):
                    pass
        err = host.stderr.read().decode("utf-8", "replace")
        if rc != 128 + signal.SIGINT or err or os.listdir(runs):
            fail("SIGINT while the pipe came: exit %d, stderr %r, left %s" % (rc, err, os.listdir(runs)))


def cache_value(build, name):
    """A value of the build's CMake cache."""
    for line in open(os.path.join(build, "CMakeCache.txt")):
        if line.startswith(name + ":"):
            return line.rstrip("\n").split("=", 1)[1]
    fail("no %s in the CMake cache" % name)


def at_terminal(command, term, **kwargs):
    """command run in a session of its own whose controlling terminal is a
    new pseudo-terminal, TERM set to term (None: unset), with the terminal
    tests' leak suppressions for a sanitized build."""
    master, slave = pty.openpty()
    env = {k: v for k, v in os.environ.items() if k != "TERM"}
    # Curses keeps what it allocated when it cannot start: not kob-host's leak.
    env["LSAN_OPTIONS"] = "suppressions=" + os.path.join(HERE, "..", "terminal", "lsan.supp")
    if term is not None:
        env["TERM"] = term
    try:
        return subprocess.run(command, stdin=slave, stdout=slave, stderr=subprocess.PIPE, env=env,
                              start_new_session=True, timeout=TIMEOUT,
                              preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0), **kwargs)
    finally:
        os.close(master)
        os.close(slave)


def messages_say_what_happened(build):
    """kob-host's refusals say what is wrong: a --drive folder that is not
    there, a terminal that cannot move the cursor (refused as an unknown one
    is), and, run as installed without a PROGRAM, the definition file it
    could not read, by a path without "bin/.." in it."""
    with tempfile.TemporaryDirectory(prefix="kob_e2e_") as tmp:
        tmp = os.path.realpath(tmp)
        host = os.path.join(build, "kob-host")
        kob = os.path.join(build, "kob.exe")
        plain = os.path.join(tmp, "plain")
        open(plain, "w").close()
        # (how kob-host runs, at a terminal of this TERM or with a script), exit code, stderr
        cases = [
            (["--drive", "D=" + tmp + "/none"], 125, "--drive D=%s/none: %s/none does not exist" % (tmp, tmp)),
            (["--drive", "D=" + plain], 125, "--drive D=%s: %s is not a folder" % (plain, plain)),
            (["--terminal", "dumb"], 125, "the terminal (TERM=dumb) cannot move the cursor"),
            (["--terminal", None], 125, "cannot start the terminal screen (TERM=)"),
        ]
        for args, rc, message in cases:
            if args[0] == "--terminal":
                done = at_terminal([host, "--drive", "C=" + tmp, "--", kob], args[1], cwd=tmp)
            else:
                done = subprocess.run([host, "--script", plain] + args + ["--", kob], cwd=tmp, capture_output=True,
                                      timeout=TIMEOUT)
            err = done.stderr.decode("utf-8", "replace")
            if done.returncode != rc or message not in err:
                fail("%s: exit %d (expected %d), stderr %r" % (args, done.returncode, rc, err))
        # kob-host as installed: bin/kob-host, and kob.exe in libexec/kob/.
        bin_folder = os.path.join(tmp, cache_value(build, "CMAKE_INSTALL_BINDIR"))
        program_folder = os.path.join(tmp, cache_value(build, "CMAKE_INSTALL_LIBEXECDIR"), "kob")
        os.makedirs(bin_folder)
        os.makedirs(program_folder)
        shutil.copy(host, bin_folder)
        shutil.copy(kob, program_folder)
        transcript = os.path.join(tmp, "t.jsonl")
        done = subprocess.run([os.path.join(bin_folder, "kob-host"), "--script", plain, "--transcript", transcript],
                              cwd=tmp, capture_output=True, timeout=TIMEOUT)
        definition = os.path.join(os.path.realpath(program_folder), "kob.def")
        told = "kob-host: %s: cannot read the definition file: No such file or directory" % definition
        shown = [json.loads(line).get("text", "") for line in open(transcript, encoding="utf-8")]
        if done.returncode != 2 or done.stderr.decode() != told + "\n" or \
                not any(definition.replace("/", "\\") in text or definition in text for text in shown):
            fail("installed kob-host without PROGRAM: exit %d, stderr %r, messages %r" %
                 (done.returncode, done.stderr, [t for t in shown if t]))


HOST_FAULT_CASES = {
    "run_folders_removed": run_folders_removed,
    "odd_programs": odd_programs,
    "definitions_of_every_kind": definitions_of_every_kind,
    "limits_end_cleanly": limits_end_cleanly,
    "signals_end_the_run": signals_end_the_run,
    "stop_signal_during_open": stop_signal_during_open,
    "names_never_drive_the_terminal": names_never_drive_the_terminal,
    "transcript_whole_lines": transcript_whole_lines,
    "output_that_fails": output_that_fails,
    "script_limits": script_limits,
    "closed_standard_descriptors": closed_standard_descriptors,
    "unreadable_drive": unreadable_drive,
    "messages_say_what_happened": messages_say_what_happened,
}


def main():
    if sys.argv[1:] == ["--list"]:
        print("\n".join(list(CASES) + OWN_HOST_CASES + list(HOST_FAULT_CASES)))
        return
    build, what = os.path.abspath(sys.argv[1]), sys.argv[2]
    if what == "--update":
        for name in CASES:
            run_case(build, name, True)
    elif what in OWN_HOST_CASES:
        run_own_host_case(build, what)
    elif what in HOST_FAULT_CASES:
        HOST_FAULT_CASES[what](build)
    else:
        run_case(build, what, False)
    print("ok")


if __name__ == "__main__":
    main()
