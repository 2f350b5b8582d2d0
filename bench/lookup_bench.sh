#!/usr/bin/env bash
# DOS paths spelled in another case than on disk: a wildcard entry that
# opens every file of a 2,000-file folder below a parent of 50,000 names,
# run through kob-host --script with the path in upper case and as on disk.
# Twice: with short folder names (a few letters, whose spellings kob-host
# tries) and with long ones (whose folders kob-host reads, once a run).
# The runs take turns round by round (bench/interleave.py): the medians, and
# the ratios' spread. With a second build, its run in upper case takes its
# turn too.
#
#   bench/lookup_bench.sh [BUILD_DIR [BASELINE_BUILD_DIR]]     (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
baseline=${2:+$(cd "$2" && pwd)}
files=2000
parent_names=50000
runs=15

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
  local run="$build/kob-host --script $work/choose.txt --drive C=$drive --"
  local kinds=("upper=$run $work/upper.exe" "disk=$run $work/disk.exe")
  if [[ -n $baseline ]]; then
    cp "$baseline/kob.exe" "$work/before.exe"
    cp "$work/upper.def" "$work/before.def"
    kinds+=("before=$baseline/kob-host --script $work/choose.txt --drive C=$drive -- $work/before.exe")
  fi
  echo "$files opens in C:\\${parent^^}\\${sub^^}\\, below $parent_names names (target: upper / disk at most 1.2):"
  python3 "$root/bench/interleave.py" "$runs" "${kinds[@]}"
}
measure big sub
measure bigger subdir
