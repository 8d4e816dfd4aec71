#!/usr/bin/env bash
# The manual page documents exactly what the program's --help lists: every
# entry of the help (the left column of its two-space indented lines, e.g.
# "set mode N" or "--dir DIR") is an entry of the manual (a line in bold
# followed by a tab-indented description, in its COMMANDS or OPTIONS
# section), and the manual has no such entry that the help does not list.
#
#   manual-matches-help.sh PROGRAM MANUAL.scd
set -euo pipefail
program=$1 manual=$2

help=$("$program" --help) || { echo "$program --help failed" >&2; exit 1; }

# Two spaces, then the entry up to the next run of two spaces.
help_entries=$(printf '%s\n' "$help" | sed -n 's/^  \([^ ].*\)$/\1/p' | sed 's/  .*//' | sort -u)
# scdoc: *bold*, _underlined_, a description line starting with a tab.
manual_entries=$(awk '
  /^# / { listed = ($0 == "# COMMANDS" || $0 == "# OPTIONS") }
  listed && prev != "" && /^\t/ { print prev }
  { prev = ($0 ~ /^\*/) ? $0 : "" }
' "$manual" | sed 's/[*_]//g; s/\\//g' | sort -u)

status=0
only_help=$(comm -23 <(printf '%s\n' "$help_entries") <(printf '%s\n' "$manual_entries"))
only_manual=$(comm -13 <(printf '%s\n' "$help_entries") <(printf '%s\n' "$manual_entries"))
if [ -n "$only_help" ]; then
  echo "listed by $(basename "$program") --help but missing from $(basename "$manual"):"
  printf '%s\n' "$only_help" | sed 's/^/  /'
  status=1
fi
if [ -n "$only_manual" ]; then
  echo "in $(basename "$manual") but not listed by $(basename "$program") --help:"
  printf '%s\n' "$only_manual" | sed 's/^/  /'
  status=1
fi
[ "$status" -eq 0 ] && echo "$(basename "$manual"): $(printf '%s\n' "$help_entries" | wc -l) entries, as --help lists them"
exit $status
