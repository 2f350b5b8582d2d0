#!/usr/bin/env python3
"""KOB.COM under DOSBox, against KOBHOST.COM: the end-to-end cases of Linux.

Each run gets a fresh folder, mounted in DOSBox as C:, holding KOB.COM,
KOBHOST.COM, the case's files and a batch file RUN.BAT. DOSBox runs headless
(SDL's dummy video driver, no sound, MIDI or serial ports) and starts the
batch with CALL, since a bare batch name never returns to the "exit" after
it. Standard output goes to a file inside DOS; the exit code comes from an
"if errorlevel" ladder written to a file, because DOSBox's own exit status is
always 0. KOBHOST's log is turned into a transcript by kob-host --dos-log
and compared with the Linux case's expected transcript, less the
differences in DOS_DIFFERENCES.

    dos_e2e.py BUILD_DIR CASE   run one case
    dos_e2e.py --list           name every case, one a line
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
import e2e  # noqa: E402  the Linux cases and their expected transcripts

TIMEOUT = 30  # seconds for one DOSBox run; one takes about a second

# What may differ between KOB.COM under DOSBox and kob.exe under kob-host,
# all in one place. Each row: the transcript's text on Linux, and on DOS.
#  - Argument zero is the path DOS gives the program, so the definition file
#    is C:\KOB.def, where kob-host's runs read $DIR/kob.def.
#  - DOSBox answers the drive services itself: 26 drive letters, where
#    kob-host counts one past the highest mapped drive; the current drive is
#    C: on both.
# And what the harness does instead of kob-host's file system:
#  - KOBHOST has no file system of its own: the answers that kob-host took
#    from its mapped folders (open results, file lists) are appended to the
#    script, taken from the expected transcript.
#  - So KOBHOST's lists leave nothing out: the names kob-host left out of a
#    list, and its "left_out" count, never reach it.
#  - A case checked without an expected transcript (too long to keep) has
#    no DOS counterpart.
#  - A program without '.' in its name cannot be started on DOS, and DOS
#    names the program itself (no --argv0), so those cases have no DOS
#    counterpart; nor have the cases of POSIX's own files and
#    names (a definition path that is a folder, a FIFO or a device; a program
#    in a folder with a Japanese name), nor the cases of a host at fault on
#    the link (script lines other than menu, open and list, or a list's
#    "--" options), since KOBHOST answers through a real interrupt.
DOS_DIFFERENCES = [
    ('"text":"定義ファイルが読めません($DIR/kob.def)"', '"text":"定義ファイルが読めません(C:\\\\KOB.def)"'),
]
DOS_DRIVE_COUNT = 26
NOT_ON_DOS = {"no_dot_in_argument_zero", "argument_zero_option", "definition_is_a_folder",
              "definition_is_a_fifo", "definition_is_a_device", "program_in_japanese_folder"}

CONF = """[sdl]
fullscreen=false
[dosbox]
memsize=16
[cpu]
cycles=max
[mixer]
nosound=true
[midi]
mpu401=none
mididevice=none
[sblaster]
sbtype=none
[gus]
gus=false
[speaker]
pcspeaker=false
tandy=off
disney=false
[serial]
serial1=disabled
serial2=disabled
serial3=disabled
serial4=disabled
"""

# Sets the exit code of the command before it into RC.TXT.
ERRORLEVEL_LADDER = "".join(
    "if errorlevel %d if not errorlevel %d echo %d >> RC.TXT\r\n" % (n, n + 1, n) for n in range(255)
) + "if errorlevel 255 echo 255 >> RC.TXT\r\n"


def fail(why):
    print("FAIL: " + why)
    sys.exit(1)


def runs_on_dos(name):
    """True when the Linux case has a DOS counterpart (see DOS_DIFFERENCES)."""
    words = [line.split("#")[0].split() for line in e2e.CASES[name]["script"].splitlines()]
    plain = all(w[0] in ("menu", "open", "list") and not any(x.startswith("--") for x in w) for w in words if w)
    return plain and name not in NOT_ON_DOS and "check" not in e2e.CASES[name]


def dos_expected(linux_transcript):
    """The Linux transcript as KOB.COM's run under DOSBox writes it."""
    out = []
    for line in linux_transcript.splitlines():
        record = json.loads(line)
        if record.get("call") == "select_drive":
            record["drives"] = DOS_DRIVE_COUNT
            line = json.dumps(record, ensure_ascii=False, separators=(",", ":"))
        for linux, dos in DOS_DIFFERENCES:
            line = line.replace(linux, dos)
        line = re.sub(r',"left_out":\d+', "", line)
        out.append(line + "\n")
    return "".join(out)


def drive_answers(script, expected):
    """Script lines for the opens and lists that kob-host answered from its
    folders: those past the ones the case's own script answers."""
    words = [line.split() for line in script.splitlines()]
    opens = sum(1 for w in words if w and w[0] == "open")
    lists = sum(1 for w in words if w and w[0] == "list")
    calls = [json.loads(line) for line in expected.splitlines()]
    extra = ["open %d" % c["result"] for c in calls if c.get("call") == "open"][opens:]
    extra += ["list " + " ".join(c["names"]) for c in calls if c.get("call") == "file_list"][lists:]
    return "".join(line + "\n" for line in extra)


def run_dos(build, tmp, batch):
    """Runs batch (DOS lines) in DOSBox with tmp as C:."""
    if shutil.which("dosbox") is None:
        fail("dosbox is not installed (scripts/install-deps installs it)")
    for name in ("KOB.COM", "KOBHOST.COM"):
        shutil.copy(os.path.join(build, name), os.path.join(tmp, name))
    with open(os.path.join(tmp, "RUN.BAT"), "wb") as f:
        f.write(("@echo off\r\n" + batch).encode("cp932"))
    conf = os.path.join(tmp, "dosbox.conf")
    with open(conf, "w") as f:
        f.write(CONF)
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=tmp)
    command = ["dosbox", "-conf", conf, "-c", "mount c " + tmp, "-c", "c:", "-c", "call RUN.BAT", "-c", "exit"]
    try:
        subprocess.run(command, env=env, cwd=tmp, capture_output=True, timeout=TIMEOUT, stdin=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        fail("DOSBox did not finish within %d s" % TIMEOUT)


def read(tmp, name, mode="r"):
    path = os.path.join(tmp, name)
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        data = f.read()
    return data if mode == "rb" else data.decode("cp932", "replace")


def exit_codes(tmp):
    text = read(tmp, "RC.TXT")
    return [int(w) for w in text.split()] if text else []


def kob_host_transcript(build, tmp):
    transcript = os.path.join(tmp, "transcript.jsonl")
    done = subprocess.run([os.path.join(build, "kob-host"), "--dos-log", os.path.join(tmp, "KOB.LOG"),
                           "--transcript", transcript], capture_output=True, timeout=TIMEOUT)
    if done.returncode != 0:
        fail("kob-host --dos-log: " + done.stderr.decode("utf-8", "replace"))
    with open(transcript, encoding="utf-8", errors="surrogateescape") as f:
        return f.read()


def kobhost_options(case):
    options = case.get("options", [])
    flags = []
    if "--absent" in options:
        flags.append("/A")
    if "--host-version" in options:
        flags += ["/V", options[options.index("--host-version") + 1]]
    return " ".join(flags)


def run_linux_case(build, name, through_run=False):
    """Runs a Linux case; through_run: under KOBHOST /R with the script,
    which installs, runs KOB and unloads in one command."""
    case = e2e.CASES[name]
    with open(os.path.join(e2e.HERE, "expected", name + ".jsonl"), encoding="utf-8",
              errors="surrogateescape") as f:
        linux = f.read()
    with tempfile.TemporaryDirectory(prefix="kob_dos_") as tmp:
        if case.get("definition") is not None:
            with open(os.path.join(tmp, "KOB.DEF"), "wb") as f:
                f.write(case["definition"])
        script = case["script"] + drive_answers(case["script"], linux)
        with open(os.path.join(tmp, "SCRIPT.TXT"), "wb") as f:
            f.write(script.encode("cp932"))
        if through_run:
            run_dos(build, tmp, "KOBHOST /S SCRIPT.TXT /L KOB.LOG %s /R KOB.COM > OUT.TXT\r\n" %
                    kobhost_options(case) + ERRORLEVEL_LADDER)
            want_codes = [case.get("dos_rc", case["rc"])]
        else:
            run_dos(build, tmp, "KOBHOST /S SCRIPT.TXT /L KOB.LOG %s > HOST.TXT\r\n" % kobhost_options(case) +
                    "KOB.COM > OUT.TXT\r\n" + ERRORLEVEL_LADDER + "KOBHOST /U > NUL\r\n" + ERRORLEVEL_LADDER)
            want_codes = [case.get("dos_rc", case["rc"]), 0]
        codes = exit_codes(tmp)
        if codes != want_codes:
            fail("exit codes %r, expected %r" % (codes, want_codes))
        out = read(tmp, "OUT.TXT") or ""
        want = case.get("stdout")
        if (want is None and out) or (want is not None and want not in out):
            fail("standard output %r, expected %r" % (out, want))
        got = kob_host_transcript(build, tmp)
    expected = dos_expected(linux)
    if got != expected:
        fail("transcript differs\n--- expected\n" + expected + "--- got\n" + got)


# --- Cases of the DOS programs themselves -----------------------------------

BANNER = "KOB 0.9 $Revision: 1.36 $ ($Author: kob-team $)\nこのプログラムの動作にはVemo 1.30以上が必要です.\n"


def no_kobhost(build):
    """KOB.COM alone: the banner in CP932, as it stands, and exit 1."""
    with tempfile.TemporaryDirectory(prefix="kob_dos_") as tmp:
        run_dos(build, tmp, "KOB.COM > OUT.TXT\r\n" + ERRORLEVEL_LADDER)
        if exit_codes(tmp) != [1]:
            fail("exit codes %r, expected [1]" % exit_codes(tmp))
        if read(tmp, "OUT.TXT", "rb") != BANNER.encode("cp932"):
            fail("banner bytes %r" % read(tmp, "OUT.TXT", "rb"))


def kobhost_defaults(build):
    """Past the script's answers, lists answer no names, opens 0 and menus
    -1: two entries marked and opened, then a second run of KOB.COM that
    leaves its first menu. The log matches expected/kobhost_defaults.jsonl."""
    with tempfile.TemporaryDirectory(prefix="kob_dos_") as tmp:
        with open(os.path.join(tmp, "KOB.DEF"), "wb") as f:
            f.write(e2e.lines(r"C:\LOG\*.LOG ;logs", r"C:\A.TXT ;a"))
        with open(os.path.join(tmp, "SCRIPT.TXT"), "wb") as f:
            f.write(b"# mark both entries and open them\nmenu 2 1\n\nmenu 2 2  # the second\nmenu 0 1\n")
        run_dos(build, tmp, "KOBHOST /S SCRIPT.TXT /L KOB.LOG > NUL\r\n" +
                ("KOB.COM > OUT.TXT\r\n" + ERRORLEVEL_LADDER) * 2 + "KOBHOST /U\r\n")
        if exit_codes(tmp) != [0, 0]:
            fail("exit codes %r, expected [0]" % exit_codes(tmp))
        got = kob_host_transcript(build, tmp)
    with open(os.path.join(HERE, "expected", "kobhost_defaults.jsonl"), encoding="utf-8") as f:
        expected = f.read()
    if got != expected:
        fail("transcript differs\n--- expected\n" + expected + "--- got\n" + got)


def kobhost_refusals(build):
    """KOBHOST refuses a second install, a bad script, a bad option and an
    unload with nothing resident; each refusal leaves no host behind."""
    with tempfile.TemporaryDirectory(prefix="kob_dos_") as tmp:
        with open(os.path.join(tmp, "BAD.TXT"), "wb") as f:
            f.write(b"menu 1\nmenu 99999\n")
        steps = [
            ("KOBHOST /S BAD.TXT", 125),   # line 2 is out of range: not installed
            ("KOB.COM > OUT1.TXT", 1),     # so no host answers
            ("KOBHOST /Q", 125),
            ("KOBHOST /V 1.3", 125),
            ("KOBHOST /U", 1),             # nothing to unload
            ("KOBHOST /L A.LOG", 0),
            ("KOBHOST /L B.LOG", 1),       # already resident
            ("KOBHOST /U", 0),
            ("KOBHOST /U", 1),
            ("KOB.COM > OUT2.TXT", 1),     # unloaded: no host again
        ]
        run_dos(build, tmp, "".join(command + "\r\n" + ERRORLEVEL_LADDER for command, _ in steps))
        codes = exit_codes(tmp)
        if codes != [rc for _, rc in steps]:
            fail("exit codes %r, expected %r" % (codes, [rc for _, rc in steps]))
        for name in ("OUT1.TXT", "OUT2.TXT"):
            if BANNER.encode("cp932") != read(tmp, name, "rb"):
                fail(name + " lacks the banner")
        if read(tmp, "B.LOG") is not None:
            fail("the refused second install created its log")


def kobhost_usage(build):
    """KOBHOST /? prints the usage on standard output, each option named,
    and exits 0; a bad option still exits 125 (kobhost_refusals)."""
    with tempfile.TemporaryDirectory(prefix="kob_dos_") as tmp:
        run_dos(build, tmp, "KOBHOST /? > HELP.TXT\r\n" + ERRORLEVEL_LADDER)
        if exit_codes(tmp) != [0]:
            fail("exit codes %r, expected [0]" % exit_codes(tmp))
        text = read(tmp, "HELP.TXT") or ""
        missing = [w for w in ("usage: KOBHOST", "/S SCRIPT", "/L LOG", "/U", "/R", "/?") if w not in text]
        if missing:
            fail("the usage lacks %r:\n%s" % (missing, text))


DOS_CASES = {"no_kobhost": no_kobhost, "kobhost_usage": kobhost_usage, "kobhost_defaults": kobhost_defaults, "kobhost_refusals": kobhost_refusals,
             # KOBHOST /R with a script answers and logs as the installed host.
             "typical_run_through_r": lambda build: run_linux_case(build, "typical_run", through_run=True),
             "absent_host_through_r": lambda build: run_linux_case(build, "absent_host", through_run=True),
             # KOB gets its full path, as from the command interpreter: C:\KOB.def.
             "missing_definition_through_r":
                 lambda build: run_linux_case(build, "missing_definition", through_run=True),
             "script_list_and_retry_through_r":
                 lambda build: run_linux_case(build, "script_list_and_retry", through_run=True)}


def main():
    if sys.argv[1] == "--list":
        linux = [name for name in e2e.CASES if runs_on_dos(name)]
        print("\n".join(linux + list(DOS_CASES)))
        return
    build, name = os.path.abspath(sys.argv[1]), sys.argv[2]
    if name in DOS_CASES:
        DOS_CASES[name](build)
    else:
        run_linux_case(build, name)
    print("ok")


if __name__ == "__main__":
    main()
