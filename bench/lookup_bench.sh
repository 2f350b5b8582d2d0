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
runs=5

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

# The best of $runs runs of the program $1, in seconds.
best_run() {
  python3 - "$runs" "$build/kob-host" --script "$work/choose.txt" --drive "C=$work/c" -- "$1" <<'PY'
import subprocess, sys, time
best = 1e9
for _ in range(int(sys.argv[1])):
    s = time.perf_counter()
    subprocess.run(sys.argv[2:], check=True)
    best = min(best, time.perf_counter() - s)
print(f"{best:.4f}")
PY
}
upper=$(best_run "$work/upper.exe")
disk=$(best_run "$work/disk.exe")
echo "$files opens below a folder of $parent_names names, in upper case: $upper s; as on disk: $disk s"
awk -v u="$upper" -v d="$disk" 'BEGIN { printf "ratio upper case / as on disk:                %.2f (target: at most 1.5)\n", u / d }'
