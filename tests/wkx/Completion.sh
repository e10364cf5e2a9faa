#!/usr/bin/env bash
# wkx's completion scripts as bash (through bash-completion) and zsh load them: every command
# and, after each, exactly the options its help names; the choices of each option that has
# them; the values of the separators; file names for files.
# Usage: Completion.sh BASH_SCRIPT ZSH_SCRIPT WKX
set -euo pipefail
bash_script=$1 zsh_script=$2 wkx=$3
zsh_offers=$(cd "$(dirname "$0")" && pwd)/ZshCompletion.zsh
fail() { echo "FAIL: $*" >&2; exit 1; }
[[ -r /usr/share/bash-completion/bash_completion ]] || fail "bash-completion is not installed"
command -v zsh >/dev/null || fail "zsh is not installed"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/functions" "$work/files"
cp "$zsh_script" "$work/functions/_wkx"
cd "$work/files"
touch liste.csv liste.wkx

# The cases: a command line whose last word is completed, and what must be offered, sorted.
lines=() expected=()
expect() {
    expected+=("$(printf '%s\n' ${1} | LC_ALL=C sort | paste -sd ' ')")
    lines+=("$2")
}

# The commands as wkx's help lists them ("  wkx show [--decimal C] FILE").
mapfile -t commands < <("$wkx" --help | sed -n 's/^  wkx \([a-z0-9]\+\)\( .*\)\?$/\1/p')
(( ${#commands[@]} >= 8 )) || fail "wkx --help lists ${#commands[@]} commands"
expect "${commands[*]} --help --version" "wkx "
expect "summary" "wkx sum"
for command in "${commands[@]}"; do
    usage=$("$wkx" "$command" --help | sed -n "s/^  wkx $command//p")
    options=$({ grep -o '\[--[a-z0-9-]*' <<<"$usage" || true; } | tr -d '[' | paste -sd ' ')
    expect "$options --help" "wkx $command --"
    # "[--by person|shop]": its choices.
    while read -r option choices; do
        expect "${choices//|/ }" "wkx $command $option "
    done < <({ grep -o '\[--[a-z0-9-]* [a-z0-9]*|[a-z0-9|]*\]' <<<"$usage" || true; } | tr -d '[]')
done
expect ", ." "wkx import --decimal "
expect ", \\; tab" "wkx export --separator "
expect "liste.csv liste.wkx" "wkx import --into "
expect "liste.csv liste.wkx" "wkx import --decimal , "
expect "liste.wkx" "wkx show liste.w"

# What bash offers for a line: its words, the last one empty when the line ends in a blank.
bash_offers() {
    local words
    read -ra words <<<"$1"
    [[ $1 == *' ' ]] && words+=("")
    bash -c '
        source /usr/share/bash-completion/bash_completion
        source "$1"
        shift
        COMP_WORDS=("$@") COMP_CWORD=$(($# - 1)) COMP_LINE="$*" COMP_POINT=${#COMP_LINE}
        _wkx wkx "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        printf "%s\n" "${COMPREPLY[@]}"' completion "$bash_script" "${words[@]}" \
        | LC_ALL=C sort -u | paste -sd ' '
}
for i in "${!lines[@]}"; do
    got=$(bash_offers "${lines[i]}")
    [[ $got == "${expected[i]}" ]] || fail "bash offers for '${lines[i]}': '$got', not '${expected[i]}'"
done

mapfile -t offered < <(zsh -f "$zsh_offers" "$work/functions" "${lines[@]}")
(( ${#offered[@]} == ${#lines[@]} )) || fail "zsh answered ${#offered[@]} of ${#lines[@]} lines"
for i in "${!lines[@]}"; do
    got=$(printf '%s\n' ${offered[i]} | LC_ALL=C sort | paste -sd ' ')
    [[ $got == "${expected[i]}" ]] || fail "zsh offers for '${lines[i]}': '$got', not '${expected[i]}'"
done
echo "PASS: wkx's completion in bash and zsh: ${#lines[@]} command lines"
