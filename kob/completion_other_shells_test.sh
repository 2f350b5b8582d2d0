#!/usr/bin/env bash
# The fish completions, asked with fish's own `complete -C` what a Tab offers,
# and the zsh completions read by zsh without running (zsh completes only in
# an interactive shell). Exits 77 when fish or zsh is missing.
#
#   completion_other_shells_test.sh COMPLETIONS_FOLDER
set -euo pipefail
folder=$(cd "$1" && pwd)
command -v fish >/dev/null && command -v zsh >/dev/null || { echo "fish or zsh is missing"; exit 77; }
export LC_ALL=C.UTF-8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir docs
touch notes.txt
for f in "$folder"/zsh/_kob "$folder"/zsh/_kob-host; do zsh -n "$f" || { echo "FAIL: zsh cannot read $f"; exit 1; }; done
failures=0
# offers COMMAND_LINE EXPECTED: the candidates fish gives, without their
# descriptions, one a line joined by blanks.
offers() {
  local got
  got=$(fish --no-config -c "source $folder/fish/kob.fish; source $folder/fish/kob-host.fish; complete -C '$1'" |
    cut -f1 | sort | tr '\n' ' ')
  if [ "${got% }" != "$2" ]; then
    echo "FAIL: '$1' offers '${got% }', not '$2'"
    failures=$((failures + 1))
  fi
}
offers "kob --de" "--def"
offers "kob-host --de" "--definition"
offers "kob --def no" "notes.txt"
offers "kob --drive D=do" "D=docs/"
offers "kob --drive=D=do" "--drive=D=docs/"
offers "kob --comment no" ""
exit $((failures > 0))
