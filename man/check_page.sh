#!/bin/sh
# Renders a man page as man(1) does and fails on any warning: man -l with
# groff's warnings on, its output thrown away, and nothing on standard error.
# Exits 77 (skipped) when man is not installed.
page=$1
command -v man >/dev/null 2>&1 || exit 77
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
  printf 'FAIL: %s renders with warnings:\n%s\n' "$page" "$warnings"
  exit 1
fi
