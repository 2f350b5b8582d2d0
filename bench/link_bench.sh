#!/usr/bin/env bash
# The cost of a showing and of a host call: 10,000 toggles of a 100-entry
# definition file run through kob-host --script (every call KOB makes, its own
# work between them included: one showing a call), and the host call alone
# through KOB's link code, each beside a bare socket-pair round trip of the
# same sizes between two processes. The three take turns round by round, the
# order turning each round; the figures are medians over the rounds, and the
# ratios are given with the spread of the per-round ratios. A fourth kind,
# the bare trip with 10 us of work between trips (about KOB's own work for a
# showing, and not counted), shows what a pause between calls alone costs on
# this machine: a side that waited longer may wake more slowly. With a
# second build, its showing takes its turn in the same rounds, and the ratio
# of the two is given.
#
#   bench/link_bench.sh [BUILD_DIR [ROUNDS [BASELINE_BUILD_DIR]]]     (default: build, 7)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-7}
baseline=${3:+$(cd "$3" && pwd)}
toggles=10000
items=100

# The runtime that ships (streams, heap, clock) is an object of its own, not
# part of libkob_platform.a: compile it in as kob.exe links it.
c++ -std=c++20 -O2 -I"$root" -I"$build/generated" "$root/bench/link_bench.cpp" \
  "$root/platform/posix/runtime_posix.cpp" "$build/libkob_core.a" "$build/libkob_platform.a" -o "$build/link_bench"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/kob.exe" "$work/kob.exe"
for ((i = 0; i < items; i++)); do printf 'C:\\DOC\\FILE%d.TXT ;note %d\r\n' "$i" "$i"; done > "$work/kob.def"
for ((i = 0; i < toggles; i++)); do echo "menu 2 $((i % items + 1))"; done > "$work/toggles.txt"
echo "menu -1" >> "$work/toggles.txt"
if [[ -n $baseline ]]; then cp "$baseline/kob.exe" "$work/base.exe" && cp "$work/kob.def" "$work/base.def"; fi
calls=$((toggles + 5))

# One showing: the whole run of the build $1's kob-host and its program $2,
# per host call.
showing_of() {
  local start end
  start=$(date +%s%N)
  "$1/kob-host" --script "$work/toggles.txt" --drive "C=$work" -- "$2"
  end=$(date +%s%N)
  awk -v ns=$((end - start)) -v n=$calls 'BEGIN { printf "%.2f", ns / 1000 / n }'
}
showing() { showing_of "$build" "$work/kob.exe"; }
before() { showing_of "$baseline" "$work/base.exe"; }
call() { "$build/kob-host" --script "$work/toggles.txt" --drive "C=$work" -- "$build/link_bench" client $toggles; }
bare() { "$build/link_bench" bare $toggles; }
paused() { "$build/link_bench" bare $toggles 10; }

kinds=(showing call bare paused)
[[ -n $baseline ]] && kinds+=(before)
: > "$work/rounds"
for ((r = 0; r < rounds; r++)); do
  declare -A got=()
  for ((k = 0; k < ${#kinds[@]}; k++)); do
    kind=${kinds[$(((k + r) % ${#kinds[@]}))]}
    got[$kind]=$($kind)
  done
  echo "${got[showing]} ${got[call]} ${got[bare]} ${got[paused]} ${got[before]:-0}" >> "$work/rounds"
done

python3 - "$work/rounds" "$toggles" "$items" "$(cut -d' ' -f1 /proc/loadavg)" <<'PY'
import statistics, sys
rows = [tuple(map(float, l.split())) for l in open(sys.argv[1])]
showing, call, bare, paused, before = zip(*rows)
def spread(xs):
    xs = sorted(xs)
    q = statistics.quantiles(xs, n=4) if len(xs) > 1 else [xs[0]] * 3
    return q[1], f"low / quartiles / high {xs[0]:.2f} / {q[0]:.2f} - {q[2]:.2f} / {xs[-1]:.2f}"
print(f"{len(rows)} rounds, load average {sys.argv[4]} at the end")
print(f"one showing (kob.exe run, {sys.argv[2]} toggles of {sys.argv[3]} entries), per host call: "
      f"{statistics.median(showing):.2f} us")
print(f"host call through the link:                 {statistics.median(call):.2f} us")
print(f"bare socketpair round trip, same sizes:     {statistics.median(bare):.2f} us")
print(f"the same with 10 us of work between trips:  {statistics.median(paused):.2f} us (the work not counted)")
m, s = spread([a / b for a, b in zip(showing, bare)])
print(f"ratio showing / round trip:   {m:.2f}   per round: {s}   (target: at most 1.0)")
m, s = spread([a / b for a, b in zip(call, bare)])
print(f"ratio host call / round trip: {m:.2f}   per round: {s}   (target: at most 1.2)")
m, s = spread([a / b for a, b in zip(paused, bare)])
print(f"ratio paused / round trip:    {m:.2f}   per round: {s}   (what a pause alone costs)")
if before[0] > 0:
    print(f"the baseline's showing, per host call:      {statistics.median(before):.2f} us")
    m, s = spread([a / b for a, b in zip(showing, before)])
    print(f"ratio showing / baseline's:   {m:.2f}   per round: {s}")
PY
