#!/usr/bin/env bash
# The bash completions of kob and kob-host, sourced and asked as bash asks
# them at a Tab: what they offer for a line typed so far.
#
#   completion_test.sh COMPLETIONS_FOLDER
set -euo pipefail
folder=$1
export LC_ALL=C
source "$folder/bash/kob"
source "$folder/bash/kob-host"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir -p docs/deep home
touch notes.txt docs/memo.txt
failures=0

# offers COMMAND_LINE EXPECTED...: the line as typed up to the cursor, and
# the words the completion must give back, sorted.
offers() {
    local line=$1
    shift
    COMP_LINE=$line
    COMP_POINT=${#line}
    # bash splits the words at its COMP_WORDBREAKS, '=' included.
    read -ra COMP_WORDS <<<"${line//=/ = }"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    local function=_${line%% *}
    ${function//-/_}
    # bash sorts what it shows; the order found is the folder's.
    local got want="$*"
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
    got=${got% }
    if [[ $got != "$want" ]]; then
        echo "FAIL: '$line' offers '$got', not '$want'"
        failures=$((failures + 1))
    fi
}

offers "kob --de" --def
offers "kob-host --de" --definition
offers "kob --e" --edit
offers "kob --dri" --drive --drives
offers "kob --print" --print --print0
offers "kob --def no" notes.txt
offers "kob --def=no" notes.txt
offers "kob --add docs/" docs/deep docs/memo.txt
offers "kob --script d" docs
offers "kob-host --transcript n" notes.txt
offers "kob --drive D=do" docs
offers "kob --drive D=docs/" docs/deep
offers "kob --drive=D=h" home
offers "kob --drive no" 
offers "kob --comment n"
offers "kob-host --print no" notes.txt
# Every option of the tables, none left out: kob's own and kob-host's
# (but the two kob chooses itself).
offers "kob --" --absent --add --comment --current --def --dos-log --drive --drives --edit --help \
    --host-version --no-preview --preview --print --print0 --script --transcript --version
exit $((failures > 0))
