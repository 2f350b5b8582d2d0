#!/usr/bin/env bash
# DOS paths spelled in another case than on disk: a wildcard entry that
# opens every file of a 2,000-file folder below a parent of 50,000 names,
# run through kob-host --script with the path in upper case and as on disk.
#
#   bench/lookup_bench.sh [BUILD_DIR]     (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
files=2000
parent_names=50000
runs=7

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work/c" "$files" "$parent_names" <<'PY'
import os, sys
top, files, names = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
os.makedirs(os.path.join(top, "big", "sub"))
for i in range(names - 1):  # and the folder sub
    open(os.path.join(top, "big", "n%05d" % i), "w").close()
for i in range(files):
    open(os.path.join(top, "big", "sub", "f%04d.txt" % i), "w").close()
PY
echo "menu 0 1" > "$work/choose.txt"
cp "$build/kob.exe" "$work/upper.exe"
cp "$build/kob.exe" "$work/disk.exe"
printf 'C:\\BIG\\SUB\\*.* ;upper case\r\n' > "$work/upper.def"
printf 'C:\\big\\sub\\*.* ;as on disk\r\n' > "$work/disk.def"

echo -n "$files opens below a folder of $parent_names names: "
# The best of $runs runs of each program, wall time, taken in turn so that a
# change in the machine's load falls on both alike.
python3 - "$runs" "$work/upper.exe" "$work/disk.exe" "$build/kob-host" --script "$work/choose.txt" \
  --drive "C=$work/c" -- <<'PY'
import subprocess, sys, time
runs, upper, disk, host = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4:]
best = {upper: 1e9, disk: 1e9}
for _ in range(runs):
    for program in (upper, disk):
        start = time.perf_counter()
        subprocess.run(host + [program], check=True)
        best[program] = min(best[program], time.perf_counter() - start)
print("in upper case %.4f s, as on disk %.4f s" % (best[upper], best[disk]))
print("ratio upper case / as on disk:                %.2f (target: at most 1.5)" % (best[upper] / best[disk]))
PY
