#!/bin/sh
# Checks that KOB tells one version story: the Version of texts/texts.txt
# (which the menu's title shows), the version every man page gives, and what
# kob --version and kob-host --version print.
#   check_version.sh SOURCE_DIR KOB KOB_HOST
set -eu
source_dir=$1
version=$(sed -n 's/^Version "\(.*\)"$/\1/p' "$source_dir/texts/texts.txt")
[ -n "$version" ] || { echo "FAIL: no Version in texts/texts.txt"; exit 1; }
for page in kob.1 kob-host.1 ja/kob.1 ja/kob-host.1; do
  head -1 "$source_dir/man/$page" | grep -qF "\"KOB $version\"" ||
    { echo "FAIL: $page gives $(head -1 "$source_dir/man/$page"), not KOB $version"; exit 1; }
done
# kob --version says the version and nothing else, with or without a
# definition file: it writes no starter.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
out=$(HOME=$home XDG_CONFIG_HOME= "$2" --version)
[ "$out" = "kob (KOB) $version" ] || { echo "FAIL: kob --version printed: $out"; exit 1; }
[ -z "$(ls -A "$home")" ] || { echo "FAIL: kob --version wrote into the home folder"; exit 1; }
first=$("$3" --version | head -1)
case $first in
  "kob-host (KOB) $version (link version "*) ;;
  *) echo "FAIL: kob-host --version printed: $first"; exit 1 ;;
esac
