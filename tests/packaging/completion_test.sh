#!/usr/bin/env bash
# The bash completion of tolvane95-save, as bash would call it on <TAB>: commands, options,
# field names, on/off and files; with and without bash-completion's helpers loaded. Then its
# field lists, commands and options against what `tolvane95-save --help` says.
# Usage: completion_test.sh COMPLETION_FILE TOLVANE95_SAVE
# Each part runs in a subshell of its own and hands its count of failures back as its status.
# The field arrays come from the completion file, read at run time.
# shellcheck disable=SC2030,SC2031,SC2154
set -uo pipefail
completion=$(realpath "$1")
program=$(realpath "$2")
export LC_ALL=C.UTF-8

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/saves"
touch "$work/Flag01" "$work/Flag02" "$work/notes.txt"
cd "$work" || exit 1

# Splits a command line into COMP_WORDS as bash does: at blanks, and "=" as a word of its own.
SplitLikeBash() {
  local line=$1 token rest
  COMP_WORDS=()
  for token in $line; do
    while [[ $token == *=* ]]; do
      [[ -n ${token%%=*} ]] && COMP_WORDS+=("${token%%=*}")
      COMP_WORDS+=("=")
      token=${token#*=}
    done
    [[ -n $token ]] && COMP_WORDS+=("$token")
  done
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
}

# Prints the sorted candidates for the command line, the cursor at its end.
Complete() {
  local COMP_LINE=$1 COMP_POINT=${#1} COMP_WORDS COMP_CWORD COMP_TYPE=9 COMP_KEY=9
  SplitLikeBash "$1"
  COMPREPLY=()
  _tolvane95_save tolvane95-save "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
  printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort | tr '\n' ' ' | sed 's/ $//'
}

heroines=$(for k in $(seq 13); do echo "heroine$k="; done | sort | tr '\n' ' ' | sed 's/ $//')
files="Flag01 Flag02 notes.txt saves"
# line (the cursor at its end) | expected candidates, sorted
cases=(
  "tolvane95-save |--help backups diff flags restore set show"
  "tolvane95-save s|set show"
  "tolvane95-save -|--help"
  "tolvane95-save set F mo|money= month="
  "tolvane95-save set F hero|$heroines"
  "tolvane95-save set F item2|item20= item21= item22= item23= item24= item2="
  "tolvane95-save set F ミル|ミルネ="
  "tolvane95-save set F 月夜|月夜の小説= 月夜の詩集="
  "tolvane95-save set F month=|"
  "tolvane95-save set F month=1|"
  "tolvane95-save set F name=ユ|"
  "tolvane95-save set F month=2 d|day="
  "tolvane95-save set --output Flag02 F mo|money= month="
  "tolvane95-save set F --|--help --output"
  "tolvane95-save set F --output |$files"
  "tolvane95-save set F --output Fl|Flag01 Flag02"
  "tolvane95-save set F --output=Fl|Flag01 Flag02"
  "tolvane95-save set Fl|Flag01 Flag02"
  "tolvane95-save show |$files"
  "tolvane95-save show Fl|Flag01 Flag02"
  "tolvane95-save show F |"
  "tolvane95-save show F --|--help --json"
  "tolvane95-save show -- --|"
  "tolvane95-save flags F |off on"
  "tolvane95-save flags F o|off on"
  "tolvane95-save flags F on |"
  "tolvane95-save flags Fl|Flag01 Flag02"
  "tolvane95-save diff Flag01 Fl|Flag01 Flag02"
  "tolvane95-save diff A B --|--help --json"
  "tolvane95-save diff A B |"
  "tolvane95-save backups no|notes.txt"
  "tolvane95-save backups A |"
  "tolvane95-save restore A Fl|Flag01 Flag02"
  "tolvane95-save restore A B |"
  "tolvane95-save unknown |"
)

RunCases() {
  local mode=$1 entry line expected got
  for entry in "${cases[@]}"; do
    line=${entry%%|*}
    expected=${entry#*|}
    got=$(Complete "$line")
    [[ $got == "$expected" ]] || fail "[$mode] '$line<TAB>': expected '$expected', got '$got'"
  done
}

# Without bash-completion: the script's own word splitting and file completion.
(
  failures=0
  # shellcheck source=/dev/null
  source "$completion" || exit 1
  complete -p tolvane95-save | grep -q -- '-F _tolvane95_save' || fail "not registered"
  RunCases "plain"
  exit "$failures"
) || failures=$((failures + $?))

# With bash-completion loaded, as an installed package is used.
helpers=/usr/share/bash-completion/bash_completion
if [[ -r $helpers ]]; then
  (
    failures=0
    # shellcheck source=/dev/null
    source "$helpers" && source "$completion" || exit 1
    RunCases "bash-completion"
    exit "$failures"
  ) || failures=$((failures + $?))
else
  echo "note: $helpers is not installed; only the plain completion was checked"
fi

# The field lists against the Fields table of --help: key, what the box takes, Japanese name
# (an item's followed by its category in brackets).
help=$("$program" --help) || fail "$program --help failed"
table=$(sed -n '/^Fields/,/^$/p' <<<"$help" | awk -F'  +' 'NF >= 4 { sub(/ \(.*\)$/, "", $4); print $2 "\t" $4 }')
[[ $(wc -l <<<"$table") -ge 40 ]] || fail "the Fields table of --help was not found"
(
  failures=0
  # shellcheck source=/dev/null
  source "$completion" || exit 1
  [[ $(cut -f1 <<<"$table") == "$(printf '%s\n' "${_tolvane95_save_fields[@]}")" ]] ||
    fail "the completion's field names differ from --help: $(diff <(cut -f1 <<<"$table") <(printf '%s\n' "${_tolvane95_save_fields[@]}") | tr '\n' ' ')"
  [[ $(cut -f2 <<<"$table") == "$(printf '%s\n' "${_tolvane95_save_japanese_fields[@]}")" ]] ||
    fail "the completion's Japanese field names differ from --help: $(diff <(cut -f2 <<<"$table") <(printf '%s\n' "${_tolvane95_save_japanese_fields[@]}") | tr '\n' ' ')"

  # Every command of the usage lines is completed, and so is each option it shows.
  commands=$(Complete "tolvane95-save ")
  while read -r command rest; do
    [[ " $commands " == *" $command "* ]] || fail "command '$command' of --help is not completed"
    [[ $command == --* ]] && continue
    options=$(Complete "tolvane95-save $command X --")
    for option in $(grep -o -- '--[a-z-]*' <<<"$rest" | tr '\n' ' '); do
      [[ " $options " == *" $option "* ]] || fail "option '$option' of '$command' is not completed"
    done
  done < <(sed -n 's/^  tolvane95-save //p' <<<"$help")
  exit "$failures"
) || failures=$((failures + $?))

if ((failures > 0)); then
  echo "$failures failure(s)"
  exit 1
fi
echo "all ${#cases[@]} completion cases pass, with and without bash-completion; the field lists match --help"
