#!/usr/bin/env zsh
# Prints what zsh's completion offers for each command line given after the folder of the
# completion functions: one line of output for each, the offers sorted and separated by
# spaces. An interactive zsh in a pseudo-terminal gets each line and a TAB; compadd, wrapped,
# prints what it is given to offer.
# Usage: ZshCompletion.zsh FUNCTIONS LINE...
zmodload zsh/zpty
functions_folder=$1
shift

output=""
# Reads what the shell wrote until it wrote the word $1 on a line of its own (the typed command
# is echoed too, so the word is typed in two halves).
read_until() {
    local chunk
    for _ in {1..200}; do
        while zpty -r -t shell chunk; do output+=$chunk; done
        [[ $output == *$'\n'$1$'\r'* ]] && return 0
        sleep 0.05
    done
    print -u2 "zsh did not answer: ${(q+)output[-400,-1]}"
    exit 1
}

zpty shell zsh -f -i
zpty -w shell "PS1='> '; fpath=(${(q)functions_folder} \$fpath); autoload -U compinit; compinit -u -D"
zpty -w shell 'compadd() {
    if [[ ${@[1,(i)(-|--)]} == *-(O|A|D)\ * ]]; then builtin compadd "$@"; return; fi
    local -a offers; builtin compadd -A offers "$@"
    local offer; for offer in $offers; do print -r -- "OFF""ER:$offer"; done
    builtin compadd "$@"
}'
zpty -w shell 'echo REA""DY'
read_until READY
integer n=0
for line in "$@"; do
    (( ++n ))
    output=""
    # The TAB, then ^U empties the line, in the order typed.
    zpty -w shell "$line"$'\t\x15'
    zpty -w shell "echo END\"\"$n"
    read_until END$n
    print -r -- ${(j: :)${(o)${(u)${(M)${(f)"$(print -r -- ${output//$'\r'/})"}:#*OFFER:*}#*OFFER:}}}
done
zpty -d shell
