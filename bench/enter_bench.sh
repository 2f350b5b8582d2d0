#!/usr/bin/env bash
# Enter on a folder entry over a folder of 200,000 files: kob-host --script
# choosing the entry C:\BIG\ (the file list, then an open for each name that
# KOB takes), beside `find DIR -type f | wc -l` on the same folder, in rounds
# that take turns (bench/interleave.py). With a second build, its run takes
# its turn too.
#
#   bench/enter_bench.sh [BUILD_DIR [BASELINE_BUILD_DIR]]     (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
baseline=${2:+$(cd "$2" && pwd)}
files=200000
rounds=11

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work/c/big" "$files" <<'PY'
import os, sys
os.makedirs(sys.argv[1])
for i in range(int(sys.argv[2])):
    open(os.path.join(sys.argv[1], "f%06d.txt" % i), "w").close()
PY
echo "menu 0 1" > "$work/choose.txt"
printf 'C:\\BIG\\ ;every file\r\n' > "$work/kob.def"
cp "$build/kob.exe" "$work/kob.exe"
kinds=("kob-host=$build/kob-host --script $work/choose.txt --drive C=$work/c -- $work/kob.exe"
       "find=sh -c 'find $work/c/big -type f | wc -l'")
if [[ -n $baseline ]]; then
  cp "$baseline/kob.exe" "$work/before.exe"
  cp "$work/kob.def" "$work/before.def"
  kinds+=("before=$baseline/kob-host --script $work/choose.txt --drive C=$work/c -- $work/before.exe")
fi
echo "Enter on C:\\BIG\\, $files files (target: kob-host / find at most 1.3):"
python3 "$root/bench/interleave.py" "$rounds" "${kinds[@]}"
