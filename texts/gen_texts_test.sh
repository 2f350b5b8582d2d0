#!/bin/sh
# gen_texts on small inputs: a text with its English form goes into the
# English table; an English form whose conversions differ from its text's,
# or a line with more after its texts, fails with the line's number.
#   gen_texts_test.sh GEN_TEXTS
set -eu
gen=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '# a remark\nGood "[%%s]は無い" "[%%s] is missing"\nPlain "x"\n' > "$work/good.txt"
"$gen" "$work/good.txt" "$work/t.h" "$work/c.h" "$work/e.h"
grep -qF '"[%s] is missing"' "$work/e.h" || { echo "FAIL: the English form is not in the table"; exit 1; }
[ "$(grep -c '^    {"' "$work/e.h")" = 1 ] || { echo "FAIL: a text without an English form is in the table"; exit 1; }
fails() {
  printf '%s\n' "$1" > "$work/bad.txt"
  if "$gen" "$work/bad.txt" "$work/t.h" "$work/c.h" "$work/e.h" 2> "$work/err"; then
    echo "FAIL: accepted: $1"; exit 1
  fi
  grep -qF "bad.txt:1: $2" "$work/err" || { echo "FAIL: $1: $(cat "$work/err")"; exit 1; }
}
fails 'Swapped "%s: %d" "%d: %s"' "the English form's conversions differ from the text's"
fails 'Missing "%s件" "entries"' "the English form's conversions differ from the text's"
fails 'Extra "a" "b" "c"' 'expected: Name "text" ["English form"]'
fails 'Snow "a" "☃"' "the English form: a character cannot be written in CP932"
echo ok
