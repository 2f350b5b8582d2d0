#!/usr/bin/env python3
"""Times commands in rounds that take turns: each round runs every command once, the order
turning by one from round to round, so that a load on the machine falls on all alike. Prints
each command's median wall time, and the ratio of the first to each other as the median of
the per-round ratios with their spread (lowest, quartiles, highest).

    interleave.py ROUNDS NAME=COMMAND [NAME=COMMAND ...]     (each COMMAND split as a shell would)
"""
import os, shlex, statistics, sys, time


def run(argv):
    """The wall time of one run, from the spawn to the exit, its output thrown away."""
    null = os.open(os.devnull, os.O_RDWR)
    actions = [(os.POSIX_SPAWN_DUP2, null, 0), (os.POSIX_SPAWN_DUP2, null, 1), (os.POSIX_SPAWN_DUP2, null, 2)]
    start = time.perf_counter()
    pid = os.posix_spawnp(argv[0], argv, os.environ, file_actions=actions)
    os.waitpid(pid, 0)
    took = time.perf_counter() - start
    os.close(null)
    return took


def spread(values):
    values = sorted(values)
    q = statistics.quantiles(values, n=4) if len(values) > 1 else [values[0]] * 3
    return q[1], f"{values[0]:.2f} / {q[0]:.2f} - {q[2]:.2f} / {values[-1]:.2f}"


def main():
    rounds = int(sys.argv[1])
    commands = [(n, shlex.split(c)) for n, c in (a.split("=", 1) for a in sys.argv[2:])]
    for _, argv in commands:
        run(argv)  # a warm-up each: the files in the page cache, the programs loaded
    times = {n: [] for n, _ in commands}
    for r in range(rounds):
        turn = r % len(commands)
        for name, argv in commands[turn:] + commands[:turn]:
            times[name].append(run(argv))
    first = commands[0][0]
    load = os.getloadavg()[0]
    print(f"  {rounds} rounds taken in turn, load average {load:.1f}")
    for name, _ in commands:
        print(f"  {name:12s} median {statistics.median(times[name]):.4f} s")
    for name, _ in commands[1:]:
        med, text = spread([a / b for a, b in zip(times[first], times[name])])
        print(f"  {first} / {name}: {med:.2f}   per round: low / quartiles / high {text}")


if __name__ == "__main__":
    main()
