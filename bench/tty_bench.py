#!/usr/bin/env python3
"""Start-to-first-frame and keypress-to-redraw of kob-host beside fzf and dialog.

Each program runs on a pseudo-terminal of its own (80 x 24, TERM=xterm-256color). A frame is
a burst of output: it ends with the last bytes written before the program has been quiet
for QUIET seconds, and its time is the time those bytes were read. The first frame is timed
from just before the fork; a redraw from just before the key (the terminal's Down key) is
written. Each figure is the median over the runs; the programs take turns.

Each shows the same 100 lines: kob-host as a definition file, fzf on its standard input (in
its top-down layout, so that Down moves to the next line as in the others), dialog as a menu.
Then, to see where kob-host's time goes, the same measure of a bare curses program that draws
20 lines (CURSES_FRAME, when given), and the time to exit of kob-host --version and of a script
run that leaves the first menu at once (no curses).

    tty_bench.py BUILD_DIR [RUNS [CURSES_FRAME]]
"""
import fcntl, os, pty, select, signal, statistics, struct, subprocess, sys, tempfile, termios, time

COLS, ROWS = 80, 24
ITEMS = 100
KEYS_PER_RUN = 5
QUIET = 0.15          # a frame has ended when the program is quiet this long
LIMIT = 5.0           # a program that shows nothing this long has failed
ENV = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8")
ENV.pop("LC_ALL", None)
DOWN = subprocess.run(["tput", "-T", ENV["TERM"], "kcud1"], capture_output=True).stdout or b"\x1b[B"
# A cursor position report, for a program that asks where the cursor is.
POSITION_QUERY, POSITION_REPLY = b"\x1b[6n", b"\x1b[1;1R"


def spawn(argv):
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
        os.execvpe(argv[0], argv, ENV)
    return pid, fd


def burst(fd, since):
    """Reads one burst of output; the time its last bytes came, or None."""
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


def one_run(argv, expect, quit_key, keys, firsts, redraws):
    """Times one run's first frame and its redraws after keys keys."""
    start = time.perf_counter()
    pid, fd = spawn(argv)
    at, data = burst(fd, start)
    if at is None or expect not in data:
        end(pid, fd, quit_key)
        raise SystemExit(f"{argv[0]}: no first frame showing {expect!r}")
    firsts.append(at - start)
    for _ in range(keys):
        pressed = time.perf_counter()
        os.write(fd, DOWN)
        at, _ = burst(fd, pressed)
        if at is None:
            raise SystemExit(f"{argv[0]}: no redraw after a key")
        redraws.append(at - pressed)
    end(pid, fd, quit_key)


def measure(tools, runs, keys=KEYS_PER_RUN):
    """The median first frame and redraw of each tool; the tools take turns, run by run,
    so that a load on the machine falls on all of them alike."""
    times = {name: ([], []) for name in tools}
    for _ in range(runs):
        for name, (argv, expect, quit_key) in tools.items():
            one_run(argv, expect, quit_key, keys, *times[name])
    return {name: (statistics.median(f), statistics.median(r) if r else 0) for name, (f, r) in times.items()}


def exit_time(argv, runs):
    """The median time from start to exit of a program run without a terminal."""
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def main():
    build = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    work = tempfile.mkdtemp()
    lines = [f"C:\\DOC\\FILE{i:03d}.TXT ;note {i}" for i in range(1, ITEMS + 1)]
    with open(f"{work}/kob.def", "wb") as f:
        f.write("".join(l + "\r\n" for l in lines).encode("cp932"))
    with open(f"{work}/lines.txt", "w") as f:
        f.write("".join(l + "\n" for l in lines))
    os.symlink(f"{build}/kob.exe", f"{work}/kob.exe")
    os.mkdir(f"{work}/c")
    tools = {
        "kob-host": ([f"{build}/kob-host", "--print", "--drive", f"C={work}/c", "--", f"{work}/kob.exe"],
                     b"FILE001", b"q"),
        "fzf": (["sh", "-c", f"exec fzf --layout=reverse < {work}/lines.txt"], b"FILE001", b"\x03"),
        "dialog": (["dialog", "--menu", "KOB", str(ROWS - 2), str(COLS - 2), str(ROWS - 8)]
                   + [x for i, l in enumerate(lines, 1) for x in (str(i), l)], b"FILE001", b"\x1b"),
    }
    results = measure(tools, runs)
    for name, (first, redraw) in results.items():
        print(f"{name:9s} first frame {first * 1e3:7.2f} ms   keypress to redraw {redraw * 1e3:6.2f} ms")
    kob_first, kob_redraw = results["kob-host"]
    fastest = min(results["fzf"][0], results["dialog"][0])
    print(f"first frame: kob-host / faster of fzf and dialog {kob_first / fastest:.2f} (target <= 0.8)")
    print(f"keypress to redraw: kob-host / fzf {kob_redraw / results['fzf'][1]:.2f} (target <= 1.0)")
    print("where kob-host's first frame goes (medians):")
    if len(sys.argv) > 3:
        bare = measure({"curses": ([sys.argv[3]], b"FILE020", b"q")}, runs, keys=0)["curses"][0]
        print(f"  a bare curses program, 20 lines, to its first frame   {bare * 1e3:6.2f} ms")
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
        print(f"  {name:53s} {exit_time(argv, runs * 3) * 1e3:6.2f} ms")
    subprocess.run(["rm", "-rf", work])


if __name__ == "__main__":
    main()
