# bash completion for wkx, the gift list tool: its commands, their options and the options'
# values, file names everywhere else.
_wkx() {
    local cur prev words cword
    _init_completion || return

    local commands="text2bin bin2text show resave summary export import salvage"
    local command="" i
    for ((i = 1; i < cword; i++)); do
        if [[ " $commands " == *" ${words[i]} "* ]]; then
            command=${words[i]}
            break
        fi
    done

    case $prev in
        --by)
            COMPREPLY=($(compgen -W "person shop" -- "$cur"))
            return ;;
        --format)
            COMPREPLY=($(compgen -W "csv json xlsx" -- "$cur"))
            return ;;
        --separator)
            # The semicolon quoted, so it stays an argument.
            COMPREPLY=($(compgen -W "tab , '\\;'" -- "$cur"))
            return ;;
        --decimal)
            COMPREPLY=($(compgen -W ", ." -- "$cur"))
            return ;;
        --into)
            _filedir
            return ;;
    esac

    if [[ -z $command ]]; then
        COMPREPLY=($(compgen -W "$commands --help --version" -- "$cur"))
        return
    fi
    if [[ $cur == -* ]]; then
        local options="--help"
        case $command in
            show) options+=" --decimal" ;;
            summary) options+=" --decimal --by --open" ;;
            export) options+=" --format --separator --decimal" ;;
            import) options+=" --separator --into" ;;
        esac
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    _filedir
}
complete -F _wkx wkx
