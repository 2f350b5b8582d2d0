#!/usr/bin/env bash
# End-to-end tests of kob-host at a terminal: kob-host and kob.exe run in a
# tmux window of a fixed size on a private server, the test types keys and
# polls the screen for text (it never sleeps for a fixed time to wait).
#
#   terminal_test.sh CASE BUILD_DIR
#   terminal_test.sh --list          name every case, one a line (CMake asks)
set -euo pipefail

if [ "${1:-}" = --list ]; then
  sed -n 's/^case_\([a-z0-9_]*\)() {$/\1/p' "$0"
  exit 0
fi
case_name=$1
build=$(cd "$2" && pwd)
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
command -v tmux >/dev/null || { echo "tmux is not installed"; exit 77; }

work=$(mktemp -d /tmp/kob-terminal-XXXXXX)
socket=$work/tmux.0.sock
launches=0
export LANG=C.UTF-8
unset LC_ALL LC_CTYPE
tmux_() { tmux -S "$socket" -f /dev/null "$@"; }
cleanup() {
  local s
  for s in "$work"/tmux.*.sock; do tmux -S "$s" kill-server 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- screen ---"
  tmux_ capture-pane -p -J 2>/dev/null || true
  exit 1
}

screen() { tmux_ capture-pane -p -J; }

# Waits until the screen shows the fixed text $1 (10 s at the most).
wait_for() {
  local i
  for ((i = 0; i < 200; i++)); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  fail "the screen never showed: $1"
}

# Waits until the screen no longer shows the fixed text $1.
wait_gone() {
  local i
  for ((i = 0; i < 200; i++)); do
    screen | grep -qF -- "$1" || return 0
    sleep 0.05
  done
  fail "the screen still shows: $1"
}

keys() { tmux_ send-keys "$@"; }

# Types the bytes of $1 as they stand (escape sequences and all).
raw() { tmux_ send-keys -H $(printf '%s' "$1" | od -An -tx1); }

# Waits for kob-host to end and checks its exit code.
expect_exit() {
  local i
  for ((i = 0; i < 200; i++)); do
    [ -s "$work/exit" ] && break
    sleep 0.05
  done
  [ -s "$work/exit" ] || fail "kob-host did not end"
  [ "$(cat "$work/exit")" = "$1" ] || fail "exit code $(cat "$work/exit"), expected $1"
}

# Writes the definition file $work/kob.def from UTF-8 lines on standard input,
# in CP932 with CR LF, beside a link to kob.exe.
definition() {
  sed 's/$/\r/' | iconv -f UTF-8 -t CP932 > "$work/kob.def"
  ln -s "$build/kob.exe" "$work/kob.exe"
}

# Variables for kob-host's environment, NAME=VALUE each ($VISUAL is unset).
run_env=()
# Shell text after kob-host's command, e.g. a pipe for its standard output.
run_tail=""

# Runs kob-host in folder $3 with the arguments after it, and $run_tail, in a
# window of $1 columns and $2 rows; when it ends, its exit code goes to $work/exit and the
# screen shows ENDED below what it printed; $work/stty-after holds the
# terminal's modes as kob-host left them, and $work/leftover what the keyboard
# held that kob-host left unread (for the shell to read).
launch() {
  local cols=$1 rows=$2 dir=$3
  shift 3
  local cmd
  cmd=$(printf '%q ' env -u VISUAL "${run_env[@]}" "$build/kob-host" "$@")
  rm -f "$work/exit"
  # A server of its own for each run: a server being killed may still answer.
  tmux_ kill-server 2>/dev/null || true
  socket=$work/tmux.$((++launches)).sock
  # The trap keeps the window's shell alive through a Ctrl-C (its children keep the default).
  tmux_ new-session -d -x "$cols" -y "$rows" "trap : INT; cd $(printf '%q' "$dir") && { $cmd; \
    echo \$? > $(printf '%q' "$work/exit.tmp"); } $run_tail; mv $(printf '%q %q' "$work/exit.tmp" "$work/exit"); \
    stty -a > $(printf '%q' "$work/stty-after"); \
    read -r -s -t 0.1 -n 1000 left; printf '%s' \"\$left\" > $(printf '%q' "$work/leftover"); \
    echo ENDED; sleep 600"
}

# Starts kob-host on $work/kob.exe with drives C and D in a window of $1 x $2;
# the remaining arguments are more kob-host options.
start() {
  local cols=$1 rows=$2
  shift 2
  mkdir -p "$work/c" "$work/d"
  launch "$cols" "$rows" "$work" --drive "C=$work/c" --drive "D=$work/d" --current C "$@" \
    -- "$work/kob.exe"
}

# Starts kob-host on the sample program $1 (kob.exe or kobm.exe) as scripts/run does.
start_sample() {
  launch 90 30 "$source_dir" --print --drive C=examples/drive-c --drive D=examples/drive-d \
    --current C -- "$build/$1"
}

files() { for f in "$@"; do echo "$f" > "$work/$f"; done; }

case_marks_drive_choose() {
  definition <<'DEF'
C:\A.TXT ;first
C:\B.TXT ;second
C:\C.TXT ;日本語のコメント
D:\D.TXT ;on drive D
DEF
  mkdir -p "$work/c" "$work/d"
  files c/A.TXT c/B.TXT c/C.TXT d/D.TXT
  start 80 24 --print
  wait_for "Drive[C]"
  wait_for "日本語のコメント"
  keys Space
  wait_for "1 *C:\\A.TXT"
  keys Space
  wait_for "2 *C:\\B.TXT"
  wait_for "marked: 2"
  keys Right
  wait_for "Drive[D]"
  wait_for "on drive D"
  keys Left
  wait_for "Drive[C]"
  wait_for "marked: 0"
  screen | grep -qF '*C:\' && fail "the marks of drive C survived the drive change"
  keys Space  # the cursor stands after the last item marked: C.TXT
  wait_for "3 *C:\\C.TXT"
  wait_for "marked: 1"
  keys Enter
  wait_for ENDED
  expect_exit 0
  screen | grep -qx -- "$work/c/C.TXT" || fail "--print did not name C.TXT alone"
  [ "$(screen | grep -c -- "$work/")" = 1 ] || fail "--print named more than C.TXT"
}

case_old_host() {
  definition <<'DEF'
C:\A.TXT ;first
C:\B.TXT ;second
C:\C.TXT ;third
DEF
  mkdir -p "$work/c"
  files c/A.TXT c/B.TXT c/C.TXT
  start 60 12 --print --host-version 1.30  # a toggle answers the index from 0
  wait_for "first"
  keys Space
  wait_for "1 *C:\\A.TXT"
  keys Space
  wait_for "2 *C:\\B.TXT"
  screen | grep -qF '3 *C:' && fail "the toggle marked the item after the cursor"
  keys Enter
  wait_for ENDED
  expect_exit 0
  [ "$(screen | grep -- "$work/c/")" = "$(printf '%s\n%s' "$work/c/A.TXT" "$work/c/B.TXT")" ] ||
    fail "--print did not name A.TXT and B.TXT"
}

case_esc_leaves() {
  definition <<'DEF'
C:\A.TXT ;first
DEF
  mkdir -p "$work/c"
  files c/A.TXT
  start 60 12 --print
  wait_for "first"
  keys Escape
  wait_for ENDED
  expect_exit 130
  screen | grep -qF -- "$work/" && fail "leaving the menu opened a file"
  return 0
}

case_missing_file() {
  definition <<'DEF'
C:\GONE.TXT ;not there
DEF
  start 70 15 --print
  wait_for "not there"
  [ "$(tmux_ display -p '#{window_bell_flag}')" = 0 ] || fail "a bell before the choice"
  keys Enter
  # KOB's text, shown in English where the locale's messages are not Japanese.
  wait_for "[C:\\GONE.TXT] does not exist. Opening it as a new file"
  wait_for "press a key"
  local i
  for ((i = 0; i < 200; i++)); do
    [ "$(tmux_ display -p '#{window_bell_flag}')" = 1 ] && break
    sleep 0.05
  done
  [ "$(tmux_ display -p '#{window_bell_flag}')" = 1 ] || fail "no bell for the missing file"
  keys x
  wait_for ENDED
  expect_exit 0
  screen | grep -qi -- "$work/c/GONE.TXT" || fail "the new file was not opened"
}

case_resize() {
  local n
  for ((n = 1; n <= 30; n++)); do printf 'C:\\F%02d.TXT ;item %d\n' "$n" "$n"; done | definition
  start 80 24 --print
  wait_for "item 1"
  keys End
  wait_for "item 30"
  keys Up Up Up  # item 27
  tmux_ resize-window -x 60 -y 8
  wait_gone "item 21"
  wait_for "item 27"
  keys Space
  wait_for "27 *C:\\F27.TXT"
  tmux_ resize-window -x 40 -y 6
  wait_gone "C:\\F25.TXT"   # too narrow for the comments now
  wait_for "28  C:\\F28.TXT"   # the cursor moved on to 28 after the toggle
  keys Space
  wait_for "28 *C:\\F28"
  keys Escape
  wait_for ENDED
  expect_exit 130
}

case_editor() {
  definition <<'DEF'
C:\READ.TXT R;read only
DEF
  mkdir -p "$work/c" "$work/bin"
  files c/READ.TXT
  # A stand-in for vim that records its arguments and the signals it ignores.
  printf '#!/bin/sh\nfor a in "$@"; do echo "$a"; done > %q/editor-args\nsed -n "s/^SigIgn:\t//p" /proc/$$/status > %q/editor-ignored\n' \
    "$work" "$work" > "$work/bin/vim"
  chmod +x "$work/bin/vim"
  run_env=(PATH="$work/bin:$PATH" EDITOR=vim)
  start 60 12
  wait_for "read only"
  keys Enter
  wait_for ENDED
  expect_exit 0
  [ -f "$work/editor-args" ] || fail "the editor was not started"
  [ "$(cat "$work/editor-args")" = "$(printf '%s\n%s' -R "$work/c/READ.TXT")" ] ||
    fail "the editor got: $(cat "$work/editor-args")"
  # SIGPIPE (bit 12) and SIGXFSZ (bit 24), which kob-host ignores, are not
  # ignored by the editor.
  (( (0x$(cat "$work/editor-ignored") & 0x1001000) == 0 )) ||
    fail "the editor ignores signals $(cat "$work/editor-ignored")"
}

# The pid of the kob.exe that kob-host runs in the window.
program_pid() {
  local host
  host=$(pgrep -P "$(tmux_ display -p '#{pane_pid}')" -x kob-host) || fail "no kob-host process"
  pgrep -P "$host" -x kob.exe || fail "no kob.exe under kob-host"
}

# Checks the end of a run that signal $1 stopped while kob.exe $2 showed the
# menu: exit 128 + N, the transcript's last line, the terminal restored and
# no kob.exe left behind.
expect_stopped() {
  local number=$1 program=$2
  wait_for ENDED
  expect_exit $((128 + number))
  [ "$(tail -n 1 "$work/t.jsonl")" = "{\"signal\":$number}" ] ||
    fail "the transcript ends: $(tail -n 1 "$work/t.jsonl")"
  if [ -e "/proc/$program" ] && ! grep -q '^[0-9]* ([^)]*) Z' "/proc/$program/stat" 2>/dev/null; then
    kill -KILL "$program"
    fail "kob.exe was left running"
  fi
  [ "$(tmux_ display -p '#{alternate_on}')" = 0 ] || fail "the alternate screen is still on"
  [ "$(tmux_ display -p '#{cursor_flag}')" = 1 ] || fail "the cursor is still hidden"
  [ "$(tmux_ display -p '#{mouse_any_flag}#{mouse_standard_flag}#{mouse_sgr_flag}')" = 000 ] ||
    fail "the mouse still reports"
  local modes
  modes=$(tr ' ;' '\n\n' < "$work/stty-after" | grep -x -e icanon -e echo | sort | paste -sd, -)
  [ "$modes" = "echo,icanon" ] || fail "the terminal was left without echo or line editing: $modes"
  screen | grep -qF -- "$work/" && fail "a stopped run printed a file"
  return 0
}

case_signal_restores() {
  definition <<'DEF'
C:\A.TXT ;first
DEF
  local sig number program
  for sig in TERM:15 HUP:1; do
    number=${sig#*:}
    rm -f "$work/t.jsonl"
    start 60 12 --print --transcript "$work/t.jsonl"
    wait_for "first"
    [ "$(tmux_ display -p '#{alternate_on}')" = 1 ] || fail "the menu is not on the alternate screen"
    [ "$(tmux_ display -p '#{mouse_sgr_flag}')" = 1 ] || fail "the mouse does not report in the SGR form"
    program=$(program_pid)
    kill "-${sig%:*}" "$(pgrep -P "$(tmux_ display -p '#{pane_pid}')" -x kob-host)"
    expect_stopped "$number" "$program"
  done
}

case_ctrl_c_at_menu() {
  definition <<'DEF'
C:\A.TXT ;first
DEF
  start 60 12 --print --transcript "$work/t.jsonl"
  wait_for "first"
  local program
  program=$(program_pid)
  keys Space  # a marked entry is not opened either
  wait_for "marked: 1"
  keys C-c
  expect_stopped 2 "$program"
}

# Names DOS cannot hold are left out of a folder's list, and a box says so;
# only the ordinary file beside them opens, by its absolute path.
case_list_left_out() {
  definition <<'DEF'
C:\DROP\ ;drop
DEF
  mkdir -p "$work/c/DROP"
  files c/SECRET.TXT c/DROP/OK.TXT 'c/DROP/..\SECRET.TXT' 'c/DROP/A:B' "c/DROP/$(printf 'esc\033]0;x\a')"
  start 120 15 --print
  wait_for "drop"
  keys Enter
  wait_for "C:\\DROP\\*.*: 3 names left out of the list (3 that DOS cannot hold, 0 past KOB's 64 KB host area)"
  keys x
  wait_for ENDED
  expect_exit 0
  [ "$(screen | grep -- "$work/")" = "$work/c/DROP/OK.TXT" ] || fail "--print did not name OK.TXT alone"
}

case_sample() {
  start_sample kobm.exe
  wait_for "AllSel"
  wait_for "住所録"
  wait_for "買い物リスト"
  keys q
  wait_for ENDED
  expect_exit 130
  start_sample kob.exe
  wait_for "Drive[C]"
  wait_for "C のソースだけ"
  keys End Enter  # the wildcard entry C:\SRC\*.C
  wait_for ENDED
  expect_exit 0
  screen | grep -q 'examples/drive-c/src/main.c$' || fail "main.c was not opened"
  screen | grep -q 'examples/drive-c/src/util.c$' || fail "util.c was not opened"
  screen | grep -q 'util.h$' && fail "the wildcard took util.h"
  return 0
}

case_help_box() {
  definition <<'DEF'
C:\A.TXT ;first
DEF
  start 80 30 --print
  wait_for "first"
  wait_for "? help  Esc quit"
  keys '?'
  wait_for "leave without opening anything"
  wait_for "the previous or the next drive"
  keys x  # any key closes the box, and does nothing else
  wait_gone "leave without opening anything"
  wait_for "first"
  keys F1
  wait_for "leave without opening anything"
  keys Escape  # closes the box; a second Esc leaves
  wait_gone "leave without opening anything"
  keys Escape
  wait_for ENDED
  expect_exit 130  # left without a choice
  screen | grep -qF -- "$work/" && fail "a key that closed the help opened a file"
  return 0
}

# The numbers of the items shown with the SGR parameters $1 (default 7,
# reverse video; 1 bold, 1;7 both), one a line.
highlighted() {
  local sgr=${1:-7}
  tmux_ capture-pane -p -e | grep -a $'\e\\['"$sgr"'m  *[0-9]' | sed 's/.*\x1b\['"$sgr"'m *\([0-9]*\).*/\1/'
}

# Waits until item $1 alone is shown with the SGR parameters $2 (default 7).
expect_highlight() {
  local i
  for ((i = 0; i < 200; i++)); do
    [ "$(highlighted "${2:-7}")" = "$1" ] && return 0
    sleep 0.05
  done
  fail "the style ${2:-7} is on [$(highlighted "${2:-7}" | tr '\n' ' ')], not on item $1 alone"
}

# Only the item under the cursor is in reverse video, whether the cursor
# moves within the window, scrolls it, or comes back from a box drawn over
# the menu.
case_highlight_follows_the_cursor() {
  for ((i = 1; i <= 40; i++)); do printf 'C:\\F%02d.TXT ;item %d\n' "$i" "$i"; done | definition
  start 80 30
  wait_for "item 9"
  expect_highlight 1
  keys Down Down
  expect_highlight 3
  keys Up
  expect_highlight 2
  keys End
  wait_for "item 40"
  expect_highlight 40
  keys Up
  expect_highlight 39
  keys '?'
  wait_for "leave without opening anything"
  keys x
  wait_gone "leave without opening anything"
  expect_highlight 39
  keys Up
  expect_highlight 38
  # A marked item stays bold as the cursor reaches and leaves it.
  keys Space  # marks 38; the cursor moves on to 39
  expect_highlight 39
  expect_highlight 38 1
  keys Up
  expect_highlight 38 '1;7'
  keys Down
  expect_highlight 39
  expect_highlight 38 1
  keys Escape
  wait_for ENDED
  expect_exit 130
}

case_narrow_hints() {
  definition <<'DEF'
C:\A.TXT ;first
DEF
  start 24 8 --print
  wait_for "A.TXT"
  wait_for "? help  Esc quit"
  screen | grep -qF "move" && fail "a narrow screen kept the middle hints"
  keys q
  wait_for ENDED
  start_sample kobm.exe  # the merged menu has no drive to change
  wait_for "AllSel"
  wait_for "? help  Esc quit"
  screen | grep -qF "drive" && fail "the merged menu offers the drive keys"
  keys q
  wait_for ENDED
  expect_exit 130  # left without a choice
}

case_digit_jump() {
  local n
  for ((n = 1; n <= 15; n++)); do printf 'C:\\F%02d.TXT ;item %d\n' "$n" "$n"; done | definition
  mkdir -p "$work/c"
  for ((n = 1; n <= 15; n++)); do printf 'x\n' > "$work/c/$(printf 'F%02d.TXT' "$n")"; done
  start 80 24 --print
  wait_for "item 15"
  keys 7 Space
  wait_for "7 *C:\\F07.TXT"
  keys 1 2  # typed at once: item 12
  keys Space
  wait_for "12 *C:\\F12.TXT"
  screen | grep -qF ' *C:\F01' && fail "the first digit of 12 toggled item 1"
  screen | grep -qF ' *C:\F02' && fail "the second digit of 12 toggled item 2"
  keys g G Enter
  wait_for ENDED
  expect_exit 0
  [ "$(screen | grep -- "$work/c/")" = "$(printf '%s\n%s' "$work/c/F07.TXT" "$work/c/F12.TXT")" ] ||
    fail "--print did not name F07 and F12"
}

case_filter_opens_real_item() {
  definition <<'DEF'
C:\A.TXT ;apple
C:\B.TXT ;banana
C:\C.TXT ;日本語のメモ
C:\D.TXT ;another Apple
DEF
  mkdir -p "$work/c"
  files c/A.TXT c/B.TXT c/C.TXT c/D.TXT
  start 80 24 --print
  wait_for "banana"
  keys / A P P
  wait_gone "banana"
  wait_for "1  C:\\A.TXT"
  wait_for "4  C:\\D.TXT"
  keys Enter Down Space  # the second line shown is item 4
  wait_for "4 *C:\\D.TXT"
  wait_for "/APP: 2 of 4"
  screen | grep -qF "banana" && fail "the toggle dropped the filter"
  screen | grep -qF '2 *C:' && fail "the toggle marked the second item, not the second line"
  keys / Escape
  wait_for "banana"
  keys /
  keys -l "日本"
  wait_gone "apple"
  wait_for "3  C:\\C.TXT"
  keys BSpace BSpace  # back to all of them
  wait_for "banana"
  keys n a n a Enter
  wait_gone "apple"
  keys Enter  # the marked item 4 opens, whatever the filter shows
  wait_for ENDED
  expect_exit 0
  [ "$(screen | grep -- "$work/c/")" = "$work/c/D.TXT" ] || fail "--print did not name D.TXT alone"
}

case_unknown_sequences_ignored() {
  definition <<'DEF'
C:\A.TXT ;first
C:\B.TXT ;second
DEF
  mkdir -p "$work/c"
  files c/A.TXT c/B.TXT
  start 80 24 --print
  wait_for "second"
  raw $'\e[99;99z'    # a sequence no terminal key sends
  raw $'\e[24~'       # F12, which the menu does not use
  raw $'\eq'          # Alt-q
  raw $'\e[?1;2c'     # a terminal's answer nobody asked for
  raw $'\e[1;'        # a sequence cut short
  keys Down           # still the menu: the cursor moves to B
  wait_for ' 2  C:\B.TXT'
  keys Enter
  wait_for ENDED
  expect_exit 0
  [ "$(screen | grep -- "$work/c/")" = "$work/c/B.TXT" ] || fail "--print did not name B.TXT"
  [ ! -s "$work/leftover" ] || fail "left on the keyboard for the shell: $(od -c "$work/leftover")"
}

case_mouse_far_column() {
  local wide
  wide=$(printf 'w%.0s' {1..120})
  definition <<DEF
C:\\A.TXT ;first $wide
C:\\B.TXT ;second $wide
DEF
  mkdir -p "$work/c"
  files c/A.TXT c/B.TXT
  # The menu alone, centred: the pane would put it at the left.
  start 300 12 --print --no-preview
  wait_for "second"
  local row col
  row=$(screen | grep -n 'B\.TXT' | cut -d: -f1)
  local line
  line=$(screen | sed -n "${row}p")
  line=${line%w*}
  col=$((${#line} + 1))  # the cell of the row's last w, from 1
  [ "$col" -gt 223 ] || fail "the item ends at column $col, not past 223"
  # A double click chooses; its four reports go in one write, so that a busy
  # machine cannot stretch the time between the clicks.
  local click=$'\e[<0;'"$col;$row"'M'$'\e[<0;'"$col;$row"'m'
  raw "$click$click"
  wait_for ENDED
  expect_exit 0
  [ "$(screen | grep -- "$work/c/")" = "$work/c/B.TXT" ] || fail "the double click did not open B.TXT"
}

case_killed_program_ends_menu() {
  definition <<'DEF'
C:\A.TXT ;first
DEF
  local sig code
  for sig in KILL:137 QUIT:131; do
    code=${sig#*:}
    rm -f "$work/transcript"
    start 60 12 --print --transcript "$work/transcript"
    wait_for "first"
    local host program
    host=$(pgrep -P "$(tmux_ display -p '#{pane_pid}')" -x kob-host) || fail "no kob-host process"
    program=$(pgrep -P "$host" -x kob.exe) || fail "no kob.exe process"
    kill "-${sig%:*}" "$program"
    wait_for ENDED  # no key was pressed
    expect_exit "$code"
    [ "$(tmux_ display -p '#{alternate_on}')" = 0 ] || fail "the alternate screen is still on"
    [ "$(tmux_ display -p '#{mouse_any_flag}#{mouse_standard_flag}#{mouse_sgr_flag}')" = 000 ] ||
      fail "the mouse still reports"
    [ "$(tail -n 1 "$work/transcript")" = "{\"signal\":$((code - 128))}" ] ||
      fail "the transcript ends with: $(tail -n 1 "$work/transcript")"
    # The menu it died at was never answered, so it is not recorded.
    if grep -q '"call":"menu"' "$work/transcript"; then fail "the unanswered menu is in the transcript"; fi
  done
}

# A folder name that would retitle the terminal and clear it, were it written
# raw; drive C is that folder (through the link $work/c, which --drive resolves),
# so every host path printed holds it.
odd_name=$'t\n\033]0;owned\007\033[2J'
odd_drive() {
  mkdir -p "$work/$odd_name"
  ln -s "$work/$odd_name" "$work/c"
  local f
  for f in "$@"; do echo "$f" > "$work/$odd_name/$f"; done
}

case_print_pipe() {
  definition <<'DEF'
C:\A.TXT ;first
C:\*.LOG ;the logs
DEF
  odd_drive A.TXT B.LOG
  run_tail="| cat > $(printf '%q' "$work/out")"
  start 60 12 --print
  wait_for "first"  # the menu is on the terminal although standard output is a pipe
  keys Space Space
  wait_for "marked: 2"
  keys Enter
  wait_for ENDED
  expect_exit 0
  printf '%s\n' "$work/$odd_name/A.TXT" "$work/$odd_name/B.LOG" | cmp -s - "$work/out" ||
    fail "the pipe got: $(od -c "$work/out" | head)"
  screen | grep -qF -- "A.TXT" && fail "the paths reached the terminal"
  return 0
}

case_print0() {
  definition <<'DEF'
C:\*.TXT ;all
DEF
  odd_drive A.TXT B.TXT
  run_tail="| cat > $(printf '%q' "$work/out")"
  start 60 12 --print0
  wait_for "all"
  keys Enter
  wait_for ENDED
  expect_exit 0
  printf '%s\0' "$work/$odd_name/A.TXT" "$work/$odd_name/B.TXT" | cmp -s - "$work/out" ||
    fail "--print0 wrote: $(od -c "$work/out" | head)"
  [ "$(xargs -0 -n 1 < "$work/out" | grep -c '^')" = 4 ] || fail "xargs -0 did not take the paths whole"
}

case_print_escapes_on_terminal() {
  definition <<'DEF'
C:\A.LOG ;the log
DEF
  odd_drive A.LOG
  start 60 12 --print
  wait_for "the log"
  local title
  title=$(tmux_ display -p '#{pane_title}')
  keys Enter
  wait_for ENDED
  expect_exit 0
  wait_for "$work/t\\n\\033]0;owned\\a\\033[2J/A.LOG"
  [ "$(tmux_ display -p '#{pane_title}')" = "$title" ] || fail "a printed name retitled the terminal"
}

# One language a run, as gettext chooses it (LANGUAGE first, unless the
# locale is "C"; then LC_ALL, LC_MESSAGES, LANG): in Japanese everything
# shown is Japanese, KOB's texts as they are and kob-host's own through its
# catalog; in English both are English. The warning box, the hint line and
# the message box never mix the two.
case_messages_follow_the_locale() {
  locale -a | grep -qix 'ja_JP\.utf-\?8' || { echo "the locale ja_JP.UTF-8 is missing (scripts/install-deps --test)"; exit 77; }
  ln -s "$build/kob.exe" "$work/kob.exe"
  printf 'C:\\GONE.TXT ;not there\nC:\\SNOW☃.TXT ;snow\n' > "$work/u.def"
  mkdir -p "$work/c"
  local variables language warned hint told other
  # The locale's variables | the language shown.
  while IFS='|' read -r variables language; do
    read -r -a run_env <<<"$variables"
    if [ "$language" = ja ]; then
      warned="(U+2603) は CP932 で書けません." hint="Esc 終了" told="[C:\\GONE.TXT]は存在しません. 新規オープンします"
      other="Esc quit"
    else
      warned="(U+2603) has no CP932 form;" hint="Esc quit" told="[C:\\GONE.TXT] does not exist. Opening it as a new file"
      other="Esc 終了"
    fi
    launch 90 15 "$work" --print --definition "$work/u.def" --drive "C=$work/c" -- "$work/kob.exe"
    wait_for "$warned"
    keys x
    wait_for "not there"
    wait_for "$hint"
    screen | grep -qF -- "$other" && fail "$variables: the hint line mixes the languages"
    keys Enter
    wait_for "$told"
    [ "$language" = ja ] && wait_for "キーを押して下さい"
    keys x
    wait_for ENDED
    expect_exit 0
  done <<'LOCALES'
LANG=ja_JP.UTF-8|ja
LANG=C.UTF-8|en
LANG=ja_JP.UTF-8 LANGUAGE=en|en
LANG=ja_JP.UTF-8 LANGUAGE=fr:ja|ja
LANG=C LANGUAGE=ja|en
LC_ALL=C.UTF-8 LANG=ja_JP.UTF-8|en
LC_MESSAGES=ja_JP.UTF-8 LANG=C.UTF-8|ja
LANG=C.UTF-8 LANGUAGE=ja|ja
LOCALES
  run_env=()
}

# A warning about a line left out shows the characters the person wrote,
# as UTF-8 (controls escaped), never what CP932 made of them.
case_warnings_show_the_persons_characters() {
  locale -a | grep -qix 'ja_JP\.utf-\?8' || { echo "the locale ja_JP.UTF-8 is missing (scripts/install-deps --test)"; exit 77; }
  ln -s "$build/kob.exe" "$work/kob.exe"
  printf 'C:\\A.TXT ;kept\nC:\\¥.TXT ;yen\nC:\\😀.TXT ;smile\nC:\\x\u202ey.TXT ;bidi\n' > "$work/u.def"
  mkdir -p "$work/c"
  local variables yen smile bidi
  # The locale's variables | what the three warnings say of the characters.
  while IFS='|' read -r variables yen smile bidi; do
    read -r -a run_env <<<"$variables"
    launch 100 20 "$work" --print --definition "$work/u.def" --drive "C=$work/c" -- "$work/kob.exe"
    wait_for "$yen"
    wait_for "$smile"
    wait_for "$bidi"
    keys x
    wait_for "kept"
    keys Escape
    wait_for ENDED
    expect_exit 130
    # Standard error, once the screen is back, says the same.
    wait_for "kob-host: $work/u.def:2: $yen"
  done <<'LOCALES'
LANG=C.UTF-8|'¥' (U+00A5) would reach KOB as '\' (U+005C)|'😀' (U+1F600) has no CP932 form|'\u202e' (U+202E) has no CP932 form
LANG=ja_JP.UTF-8|'¥' (U+00A5) は KOB には '\' (U+005C) として届き|'😀' (U+1F600) は CP932 で書けません|'\u202e' (U+202E) は CP932 で書けません
LOCALES
  run_env=()
}

case_new_file_in_missing_folder() {
  definition <<'DEF'
C:\NEW\SUB\NEW.TXT ;not there yet
DEF
  start 70 15 --print
  wait_for "not there yet"
  keys Enter
  wait_for "[C:\\NEW\\SUB\\NEW.TXT] does not exist"
  keys x
  wait_for ENDED
  expect_exit 0
  screen | grep -qx -- "$work/c/NEW/SUB/NEW.TXT" || fail "the new file in a new folder was not printed"
}

# Each way an interactive run ends, and the code kob-host gives for it.
case_exit_codes() {
  definition <<'DEF'
C:\A.TXT ;first
DEF
  mkdir -p "$work/c" "$work/bin"
  files c/A.TXT
  printf '#!/bin/sh\nexit 3\n' > "$work/bin/fails"
  printf '#!/bin/sh\nkill -TERM $$\n' > "$work/bin/killed"
  printf '#!/bin/sh\nexit 0\n' > "$work/bin/noexec"
  chmod +x "$work/bin/fails" "$work/bin/killed"
  local row editor key code says
  # EDITOR (or --print), the key at the menu, the code, what the screen says.
  while IFS='|' read -r editor key code says; do
    if [ "$editor" = --print ]; then
      run_env=()
      start 60 12 --print
    else
      run_env=(EDITOR="$work/bin/$editor")
      start 60 12
    fi
    wait_for "first"
    keys "$key"
    wait_for ENDED
    expect_exit "$code"
    [ -z "$says" ] || wait_for "$says"
  done <<ROWS
--print|Enter|0|
--print|Escape|130|
--print|q|130|
--print|C-c|130|
fails|Enter|3|kob-host: the editor '$work/bin/fails' ended with exit code 3
killed|Enter|143|kob-host: the editor '$work/bin/killed' was ended by signal 15
missing|Enter|127|kob-host: cannot start the editor '$work/bin/missing': No such file or directory
noexec|Enter|126|kob-host: cannot start the editor '$work/bin/noexec': Permission denied
ROWS
  # Paths that cannot be written are kob-host's own failure.
  run_env=()
  run_tail="> /dev/full"
  start 60 12 --print
  wait_for "first"
  keys Enter
  wait_for ENDED
  expect_exit 125
  wait_for "kob-host: cannot write standard output: No space left on device"
  run_tail=""
  # KOB's own code stands: without a '.' in its name it ends with 1 at once.
  ln -s "$build/kob.exe" "$work/kobexe"
  launch 60 12 "$work" --print --drive "C=$work/c" -- "$work/kobexe"
  wait_for ENDED
  expect_exit 1
}

case_unknown_terminal_type() {
  definition <<'DEF'
C:\A.TXT ;first
DEF
  # The program is started before curses; a terminal curses cannot start on
  # ends it again, and the run fails as before.
  run_env=(TERM=no-such-terminal)
  start 60 12 --print
  wait_for "kob-host: cannot start the terminal screen (TERM=no-such-terminal)"
  wait_for ENDED
  expect_exit 125
  run_env=()
}

case_no_terminal() {
  definition <<'DEF'
C:\A.TXT ;first
DEF
  mkdir -p "$work/c"
  local code=0
  setsid -w "$build/kob-host" --print --drive "C=$work/c" -- "$work/kob.exe" \
    < /dev/null > "$work/out" 2> "$work/err" || code=$?
  [ "$code" = 125 ] || fail "exit code $code without a controlling terminal, expected 125"
  grep -qF "kob-host: the interactive host needs a controlling terminal" "$work/err" ||
    fail "the message was: $(cat "$work/err")"
  [ ! -s "$work/out" ] || fail "standard output got: $(cat "$work/out")"
}

case_choice_that_opens_nothing() {
  definition <<'DEF'
C:\*.ZZZ ;no match
C:\EMPTY\ ;empty folder
C:\MISSING\ ;missing folder
C:\SRC ;a folder named as a file
D:\X.TXT ;drive D
DEF
  mkdir -p "$work/c/EMPTY" "$work/c/SRC"
  local key box says
  # The keys that choose an entry, whether a box shows then (a folder is a
  # file that does not exist, for KOB; kob-host's box says what it is), and the line that names what the
  # choice came to.
  while IFS='|' read -r key box says; do
    start 70 12 --print
    wait_for "a folder named as a file"
    keys $key Enter
    if [ "$box" = box ]; then
      wait_for "press a key"
      # The folder's box says how to write it, not that it opens anew.
      wait_for "is a folder, not a file"
      screen | grep -qF "does not exist" && fail "the box says the folder does not exist"
      keys x
    fi
    wait_for ENDED
    expect_exit 1
    wait_for "kob-host: nothing to open: $says"
  done <<'ROWS'
Home||C:\*.ZZZ matched no file
2||C:\EMPTY\*.* matched no file
3||C:\MISSING\*.* matched no file
4|box|C:\SRC is a folder, not a file: write it as C:\SRC\ to open the files in it
ROWS
  # Marked entries: one that opens a file makes the run a 0, and the one
  # that matched nothing is still named.
  # An entry on a drive that is not mapped: KOB's box, and kob-host's word
  # that nothing opens.
  launch 70 12 "$work" --print --drive "C=$work/c" --drive "E=$work/d" --current D -- "$work/kob.exe"
  wait_for "Drive[D]"
  keys Enter
  wait_for "(kob-host: no --drive maps this drive; nothing is opened)"
  keys x
  wait_for ENDED
  expect_exit 1
  wait_for "kob-host: nothing to open: D:\\X.TXT is on no mapped drive"
  touch "$work/c/A.ZZZ"
  start 70 12 --print
  wait_for "a folder named as a file"
  keys Space Space Enter
  wait_for ENDED
  expect_exit 0
  wait_for "kob-host: nothing to open: C:\\EMPTY\\*.* matched no file"
  screen | grep -qx -- "$work/c/A.ZZZ" || fail "--print did not name A.ZZZ"
}

case_message_boxes_do_not_overdraw() {
  definition <<'DEF'
C:\MISSING_WITH_A_RATHER_LONG_NAME.TXT ;first
C:\M2.TXT ;second
DEF
  start 80 24 --print
  wait_for "second"
  keys Space Space Enter
  wait_for "[C:\\MISSING_WITH_A_RATHER_LONG_NAME.TXT] does not exist"
  keys x
  wait_for "[C:\\M2.TXT] does not exist"
  # The box stands over the menu it came from, which hides the items.
  screen | grep -qF "MISSING_WI" && fail "the second box was drawn over what was left of the first"
  wait_for "Drive[C]"
  keys x
  wait_for ENDED
  expect_exit 0
}

case_esc_drops_the_filter_first() {
  definition <<'DEF'
C:\SRC\A.C ;source
C:\DOC\B.TXT ;document
DEF
  start 70 12 --print
  wait_for "document"
  keys / S R C Enter
  wait_for "/SRC: 1 of 2"
  wait_gone "document"
  keys Escape
  wait_gone "/SRC: 1 of 2"
  wait_for "document"  # the menu stays, every item shown again
  [ -s "$work/exit" ] && fail "the first Esc left the menu"
  keys Escape
  wait_for ENDED
  expect_exit 130
}

case_help_box_on_a_small_screen() {
  definition <<'DEF'
C:\A.TXT ;first
DEF
  start 40 10 --print
  wait_for "C:\\A.TXT"
  keys '?'
  wait_for " keys "
  # Too narrow for the keys and their descriptions side by side: each
  # description goes under its keys, whole words a line.
  wait_for "│   move the cursor"
  wait_for "1-8/"
  keys PageDown
  wait_for "9-16/"
  local i
  for ((i = 0; i < 10; i++)); do keys PageDown; done
  wait_for "│   close it"
  keys Up
  wait_gone "│   close it"
  keys x  # any other key closes it
  wait_gone " keys "
  wait_for "C:\\A.TXT"
  keys Escape
  wait_for ENDED
  expect_exit 130
}

# The help box's lines in Japanese at a few widths, each on a screen tall
# enough for the whole box: Japanese breaks between characters, never
# before closing punctuation or after an opening bracket.
case_help_box_breaks_japanese_lines() {
  locale -a | grep -qix 'ja_JP\.utf-\?8' || { echo "the locale ja_JP.UTF-8 is missing (scripts/install-deps --test)"; exit 77; }
  definition <<'DEF'
C:\A.TXT ;first
DEF
  run_env=(LANG=ja_JP.UTF-8)
  local cols
  for cols in 30 40 46; do
    start "$cols" 60 --print
    wait_for "C:\\A.TXT"
    keys '?'
    wait_for "キーを押して下さい"
    # The box's inner lines, frame and margin taken off.
    # The box's inner lines: the box stands from the screen's second column
    # (the menu's frame may stand left and right of it).
    screen | python3 -c '
import re, sys, unicodedata
width = lambda s: sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in s)
inner = int(sys.argv[1])
lines = [row[2:].split("\u2502")[0].rstrip() for row in sys.stdin.read().split("\n") if row[1:2] == "\u2502"]
japanese = re.compile("[\u3040-\u30ff\u4e00-\u9fff]")
# A description that wraps goes on under its column, two blanks in.
wrapped = [(a, b) for a, b in zip(lines, lines[1:]) if a.startswith("  ") and b.startswith("  ")]
faults = ["starts with closing punctuation: " + b for a, b in wrapped if b.lstrip()[:1] in "、。，．）」』】),.:;"]
faults += ["ends with an opening bracket: " + a for a, b in wrapped if a[-1:] in "（「『【("]
# It breaks between Japanese characters, not only at its blanks: each
# line it wraps from is at least half full.
faults += ["half empty: " + a for a, b in wrapped if 2 * width(a) < inner]
if not any(japanese.match(a[-1]) and japanese.match(b.lstrip()[:1] or " ") for a, b in wrapped):
    faults.append("no line breaks between Japanese characters")
sys.exit("\n".join(faults) if faults or not lines else 0)' $((cols - 6)) || fail "$cols columns: the help box's lines break badly"
    keys x
    wait_gone "キーを押して下さい"
    keys Escape
    wait_for ENDED
    expect_exit 130
  done
  run_env=()
}

case_entries_past_the_hundredth_are_told() {
  local n
  for ((n = 1; n <= 150; n++)); do printf 'C:\\F%03d.TXT ;item %d\n' "$n" "$n"; done | definition
  start 80 24 --print
  wait_for "A menu holds at most 100 entries. 50 entries cannot be shown"
  keys x
  wait_for "item 1"
  keys End
  wait_for "item 100"
  screen | grep -qF "item 101" && fail "an entry past the hundredth was shown"
  keys Escape
  wait_for ENDED
  expect_exit 130
}

case_utf8_definition_warnings_and_stand_ins() {
  mkdir -p "$work/c"
  ln -s "$build/kob.exe" "$work/kob.exe"
  cat > "$work/u.def" <<'DEF'
C:\cafe.txt ;café ☃
C:\snow☃.txt ;left out
C:\with space.txt ;a blank
C:\LOG\$y$m$d.txt:今日のログ
C:\PATH_OF_EXACTLY_32_BYTES_XX.TXT;thirty-two
DEF
  launch 100 24 "$work" --print --definition "$work/u.def" --drive "C=$work/c" -- "$work/kob.exe"
  # The warnings are shown over the first menu, with the person's own characters.
  wait_for "u.def:2: '☃' (U+2603) has no CP932 form; the line is left out"
  wait_for "u.def:3: the path ends at the blank before 'space.txt'"
  keys x
  wait_for "caf〓 〓"
  screen | grep -qF "left out" && fail "a path without a CP932 form was kept"
  # A path that fills the path column keeps a blank before its comment.
  wait_for "\$d.txt:今日のログ"
  wait_for "_XX.TXT :thirty-two"
  keys Escape
  wait_for ENDED
  expect_exit 130
  # And standard error had them, left on the screen when the menu went.
  wait_for "kob-host: $work/u.def:2: '☃' (U+2603) has no CP932 form; the line is left out"
}

# Waits until process $1 is stopped (state T).
wait_stopped() {
  local i
  for ((i = 0; i < 200; i++)); do
    grep -q '^State:.*T' "/proc/$1/status" 2>/dev/null && return 0
    sleep 0.05
  done
  fail "process $1 never stopped"
}

# Ctrl-Z and a stop from outside, under a shell with job control, which
# puts its own terminal modes back while the job is stopped, then fg.
case_suspend_and_continue() {
  definition <<'DEF'
C:\A.TXT ;first
C:\B.TXT ;second
DEF
  mkdir -p "$work/c"
  files c/A.TXT c/B.TXT
  tmux_ kill-server 2>/dev/null || true
  socket=$work/tmux.$((++launches)).sock
  tmux_ new-session -d -x 60 -y 12 "env -u VISUAL PS1='kobtest\$ ' bash --norc --noprofile -i"
  wait_for 'kobtest$'
  local cmd host tty
  cmd=$(printf '%q ' "$build/kob-host" --drive "C=$work/c" --current C --print -- "$work/kob.exe")
  keys "$cmd > $(printf '%q' "$work/out")" Enter
  wait_for "second"
  host=$(pgrep -P "$(tmux_ display -p '#{pane_pid}')" -x kob-host) || fail "no kob-host process"
  tty=$(tmux_ display -p '#{pane_tty}')
  keys C-z
  wait_for "Stopped"
  [ "$(tmux_ display -p '#{alternate_on}')" = 0 ] || fail "still on the alternate screen when stopped"
  [ "$(tmux_ display -p '#{mouse_sgr_flag}')" = 0 ] || fail "mouse reports stay on when stopped"
  keys "clear; fg" Enter
  wait_for "second"
  [ "$(tmux_ display -p '#{alternate_on}')" = 1 ] || fail "not on the alternate screen after fg"
  [ "$(tmux_ display -p '#{mouse_sgr_flag}')" = 1 ] || fail "no mouse reports after fg"
  # A stop that can't be caught: the shell puts its modes back meanwhile.
  kill -STOP "$host"
  wait_for "Stopped"
  keys "fg" Enter
  wait_for "second"
  stty -F "$tty" -a | grep -qE '(^| )-icanon' || fail "the menu's modes were not taken back: $(stty -F "$tty")"
  keys Down Enter
  local i
  for ((i = 0; i < 200; i++)); do [ -e "/proc/$host" ] || break; sleep 0.05; done
  # After fg, $? is the job's exit code.
  keys "echo \$? > $(printf '%q' "$work/exit")" Enter
  expect_exit 0
  [ "$(cat "$work/out")" = "$work/c/B.TXT" ] || fail "printed: $(cat "$work/out")"
}

# A stop that lands while a frame is being drawn: PgDn or PgUp, and the
# stop (as Ctrl-Z sends it, to the job's process group) as soon as
# kob-host has read the key's last byte, a little later each round. Every
# stop leaves the shell off the alternate screen with the mouse reports off.
case_stop_while_drawing_leaves_the_terminal_clean() {
  local i
  for ((i = 1; i <= 60; i++)); do printf 'C:\\F%02d.TXT ;item %d\n' "$i" "$i"; done | definition
  mkdir -p "$work/c"
  tmux_ kill-server 2>/dev/null || true
  socket=$work/tmux.$((++launches)).sock
  tmux_ new-session -d -x 80 -y 24 "env -u VISUAL PS1='kobtest\$ ' bash --norc --noprofile -i"
  wait_for 'kobtest$'
  keys "$(printf '%q ' "$build/kob-host" --drive "C=$work/c" --current C -- "$work/kob.exe")" Enter
  wait_for "item 9"
  local host job round key before now spin
  host=$(pgrep -P "$(tmux_ display -p '#{pane_pid}')" -x kob-host) || fail "no kob-host process"
  job=$(ps -o tpgid= -p "$(tmux_ display -p '#{pane_pid}')" | tr -d ' ')
  for ((round = 0; round < 20; round++)); do
    key=PPage
    ((round % 2)) || key=NPage
    # rchar, the bytes kob-host has read: the first line of its io file.
    read -r _ before < "/proc/$host/io"
    (
      for ((spin = 0; spin < 100000; spin++)); do
        read -r _ now < "/proc/$host/io"
        ((now >= before + 4)) && break  # the key's four bytes: ESC [ 6 ~
      done
      for ((spin = 0; spin < (round % 10) * 5; spin++)); do :; done
      kill -TSTP -- "-$job"
    ) &
    keys "$key"
    wait
    wait_for "Stopped"
    [ "$(tmux_ display -p '#{alternate_on}')" = 0 ] || fail "round $round: still on the alternate screen when stopped"
    [ "$(tmux_ display -p '#{mouse_standard_flag}#{mouse_sgr_flag}')" = 00 ] ||
      fail "round $round: mouse reports stay on when stopped"
    keys "clear; fg" Enter
    wait_for "item"
  done
  keys q
  wait_for 'kobtest$'
}

# Waits until kob-host ($1) waits for a key again, all its drawing done.
wait_idle() {
  local i
  for ((i = 0; i < 200; i++)); do
    case $(cat "/proc/$1/wchan") in *poll*) return 0 ;; esac
    sleep 0.05
  done
  fail "kob-host never came back to wait for a key"
}

# How many writes kob-host ($1) has made: the syscw line of its io file.
writes_made() { sed -n 's/^syscw: //p' "/proc/$1/io"; }

# Each frame reaches the terminal in one write, or two at the most, whatever
# it redraws: a cursor move, a page, a box over the menu and back, the filter
# line, a resize. Each row: the key, and what the screen then shows.
case_a_frame_is_at_most_two_writes() {
  local i
  for ((i = 1; i <= 40; i++)); do printf 'C:\\F%02d.TXT ;item %d\n' "$i" "$i"; done | definition
  start 80 24
  wait_for "item 9"
  local host
  host=$(pgrep -P "$(tmux_ display -p '#{pane_pid}')" -x kob-host) || fail "no kob-host process"
  wait_idle "$host"
  # What the screen shows: a text, !text for one it no longer shows, or
  # #N for the highlight on item N alone.
  local frames=(
    "Down|#2"
    "NPage|3-23/40"
    "?|leave without opening anything"
    "x|!leave without opening anything"
    "End|20-40/40"
    "/|Esc clear"
    "3| /3 "
    "Escape|! /3 "
    "resize|14-40/40"
  )
  local row key shows before after
  for row in "${frames[@]}"; do
    key=${row%%|*} shows=${row#*|}
    before=$(writes_made "$host")
    if [ "$key" = resize ]; then tmux_ resize-window -x 60 -y 30; else keys "$key"; fi
    case $shows in
      '#'*) expect_highlight "${shows#'#'}" ;;
      '!'*) wait_gone "${shows#!}" ;;
      *) wait_for "$shows" ;;
    esac
    wait_idle "$host"
    after=$(writes_made "$host")
    ((after - before >= 1 && after - before <= 2)) ||
      fail "$key: the frame took $((after - before)) writes"
  done
  keys q
  wait_for ENDED
}

case_print_closed_pipe() {
  definition <<'DEF'
C:\A.TXT ;first
DEF
  mkdir -p "$work/c"
  files c/A.TXT
  run_tail="| true"
  start 60 12 --print
  wait_for "first"
  keys Enter
  wait_for ENDED
  # The reader's choice: a quiet end, with the code of a writer SIGPIPE ended.
  expect_exit 141
  screen | grep -qi "broken pipe" && fail "a closed pipe was reported"
  return 0
}

case_print_file_too_large() {
  definition <<'DEF'
C:\A.TXT ;first
DEF
  mkdir -p "$work/c"
  files c/A.TXT
  run_env=(prlimit --fsize=0)
  run_tail="> $(printf '%q' "$work/out")"
  start 60 12 --print
  wait_for "first"
  keys Enter
  wait_for ENDED
  expect_exit 125
  wait_for "cannot write standard output: File too large"
  [ "$(tmux_ display -p '#{alternate_on}')" = 0 ] || fail "the terminal was left on the alternate screen"
  [ "$(tmux_ display -p '#{mouse_sgr_flag}')" = 0 ] || fail "mouse reports were left on"
}

case_fifo_entry_refused() {
  definition <<'DEF'
C:\PIPE ;a fifo
DEF
  mkdir -p "$work/c"
  mkfifo "$work/c/PIPE"
  run_tail="> $(printf '%q' "$work/out")"
  start 70 15 --print
  wait_for "a fifo"
  keys Enter
  wait_for "C:\\PIPE: is a FIFO, not a regular file; it is not opened"
  keys x
  wait_for "does not exist. Opening it as a new file"
  keys x
  wait_for ENDED
  expect_exit 1
  [ ! -s "$work/out" ] || fail "the FIFO was printed: $(cat "$work/out")"
  wait_for "nothing to open: C:\\PIPE is a FIFO, not a regular file"
}

# An ASCII definition that gains a UTF-8 line while KOB runs (as kob --add
# writes one) is read as UTF-8 from the next showing on.
case_utf8_line_added_mid_run() {
  printf 'C:\\A.TXT ;first\n' > "$work/kob.def"
  ln -s "$build/kob.exe" "$work/kob.exe"
  start 70 15 --print --definition "$work/kob.def"
  wait_for "first"
  printf 'C:\\日本\\表.txt ;added\n' >> "$work/kob.def"
  keys Space
  wait_for "added"
  wait_for 'C:\日本\表.txt'
  keys Escape
  wait_for ENDED
  expect_exit 130
}

# The definition file removed while KOB runs: KOB says it cannot read it,
# and kob-host names it once the terminal is back and exits 2.
case_definition_removed_mid_run() {
  printf 'C:\\A.TXT ;first\n' > "$work/kob.def"
  ln -s "$build/kob.exe" "$work/kob.exe"
  start 90 15 --print --definition "$work/kob.def"
  wait_for "first"
  rm "$work/kob.def"
  keys Space
  wait_for "Cannot read the definition file ($work/kob.def)"
  keys x
  wait_for ENDED
  expect_exit 2
  wait_for "kob-host: $work/kob.def: cannot read the definition file: No such file or directory"
}

# A program that sends a malformed request, run at the terminal: the
# message is told once the terminal is restored, not on the alternate screen.
case_malformed_request_told_after_restore() {
  local sender="import os, socket, time
link = socket.socket(fileno=int(os.environ['KOB_HOST_FD']))
link.send(b'garbage')
time.sleep(30)"
  launch 90 15 "$work" -- python3 -c "$sender"
  wait_for ENDED
  expect_exit 137
  wait_for "kob-host: the program sent a malformed request (shorter than its header)"
}

# A long path that opens read-only and a short one, both with a comment, and
# their files.
narrow_definition() {
  definition <<'DEF'
C:\home\user\proj\README.TXT R;read me first
C:\NOTES.TXT ;notes of the week
DEF
  mkdir -p "$work/c/home/user/proj"
  files c/home/user/proj/README.TXT c/NOTES.TXT
}

# Runs the narrow screen's keys at $1 columns with a transcript in $work/t-$1.jsonl:
# the filter, then item 1 marked, then Enter.
narrow_run() {
  start "$1" 12 --print --transcript "$work/t-$1.jsonl"
  wait_for "? help"
  keys / r e a d
  wait_for " /read"
  keys Escape
  wait_gone " /read"
  keys Space
  wait_for "1 *R "
  keys Enter
  wait_for ENDED
  expect_exit 0
}

case_narrow_screen_keeps_name_and_comment() {
  narrow_definition
  start 40 12 --print
  # The file name stays, the folders in its middle go; every comment keeps
  # its first characters, the ':' of both rows in one column.
  wait_for "1  R C:\\…\\proj\\README.TXT  :read me… │"
  wait_for "2    C:\\NOTES.TXT          :notes o… │"
  keys / r e a d
  wait_for " /read "  # the typed text ahead of the hints, which give way
  wait_for "Esc clear"
  keys Escape
  wait_for "? help"
  tmux_ resize-window -x 41 -y 12  # where the comment was a bare ':'
  wait_for "1  R C:\\…\\proj\\README.TXT   :read me… │"
  tmux_ resize-window -x 80 -y 12  # room for all of it
  wait_for "1  R C:\\home\\user\\proj\\README.TXT    :read me first"
  wait_for "2    C:\\NOTES.TXT                    :notes of the week"
  keys Escape
  wait_for ENDED
  expect_exit 130
}

case_narrow_screen_at_20_columns() {
  narrow_definition
  start 20 12 --print
  wait_for "1  R REA…TXT:re…"  # the sign stays, and the name's two ends
  wait_for "2    NOT…TXT:no…"
  keys / n o t e s
  wait_for " /notes"
  keys Escape  # the filter goes, then the menu
  wait_gone " /notes"
  keys Escape
  wait_for ENDED
  expect_exit 130
}

case_narrow_screen_tells_kob_the_same() {
  narrow_definition
  narrow_run 20
  narrow_run 80
  cmp -s "$work/t-20.jsonl" "$work/t-80.jsonl" ||
    fail "the transcripts differ: $(diff "$work/t-20.jsonl" "$work/t-80.jsonl")"
  grep -q '"mode":2' "$work/t-80.jsonl" || fail "the R entry did not open read-only: $(cat "$work/t-80.jsonl")"
}

# The preview pane at 160 columns: today's name of a date-macro entry and
# that it is new, a wildcard's files, the first line of a UTF-8 and of a
# CP932 file, an 'R' entry read-only; Enter then prints what it named.
case_preview_names_what_enter_opens() {
  definition <<'DEF'
C:\LOG\N$y$m$d.TXT ;daily
C:\SRC\*.C R;sources
C:\U.TXT ;utf8
C:\S.TXT ;sjis
DEF
  mkdir -p "$work/c/LOG" "$work/c/SRC"
  files c/SRC/a.c c/SRC/B.C c/SRC/x.h
  printf 'héllo UTF-8 ü\nsecond\n' > "$work/c/U.TXT"
  printf '日本語の CP932\n' | iconv -f UTF-8 -t CP932 > "$work/c/S.TXT"
  local today
  today=$(date +%Y%m%d)
  start 160 40 --print
  wait_for "─ preview ─"
  wait_for "/ find  p preview  ? help"
  wait_for "C:\\LOG\\N$today.TXT"
  wait_for "$work/c/LOG/N$today.TXT"
  wait_for "new file: it is not there yet"
  wait_for "its folder is there"
  keys Down
  wait_for "2 files open"
  wait_for "opens read-only"
  wait_for "$work/c/SRC/B.C"
  wait_for "$work/c/SRC/a.c"
  screen | grep -qF "x.h" && fail "the wildcard listed x.h"
  keys Down
  wait_for "UTF-8 text"
  wait_for "héllo UTF-8 ü"
  keys Down
  wait_for "CP932 text"
  wait_for "日本語の CP932"
  keys Home
  wait_for "new file: it is not there yet"
  keys Enter
  wait_for "does not exist. Opening it as a new file"
  keys x
  wait_for ENDED
  expect_exit 0
  [ "$(screen | grep -- "$work/c/" | grep -v '│')" = "$work/c/LOG/N$today.TXT" ] ||
    fail "--print did not print what the preview named"
}

# The empty menu's one line is no entry: the pane names nothing for it.
case_preview_of_the_empty_menu_names_nothing() {
  printf '; no entries\r\n' | definition
  start 160 40 --print
  wait_for "Nothing"
  wait_for "─ preview ─"
  if screen | grep -qF -e "looking…" -e "/othing"; then fail "the pane previewed the empty menu's line"; fi
  keys Escape
  wait_for ENDED
}

# At 80 x 24 the pane is hidden until p shows it (under the menu), and p
# hides it again; typed in the filter line p is text; the help gives it.
# --no-preview hides it at 160 columns too.
case_preview_hidden_on_a_narrow_screen_until_p() {
  definition <<'DEF'
C:\U.TXT ;utf8
C:\P.TXT ;pear
DEF
  mkdir -p "$work/c"
  printf 'first line\n' > "$work/c/U.TXT"
  local size
  for size in "80 24" "160 40 --no-preview"; do
    start $size --print
    wait_for "utf8"
    screen | grep -qF "─ preview ─" && fail "the pane shows at $size"
    keys p
    wait_for "─ preview ─"
    wait_for "first line"
    keys p
    wait_gone "─ preview ─"
    keys Escape
    wait_for ENDED
    expect_exit 130
  done
  start 80 24 --print
  wait_for "utf8"
  keys / p
  wait_for " /p"
  wait_for "pear"
  screen | grep -qF "─ preview ─" && fail "p typed in the filter line showed the pane"
  keys Enter "?"
  wait_for "show or hide the preview of what Enter opens"
  keys x Escape Escape
  wait_for ENDED
  expect_exit 130
}

# Keys over a folder of 50,000 files move the cursor at once: the preview
# made for an item the cursor has left is never shown, and the folder's
# count, when the cursor rests on it, is what Enter prints.
case_preview_keeps_the_keys_over_a_big_folder() {
  definition <<'DEF'
C:\BIG\ ;big
C:\U.TXT ;utf8
C:\BIG\*.TXT ;big again
DEF
  mkdir -p "$work/c/BIG"
  (cd "$work/c/BIG" && seq -f 'F%05g.TXT' 50000 | xargs touch)
  printf 'the small one\n' > "$work/c/U.TXT"
  run_tail="> $(printf '%q' "$work/out")"
  start 160 40 --print
  wait_for "─ preview ─"
  local before after
  before=$(date +%s%N)
  keys Down Down Up Down Up Up Down Down Up Down Up
  wait_for "the small one"
  after=$(date +%s%N)
  [ $(((after - before) / 1000000)) -lt 3000 ] || fail "the keys took $(((after - before) / 1000000)) ms"
  screen | grep -qF "files open" && fail "a preview the cursor left was shown"
  keys End
  wait_for "names left out"
  local count
  count=$(screen | sed -n 's/.*│ \([0-9]*\) files open .*/\1/p')
  [ -n "$count" ] || fail "no count of files"
  keys Enter
  wait_for "names left out of the list"
  keys x
  wait_for ENDED
  expect_exit 0
  [ "$(wc -l < "$work/out")" = "$count" ] || fail "Enter printed $(wc -l < "$work/out") files, the preview $count"
  run_tail=""
}

# The same keys with the pane shown (and p pressed between them) and with
# it hidden tell KOB the same: the transcripts are equal, byte for byte.
case_preview_changes_nothing_kob_is_told() {
  definition <<'DEF'
C:\A.TXT ;first
C:\B.TXT R;second
C:\C.TXT ;third
D:\D.TXT ;on drive D
DEF
  mkdir -p "$work/c" "$work/d"
  files c/A.TXT c/B.TXT c/C.TXT d/D.TXT
  local shown
  for shown in --preview --no-preview; do
    local p=()
    [ "$shown" = --preview ] && p=(p)
    start 160 40 --print "$shown" --transcript "$work/t$shown.jsonl"
    wait_for "first"
    keys Down "${p[@]}" Space
    wait_for "marked: 1"
    keys "${p[@]}" Right
    wait_for "on drive D"
    keys "${p[@]}" Left
    wait_for "third"
    keys Up "${p[@]}" Space "${p[@]}" Down
    wait_for "marked: 1"
    keys Enter
    wait_for ENDED
    expect_exit 0
  done
  cmp -s "$work/t--preview.jsonl" "$work/t--no-preview.jsonl" ||
    fail "the transcripts differ: $(diff "$work/t--preview.jsonl" "$work/t--no-preview.jsonl")"
  grep -q '"call":"open"' "$work/t--preview.jsonl" || fail "nothing was opened"
}

# Beside the pane the menu keeps the narrow screen's rules in its own share
# of the columns: the file name and each comment's first characters stay.
# Without the pane it has the screen's width again.
case_preview_beside_cuts_the_menu_as_a_narrow_screen() {
  narrow_definition
  start 60 12 --print --preview
  wait_for "─ preview ─"
  wait_for "1  R C:\\…\\README.TXT   :read me… ││"
  wait_for "2    C:\\NOTES.TXT      :notes o… ││"
  keys p
  wait_gone "─ preview ─"
  wait_for "1  R C:\\home\\user\\proj\\README.TXT    :read me first"
  keys Escape
  wait_for ENDED
  expect_exit 130
}

"case_$case_name"
echo "PASS: $case_name"
