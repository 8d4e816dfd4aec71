#!/usr/bin/env bash
# The bash completion of mousectl offers what mousectl --help lists: the
# commands, the settings of "set", the button numbers and kinds of
# "assign", the keys of "set light" and the options; and folders after
# --dir.
#
#   completion-matches-help.sh MOUSECTL COMPLETION-FILE
set -uo pipefail
program=$1 completion=$2

help=$("$program" --help) || { echo "$program --help failed"; exit 1; }
# shellcheck disable=SC1091 # bash-completion's helpers (_init_completion, _filedir)
source /usr/share/bash-completion/bash_completion || { echo "bash-completion is not installed"; exit 1; }
# shellcheck disable=SC1090
source "$completion"
# compopt only works inside a completion bash runs itself.
compopt() { :; }

# Prints what completing the last word of the command line offers, sorted.
offers() {
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMP_LINE="$*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _mousectl mousectl "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  [ ${#COMPREPLY[@]} -gt 0 ] && printf '%s\n' "${COMPREPLY[@]}" | sort -u
}
# Entries of one section of the help ("commands:" or "options:").
section() {
  printf '%s\n' "$help" | awk -v name="$1:" '
    $0 == name { inside = 1; next }
    /^$/ { inside = 0 }
    inside && /^  [^ ]/ { sub(/^  /, ""); sub(/  .*/, ""); print }'
}
words() { tr ' ' '\n' | sed '/^$/d' | sort -u; }

failures=0
# check <what> <expected, one a line> <offered, one a line> [subset]
check() {
  local what=$1 expected=$2 offered=$3 mode=${4:-exact} missing extra
  missing=$(comm -23 <(printf '%s\n' "$expected" | sort -u) <(printf '%s\n' "$offered" | sort -u))
  extra=$(comm -13 <(printf '%s\n' "$expected" | sort -u) <(printf '%s\n' "$offered" | sort -u))
  if [ -n "$missing" ] || { [ "$mode" = exact ] && [ -n "$extra" ]; }; then
    echo "$what: --help lists [$(echo $expected)], the completion offers [$(echo $offered)]"
    failures=$((failures + 1))
  else
    echo "$what: [$(echo $offered)]"
  fi
}

commands=$(section commands)
check "commands" "$(printf '%s\n' "$commands" | awk '{ print $1 }' | words)" "$(offers mousectl '')"
check "set" "$(printf '%s\n' "$commands" | awk '$1 == "set" { print $2 }' | words)" "$(offers mousectl set '')"
check "assign kinds" "$(printf '%s\n' "$commands" | awk '$1 == "assign" { print $3 }' | words)" \
  "$(offers mousectl assign 0 '')"
buttons=$(printf '%s\n' "$help" | sed -n 's/.*(BUTTON \([0-9]*\) to \([0-9]*\)).*/\1 \2/p' | head -n 1)
[ -n "$buttons" ] || { echo "the help names no button range"; failures=$((failures + 1)); }
# shellcheck disable=SC2086 # two numbers
check "buttons" "$(seq $buttons)" "$(offers mousectl assign '')"
light_keys=$(printf '%s\n' "$help" | awk '/^  set light/ { inside = 1 } inside && /^  [^ ]/ && !/^  set light/ { inside = 0 } inside' |
  grep -o '[a-z][a-z0-9]*=' | sort -u)
check "light keys" "$light_keys" "$(offers mousectl set light '')" subset
check "options" "$(section options | awk '{ print $1 }' | words)" "$(offers mousectl --)" subset
for command in $(printf '%s\n' "$commands" | awk '{ print $1 }' | sort -u); do
  own=$(printf '%s\n' "$commands" | awk -v c="$command" '$1 == c' | grep -o -- '--[a-z-]*' | sort -u)
  [ -n "$own" ] && check "$command options" "$own" "$(offers mousectl "$command" --)"
done

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
mkdir "$folder/profiles"
touch "$folder/notes.txt"
check "--dir" "profiles" "$(cd "$folder" && offers mousectl --dir '')"

exit $((failures > 0))
