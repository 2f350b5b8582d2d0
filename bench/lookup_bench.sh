#!/usr/bin/env bash
# DOS paths spelled in another case than on disk: a wildcard entry that
# opens every file of a 2,000-file folder below a parent of 50,000 names,
# run through kob-host --script with the path in upper case and as on disk.
# Twice: with short folder names (a few letters, whose spellings kob-host
# tries) and with long ones (whose folders kob-host reads, once a run).
#
#   bench/lookup_bench.sh [BUILD_DIR]     (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
files=2000
parent_names=50000
runs=11

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "menu 0 1" > "$work/choose.txt"

# Measures the shape with the parent folder $1 and the folder $2 below it
# (lower-case names on disk).
measure() {
  local parent=$1 sub=$2 drive=$work/c-$1
  python3 - "$drive" "$parent" "$sub" "$files" "$parent_names" <<'PY'
import os, sys
top, parent, sub, files, names = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
os.makedirs(os.path.join(top, parent, sub))
for i in range(names - 1):  # and the folder sub
    open(os.path.join(top, parent, "n%05d" % i), "w").close()
for i in range(files):
    open(os.path.join(top, parent, sub, "f%04d.txt" % i), "w").close()
PY
  cp "$build/kob.exe" "$work/upper.exe"
  cp "$build/kob.exe" "$work/disk.exe"
  printf 'C:\\%s\\%s\\*.* ;upper case\r\n' "${parent^^}" "${sub^^}" > "$work/upper.def"
  printf 'C:\\%s\\%s\\*.* ;as on disk\r\n' "$parent" "$sub" > "$work/disk.def"
  echo -n "$files opens in C:\\${parent^^}\\${sub^^}\\, below $parent_names names: "
  # $runs rounds, each running both programs back to back, in turns of
  # order, so that a change in the machine's load falls on both alike; the
  # best of each.
  python3 - "$runs" "$work/upper.exe" "$work/disk.exe" "$build/kob-host" --script "$work/choose.txt" \
    --drive "C=$drive" -- <<'PY'
import subprocess, sys, time
runs, upper, disk, host = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4:]
best = {upper: 1e9, disk: 1e9}
for i in range(runs):
    for program in ((upper, disk) if i % 2 == 0 else (disk, upper)):
        start = time.perf_counter()
        subprocess.run(host + [program], check=True, stderr=subprocess.DEVNULL)
        best[program] = min(best[program], time.perf_counter() - start)
print("in upper case %.4f s, as on disk %.4f s (best of %d)" % (best[upper], best[disk], runs))
print("  ratio upper case / as on disk: %.2f (target: at most 1.5)" % (best[upper] / best[disk]))
PY
}
measure big sub
measure bigger subdir
