#!/usr/bin/env python3
"""Start-to-first-frame and keypress-to-redraw of kob-host beside fzf and dialog.

Each program runs on a pseudo-terminal of its own (80 x 24, TERM=xterm-256color) as the
leader of a session of its own, the pty its controlling terminal. It is started with
posix_spawn: the pty is opened by the spawn's own file actions, so no code of this harness
runs between fork and exec and the program's time is the program's alone.

A frame is a burst of output: it ends at the last byte written before the program has been
quiet for QUIET seconds, and its time is the time that byte was read. The first frame is
timed from just before the spawn; a redraw from just before the key (Down in the
application-cursor form, ESC O B, which all three take) is written; a resize from just
before the pty's size is set (one row more, then back), which sends the program SIGWINCH.

The programs go in rounds: each round runs every program once, and the order turns by one
from round to round, so that none is always first after the machine's quiet or its load.
The figures are medians over the rounds; each ratio is given as its median over the rounds,
with the spread of the per-round ratios (the lowest, the quartiles, the highest).

Each shows the same 100 lines: kob-host as a definition file, fzf on its standard input (in
its top-down layout, so that Down moves to the next line as in the others), dialog as a menu.
With --floor, the floor program (bench/floor.c, built static) runs in the same rounds: it
starts a child that makes kob.exe's calls up to its menu and writes kob-host's own frames,
taken from one run of kob-host on the same pty before the rounds, so that each of kob-host's
figures is also a ratio to the least a host of its kind can do.
Each run's peak memory is taken after its last resize: the VmHWM of the program and of every
process it started (kob-host's kob.exe, the floor's child), added up.
With --preview, only kob-host runs, --preview beside --no-preview in the same rounds (each
entry's file on the drive, so that the pane has text to show): the first frame with the preview
shown against the frame with it hidden. Each burst is then timed twice: to the menu, the read that
brings the menu's last text (the status line's count on the first frame, which curses sends last
as it sends the rows top down; after Down, the row the cursor reached), and to its end as above,
the pane's text in. With --baseline the other build's kob-host runs, shown and hidden, in the same
rounds. --size COLSxROWS sets the pty's size (80x24 unless told).
Then, to see where kob-host's time goes, the same measure of a bare curses program that draws
20 lines (CURSES_FRAME, when given), and the time to exit of a few programs run the same way.

    tty_bench.py BUILD_DIR [ROUNDS [CURSES_FRAME]] [--baseline OTHER_BUILD_DIR] [--floor FLOOR]
                 [--size COLSxROWS] [--preview [--baseline OTHER_BUILD_DIR]]
"""
import argparse, fcntl, json, os, re, select, shutil, signal, statistics, struct, subprocess, sys, tempfile, termios, time

COLS, ROWS = 80, 24
ITEMS = 100
KEYS_PER_RUN = 5
RESIZES_PER_RUN = 4
QUIET = 0.15          # a frame has ended when the program is quiet this long
LIMIT = 5.0           # a program that shows nothing this long has failed
ENV = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8")
ENV.pop("LC_ALL", None)
# Down as a terminal in application-cursor mode sends it; dialog leaves on ESC [ B.
DOWN = b"\x1bOB"
# A cursor position report, for a program that asks where the cursor is.
POSITION_QUERY, POSITION_REPLY = b"\x1b[6n", b"\x1b[1;1R"


def prepare(argv):
    """A new pty (80 x 24) and what starting argv on it takes: all the harness's own work,
    done before the clock starts."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
    name = os.ttyname(slave)
    path = argv[0] if "/" in argv[0] else shutil.which(argv[0])
    # setsid comes before the file actions: the open makes the pty the new session's terminal.
    actions = [(os.POSIX_SPAWN_OPEN, 0, name, os.O_RDWR, 0),
               (os.POSIX_SPAWN_DUP2, 0, 1), (os.POSIX_SPAWN_DUP2, 0, 2)]
    return master, slave, path, actions


def spawn(argv, prepared):
    """Starts argv on the prepared pty as its controlling terminal; the pid and the master."""
    master, slave, path, actions = prepared
    pid = os.posix_spawn(path, argv, ENV, file_actions=actions, setsid=True)
    os.close(slave)
    return pid, master


def burst(fd, since, reads=None):
    """Reads one burst of output; the time its last byte came and the bytes, or None. Each read's
    time and the bytes read by then go into reads, when given."""
    last, data = None, b""
    while True:
        wait = QUIET if last is not None else max(LIMIT - (time.perf_counter() - since), 0)
        ready, _, _ = select.select([fd], [], [], wait)
        if not ready:
            return last, data
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            return last, data
        if not chunk:
            return last, data
        last = time.perf_counter()
        data += chunk
        if reads is not None:
            reads.append((last, len(data)))
        if POSITION_QUERY in chunk:
            os.write(fd, POSITION_REPLY)


def set_rows(fd, rows):
    """Sets the pty's size: the program in its foreground gets SIGWINCH."""
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, COLS, 0, 0))


def end(pid, fd, quit_key):
    os.write(fd, quit_key)
    deadline = time.time() + 2
    while time.time() < deadline:
        try:
            os.read(fd, 65536) if select.select([fd], [], [], 0.05)[0] else None
        except OSError:
            pass
        done, _ = os.waitpid(pid, os.WNOHANG)
        if done:
            break
    else:
        os.kill(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
    os.close(fd)


def timed_bursts(pid, fd, argv, quit_key, what, count, act):
    """The times of count bursts, each from just before act(i) to its last byte, and the
    bytes of the first."""
    times, first_bytes = [], None
    for i in range(count):
        began = time.perf_counter()
        act(i)
        at, data = burst(fd, began)
        if at is None:
            end(pid, fd, quit_key)
            raise SystemExit(f"{argv[0]}: no redraw after {what}")
        times.append(at - began)
        first_bytes = data if first_bytes is None else first_bytes
    return times, first_bytes


def peak_kb(pid, below=True):
    """The peak resident memory (VmHWM) of pid and, unless below is False, of every process
    below it, added up, in KB."""
    try:
        with open(f"/proc/{pid}/status") as f:
            own = next(int(l.split()[1]) for l in f if l.startswith("VmHWM:"))
        with open(f"/proc/{pid}/task/{pid}/children") as f:
            children = [int(c) for c in f.read().split()] if below else []
    except (OSError, StopIteration):
        return 0
    return own + sum(peak_kb(child) for child in children)


def one_run(argv, expect, quit_key, keys, resizes=0):
    """One run's first frame, the median of its redraws after keys keys and of its frames
    after resizes resizes (None for none), its peak memory with and without the processes it
    started, and the bytes of the first of each kind."""
    prepared = prepare(argv)
    start = time.perf_counter()
    pid, fd = spawn(argv, prepared)
    at, data = burst(fd, start)
    if at is None or expect not in data:
        end(pid, fd, quit_key)
        raise SystemExit(f"{argv[0]}: no first frame showing {expect!r}")
    first = at - start
    redraws, down_bytes = timed_bursts(pid, fd, argv, quit_key, "a key", keys, lambda i: os.write(fd, DOWN))
    resized, resize_bytes = timed_bursts(pid, fd, argv, quit_key, "a resize", resizes,
                                         lambda i: set_rows(fd, ROWS + 1 - i % 2))
    memory, own = peak_kb(pid), peak_kb(pid, below=False)
    end(pid, fd, quit_key)
    median = lambda xs: statistics.median(xs) if xs else None
    return (first, median(redraws), median(resized), memory, own), (data, down_bytes, resize_bytes)


def measure(tools, rounds, run=one_run, kinds=5):
    """Per tool (argv, the text its first frame shows, its quit key, the keys to time), the
    figures run gives (kinds of them: first frames, redraws...) of each round. Each round runs
    every tool once; the order turns by one each round."""
    names = list(tools)
    times = {name: tuple([] for _ in range(kinds)) for name in names}
    for r in range(rounds):
        turn = r % len(names)
        for name in names[turn:] + names[:turn]:
            figures, _ = run(*tools[name])
            for kind, figure in zip(times[name], figures):
                kind.append(figure)
    return times


def link_sizes(build, work):
    """kob-host's link header and the menu message of the bench's definition file: the
    header and the menu record (a width and a count byte, then each string with its NUL)."""
    version = subprocess.run([f"{build}/kob-host", "--version"], capture_output=True, text=True).stdout
    header = int(re.search(r"\((\d+) bytes", version).group(1))
    with open(f"{work}/leave.txt", "w") as f:
        f.write("menu -1\n")
    subprocess.run([f"{build}/kob-host", "--script", f"{work}/leave.txt", "--transcript", f"{work}/sizes.json",
                    "--drive", f"C={work}/c", "--", f"{work}/kob.exe"], check=True)
    with open(f"{work}/sizes.json") as f:
        menu = next(r for r in map(json.loads, f) if r.get("call") == "menu")
    return header, header + 2 + sum(len(e.encode("cp932")) + 1 for e in menu["entries"])


def floor_tool(floor, build, kob, work):
    """The floor program with kob-host's sizes and its own frames, taken from one run of
    kob-host."""
    header, menu = link_sizes(build, work)
    _, frames = one_run(*kob)
    paths = [f"{work}/frame.{kind}" for kind in ("first", "down", "resize")]
    for path, data in zip(paths, frames):
        with open(path, "wb") as f:
            f.write(data)
    sizes = ", ".join(f"{len(data)}" for data in frames)
    print(f"the floor: link header {header} bytes, menu message {menu} bytes; kob-host's frames, "
          f"first, after Down, after a resize: {sizes} bytes")
    return [floor, str(header), str(menu)] + paths, b"FILE001", b"q", KEYS_PER_RUN, RESIZES_PER_RUN


def spread(values):
    """The median and the spread of values: lowest, quartiles, highest."""
    values = sorted(values)
    q = statistics.quantiles(values, n=4) if len(values) > 1 else [values[0]] * 3
    return q[1], f"{values[0]:.2f} / {q[0]:.2f} - {q[2]:.2f} / {values[-1]:.2f}"


def ratio_line(what, a, b, target):
    med, text = spread([x / y for x, y in zip(a, b)])
    print(f"{what:40s} {med:5.2f}   per round: low / quartiles / high {text}   (target <= {target})")


def exit_time(argv, runs):
    """The median time from spawn to exit of a program run with no terminal."""
    times = []
    null = os.open(os.devnull, os.O_RDWR)
    actions = [(os.POSIX_SPAWN_DUP2, null, 0), (os.POSIX_SPAWN_DUP2, null, 1), (os.POSIX_SPAWN_DUP2, null, 2)]
    for _ in range(runs):
        start = time.perf_counter()
        pid = os.posix_spawn(argv[0], argv, ENV, file_actions=actions, setsid=True)
        os.waitpid(pid, 0)
        times.append(time.perf_counter() - start)
    os.close(null)
    return statistics.median(times)


def kob_tool(build, work, *options):
    argv = [f"{build}/kob-host", "--print", *options, "--drive", f"C={work}/c", "--", f"{work}/kob.exe"]
    return argv, b"FILE001", b"q", KEYS_PER_RUN, RESIZES_PER_RUN


# The status line's count, the last text of the menu's first frame (the bench's locale is English).
MENU_DONE = b"marked: 0"


def arrived(reads, data, marker, since):
    """The time from since to the read that brought marker's last byte, the first time data
    holds it; None when it never came."""
    at = data.find(marker)
    if at < 0:
        return None
    done = at + len(marker)
    return next(t for t, got in reads if got >= done) - since


def preview_run(argv, expect, quit_key, keys):
    """One run's first frame to the menu and to the pane's text in, and the medians of its
    redraws after keys Downs, to the row the cursor reached and to the pane's text in."""
    prepared = prepare(argv)
    start = time.perf_counter()
    pid, fd = spawn(argv, prepared)
    reads = []
    at, data = burst(fd, start, reads)
    menu = arrived(reads, data, MENU_DONE, start) if at is not None and expect in data else None
    if menu is None:
        end(pid, fd, quit_key)
        raise SystemExit(f"{argv[0]}: no first frame showing {expect!r} and {MENU_DONE!r}")
    first = at - start
    cursor, whole = [], []
    for i in range(keys):
        reads = []
        began = time.perf_counter()
        os.write(fd, DOWN)
        at, data = burst(fd, began, reads)
        # The cursor goes from item i + 1 to item i + 2, whose row is sent after the one it left.
        moved = arrived(reads, data, f"FILE{i + 2:03d}".encode(), began) if at is not None else None
        if moved is None:
            end(pid, fd, quit_key)
            raise SystemExit(f"{argv[0]}: no redraw of item {i + 2} after Down")
        cursor.append(moved)
        whole.append(at - began)
    end(pid, fd, quit_key)
    return (menu, first, statistics.median(cursor), statistics.median(whole)), None


def preview_bench(build, work, rounds, baseline=None):
    """kob-host's first frame with the preview shown beside the frame with it hidden, to the menu
    and to the pane's text in; with baseline, the other build's beside."""
    os.mkdir(f"{work}/c/doc")
    for i in range(1, ITEMS + 1):
        with open(f"{work}/c/doc/file{i:03d}.txt", "w") as f:
            f.write("".join(f"line {n} of file {i}\r\n" for n in range(1, 60)))
    tools = {"shown": kob_tool(build, work, "--preview")[:4], "hidden": kob_tool(build, work, "--no-preview")[:4]}
    if baseline:
        os.mkdir(f"{work}/base")
        os.symlink(f"{baseline}/kob.exe", f"{work}/base/kob.exe")
        shutil.copy(f"{work}/kob.def", f"{work}/base/kob.def")
        for name, option in (("b-shown", "--preview"), ("b-hidden", "--no-preview")):
            tools[name] = ([f"{baseline}/kob-host", "--print", option, "--drive", f"C={work}/c", "--",
                            f"{work}/base/kob.exe"], b"FILE001", b"q", KEYS_PER_RUN)
    load = os.getloadavg()[0]
    times = measure(tools, rounds, preview_run, 4)
    print(f"{rounds} rounds at {COLS} x {ROWS}; load average {load:.1f} before, {os.getloadavg()[0]:.1f} after")
    ms = lambda xs: statistics.median(xs) * 1e3
    for name, (menus, firsts, cursors, redraws) in times.items():
        print(f"{name:8s} first frame {ms(menus):7.2f} ms, the pane's text in {ms(firsts):7.2f} ms"
              f"   keypress to redraw {ms(cursors):6.2f} ms, the pane's text in {ms(redraws):6.2f} ms")
    for pre in ("", "b-") if baseline else ("",):
        shown, hidden = times[f"{pre}shown"], times[f"{pre}hidden"]
        what = "baseline " if pre else ""
        ratio_line(f"{what}first frame: preview shown / hidden", shown[0], hidden[0], 1.1)
        ratio_line(f"{what}  the pane's text in / hidden frame", shown[1], hidden[1], "-")
        ratio_line(f"{what}keypress to redraw: shown / hidden", shown[2], hidden[2], "-")
        ratio_line(f"{what}  the pane's text in / hidden redraw", shown[3], hidden[3], "-")
    if baseline:
        for what, kind in (("first frame", 0), ("  the pane's text in", 1), ("keypress to redraw", 2),
                           ("  the pane's text in", 3)):
            ratio_line(f"shown, {what}: build / baseline", times["shown"][kind], times["b-shown"][kind], "-")
        ratio_line("hidden, first frame: build / baseline", times["hidden"][0], times["b-hidden"][0], "-")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("rounds", nargs="?", type=int, default=15)
    parser.add_argument("curses_frame", nargs="?")
    parser.add_argument("--baseline", help="another build of kob-host to run in the same rounds (with --preview too)")
    parser.add_argument("--floor", help="the floor program (bench/floor.c), to run in the same rounds")
    parser.add_argument("--size", default="80x24", help="the pty's size, COLSxROWS")
    parser.add_argument("--preview", action="store_true",
                        help="kob-host alone, its first frame with the preview shown beside hidden")
    args = parser.parse_args()
    global COLS, ROWS
    COLS, ROWS = map(int, args.size.split("x"))
    build = os.path.abspath(args.build)
    rounds = args.rounds
    work = tempfile.mkdtemp()
    lines = [f"C:\\DOC\\FILE{i:03d}.TXT ;note {i}" for i in range(1, ITEMS + 1)]
    with open(f"{work}/kob.def", "wb") as f:
        f.write("".join(l + "\r\n" for l in lines).encode("cp932"))
    with open(f"{work}/lines.txt", "w") as f:
        f.write("".join(l + "\n" for l in lines))
    os.symlink(f"{build}/kob.exe", f"{work}/kob.exe")
    os.mkdir(f"{work}/c")
    if args.preview:
        preview_bench(build, work, rounds, os.path.abspath(args.baseline) if args.baseline else None)
        subprocess.run(["rm", "-rf", work])
        return
    tools = {
        "kob-host": kob_tool(build, work),
        "fzf": (["sh", "-c", f"exec fzf --layout=reverse < {work}/lines.txt"], b"FILE001", b"\x03", KEYS_PER_RUN),
        "dialog": (["dialog", "--menu", "KOB", str(ROWS - 2), str(COLS - 2), str(ROWS - 8)]
                   + [x for i, l in enumerate(lines, 1) for x in (str(i), l)], b"FILE001", b"\x1b", KEYS_PER_RUN),
    }
    if args.baseline:
        base = os.path.abspath(args.baseline)
        os.mkdir(f"{work}/base")
        os.symlink(f"{base}/kob.exe", f"{work}/base/kob.exe")
        shutil.copy(f"{work}/kob.def", f"{work}/base/kob.def")
        tools["baseline"] = ([f"{base}/kob-host", "--print", "--drive", f"C={work}/c", "--",
                              f"{work}/base/kob.exe"], b"FILE001", b"q", KEYS_PER_RUN, RESIZES_PER_RUN)
    if args.curses_frame:
        tools["curses"] = ([args.curses_frame], b"FILE020", b"q", 0)
    if args.floor:
        tools["floor"] = floor_tool(os.path.abspath(args.floor), build, tools["kob-host"], work)
    load = os.getloadavg()[0]
    times = measure(tools, rounds)
    print(f"{rounds} rounds, {KEYS_PER_RUN} keys and {RESIZES_PER_RUN} resizes a run; load average {load:.1f} before, "
          f"{os.getloadavg()[0]:.1f} after, on {os.cpu_count()} processors")
    for name, (firsts, redraws, resized, _, _) in times.items():
        line = f"{name:9s} first frame {statistics.median(firsts) * 1e3:7.2f} ms"
        if redraws[0] is not None:
            line += f"   keypress to redraw {statistics.median(redraws) * 1e3:6.2f} ms"
        if resized[0] is not None:
            line += f"   resize to frame {statistics.median(resized) * 1e3:6.2f} ms"
        print(line)
    print("peak memory, the program and the processes it started (VmHWM, median KB): " +
          ", ".join(f"{name} {statistics.median(kinds[3]):.0f}" for name, kinds in times.items()))
    print("  of which the program itself / what it started (medians): " +
          ", ".join(f"{name} {statistics.median(kinds[4]):.0f} / "
                    f"{statistics.median([a - b for a, b in zip(kinds[3], kinds[4])]):.0f}"
                    for name, kinds in times.items() if kinds[3] != kinds[4]))
    kob_first, kob_redraw, kob_resize, _, _ = times["kob-host"]
    ratio_line("first frame: kob-host / dialog", kob_first, times["dialog"][0], 0.6)
    ratio_line("keypress to redraw: kob-host / fzf", kob_redraw, times["fzf"][1], 0.75)
    if args.floor:
        ratio_line("first frame: kob-host / floor", kob_first, times["floor"][0], 1.15)
        ratio_line("keypress to redraw: kob-host / floor", kob_redraw, times["floor"][1], 1.2)
        ratio_line("resize to frame: kob-host / floor", kob_resize, times["floor"][2], 1.4)
    if args.baseline:
        ratio_line("first frame: kob-host / baseline", kob_first, times["baseline"][0], "-")
        ratio_line("redraw: kob-host / baseline", kob_redraw, times["baseline"][1], "-")
        ratio_line("resize: kob-host / baseline", kob_resize, times["baseline"][2], "-")
    print("where kob-host's first frame goes (medians):")
    if args.curses_frame:
        print(f"  a bare curses program, 20 lines, to its first frame    {statistics.median(times['curses'][0]) * 1e3:6.2f} ms")
    with open(f"{work}/leave.txt", "w") as f:
        f.write("menu -1\n")
    rows = {
        "/bin/true, to its exit": ["/bin/true"],
        "kob-host --version, to its exit": [f"{build}/kob-host", "--version"],
        "kob.exe without a host, to its exit": [f"{work}/kob.exe"],
        "kob-host --script, first menu left, to its exit": [
            f"{build}/kob-host", "--script", f"{work}/leave.txt", "--drive", f"C={work}/c", "--", f"{work}/kob.exe"],
    }
    for name, argv in rows.items():
        print(f"  {name:53s} {exit_time(argv, rounds * 3) * 1e3:6.2f} ms")
    subprocess.run(["rm", "-rf", work])


if __name__ == "__main__":
    main()
