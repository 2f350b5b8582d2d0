#!/usr/bin/env bash
# The cost of a host call: 10,000 toggles of a 100-entry definition file run
# through kob-host --script, beside a bare socket-pair round trip of the same
# sizes between two processes.
#
#   bench/link_bench.sh [BUILD_DIR]     (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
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

# The whole run: every call KOB makes (the menus, the check, the drive calls),
# KOB's own work between them included.
calls=$((toggles + 5))
start=$(date +%s%N)
"$build/kob-host" --script "$work/toggles.txt" --drive "C=$work" -- "$work/kob.exe"
end=$(date +%s%N)
run_us=$(awk -v ns=$((end - start)) -v n=$calls 'BEGIN { printf "%.2f", ns / 1000 / n }')

# The host call alone, through KOB's link code and the real kob-host.
call_us=$("$build/kob-host" --script "$work/toggles.txt" --drive "C=$work" -- "$build/link_bench" client $toggles)
bare_us=$("$build/link_bench" bare $toggles)

echo "kob.exe run, $toggles toggles of $items entries: $run_us us per host call (KOB's own work included)"
echo "host call through the link:                    $call_us us"
echo "bare socketpair round trip, same sizes:        $bare_us us"
awk -v c="$call_us" -v b="$bare_us" 'BEGIN { printf "ratio host call / round trip:                 %.2f (target: at most 1.2)\n", c / b }'
