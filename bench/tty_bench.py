#!/usr/bin/env python3
"""Start-to-first-frame and keypress-to-redraw of kob-host beside fzf and dialog.

Each program runs on a pseudo-terminal of its own (80 x 24, TERM=xterm-256color) as the
leader of a session of its own, the pty its controlling terminal. It is started with
posix_spawn: the pty is opened by the spawn's own file actions, so no code of this harness
runs between fork and exec and the program's time is the program's alone.

A frame is a burst of output: it ends at the last byte written before the program has been
quiet for QUIET seconds, and its time is the time that byte was read. The first frame is
timed from just before the spawn; a redraw from just before the key (Down in the
application-cursor form, ESC O B, which all three take) is written.

The programs go in rounds: each round runs every program once, and the order turns by one
from round to round, so that none is always first after the machine's quiet or its load.
The figures are medians over the rounds; each ratio is given as its median over the rounds,
with the spread of the per-round ratios (the lowest, the quartiles, the highest).

Each shows the same 100 lines: kob-host as a definition file, fzf on its standard input (in
its top-down layout, so that Down moves to the next line as in the others), dialog as a menu.
Then, to see where kob-host's time goes, the same measure of a bare curses program that draws
20 lines (CURSES_FRAME, when given), and the time to exit of a few programs run the same way.

    tty_bench.py BUILD_DIR [ROUNDS [CURSES_FRAME]] [--baseline OTHER_BUILD_DIR]
"""
import argparse, fcntl, os, select, shutil, signal, statistics, struct, subprocess, sys, tempfile, termios, time

COLS, ROWS = 80, 24
ITEMS = 100
KEYS_PER_RUN = 5
QUIET = 0.15          # a frame has ended when the program is quiet this long
LIMIT = 5.0           # a program that shows nothing this long has failed
ENV = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8")
ENV.pop("LC_ALL", None)
# Down as a terminal in application-cursor mode sends it; dialog leaves on ESC [ B.
DOWN = b"\x1bOB"
# A cursor position report, for a program that asks where the cursor is.
POSITION_QUERY, POSITION_REPLY = b"\x1b[6n", b"\x1b[1;1R"


def spawn(argv):
    """Starts argv on a new pty as its controlling terminal; the pid and the pty's master."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
    name = os.ttyname(slave)
    path = argv[0] if "/" in argv[0] else shutil.which(argv[0])
    # setsid comes before the file actions: the open makes the pty the new session's terminal.
    actions = [(os.POSIX_SPAWN_OPEN, 0, name, os.O_RDWR, 0),
               (os.POSIX_SPAWN_DUP2, 0, 1), (os.POSIX_SPAWN_DUP2, 0, 2)]
    pid = os.posix_spawn(path, argv, ENV, file_actions=actions, setsid=True)
    os.close(slave)
    return pid, master


def burst(fd, since):
    """Reads one burst of output; the time its last byte came and the bytes, or None."""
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
        if POSITION_QUERY in chunk:
            os.write(fd, POSITION_REPLY)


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


def one_run(argv, expect, quit_key, keys):
    """One run's first frame and the median of its redraws after keys keys (None for none)."""
    start = time.perf_counter()
    pid, fd = spawn(argv)
    at, data = burst(fd, start)
    if at is None or expect not in data:
        end(pid, fd, quit_key)
        raise SystemExit(f"{argv[0]}: no first frame showing {expect!r}")
    first = at - start
    redraws = []
    for _ in range(keys):
        pressed = time.perf_counter()
        os.write(fd, DOWN)
        at, _ = burst(fd, pressed)
        if at is None:
            end(pid, fd, quit_key)
            raise SystemExit(f"{argv[0]}: no redraw after a key")
        redraws.append(at - pressed)
    end(pid, fd, quit_key)
    return first, statistics.median(redraws) if redraws else None


def measure(tools, rounds):
    """Per tool (argv, the text its first frame shows, its quit key, the keys to time), the
    first frames and redraws of each round. Each round runs every tool once; the order turns
    by one each round."""
    names = list(tools)
    times = {name: ([], []) for name in names}
    for r in range(rounds):
        turn = r % len(names)
        for name in names[turn:] + names[:turn]:
            first, redraw = one_run(*tools[name])
            times[name][0].append(first)
            times[name][1].append(redraw)
    return times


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


def kob_tool(build, work):
    argv = [f"{build}/kob-host", "--print", "--drive", f"C={work}/c", "--", f"{work}/kob.exe"]
    return argv, b"FILE001", b"q", KEYS_PER_RUN


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("rounds", nargs="?", type=int, default=15)
    parser.add_argument("curses_frame", nargs="?")
    parser.add_argument("--baseline", help="another build of kob-host to run in the same rounds")
    args = parser.parse_args()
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
                              f"{work}/base/kob.exe"], b"FILE001", b"q", KEYS_PER_RUN)
    if args.curses_frame:
        tools["curses"] = ([args.curses_frame], b"FILE020", b"q", 0)
    load = os.getloadavg()[0]
    times = measure(tools, rounds)
    print(f"{rounds} rounds, {KEYS_PER_RUN} keys a run; load average {load:.1f} before, "
          f"{os.getloadavg()[0]:.1f} after, on {os.cpu_count()} processors")
    for name, (firsts, redraws) in times.items():
        line = f"{name:9s} first frame {statistics.median(firsts) * 1e3:7.2f} ms"
        if redraws[0] is not None:
            line += f"   keypress to redraw {statistics.median(redraws) * 1e3:6.2f} ms"
        print(line)
    kob_first, kob_redraw = times["kob-host"]
    ratio_line("first frame: kob-host / dialog", kob_first, times["dialog"][0], 0.75)
    ratio_line("keypress to redraw: kob-host / fzf", kob_redraw, times["fzf"][1], 0.8)
    if args.baseline:
        ratio_line("first frame: kob-host / baseline", kob_first, times["baseline"][0], "-")
        ratio_line("redraw: kob-host / baseline", kob_redraw, times["baseline"][1], "-")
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
