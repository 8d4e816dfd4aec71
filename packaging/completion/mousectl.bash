# bash completion for mousectl: commands, settings, button kinds, light keys,
# options, and files or folders where an argument names one.

_mousectl()
{
    local cur prev words cword
    _init_completion -n = || return

    local options="--simulate --dir --version --help"
    # The words before the cursor without the options (and --dir's folder).
    local -a args=()
    local i
    for ((i = 1; i < cword; i++)); do
        case ${words[i]} in
            --dir) ((i++)) ;;
            -*) ;;
            *) args+=("${words[i]}") ;;
        esac
    done

    if [[ $prev == --dir ]]; then
        _filedir -d
        return
    fi
    if [[ $cur == --dir=* ]]; then
        cur=${cur#--dir=}
        _filedir -d
        return
    fi

    case ${args[0]-} in
        "")
            if [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W "$options" -- "$cur"))
            else
                COMPREPLY=($(compgen -W "info set assign factory-reset doctor" -- "$cur"))
            fi
            ;;
        info)
            [[ ${#args[@]} -eq 1 ]] && COMPREPLY=($(compgen -W "--json" -- "$cur"))
            ;;
        factory-reset)
            [[ ${#args[@]} -eq 1 ]] && COMPREPLY=($(compgen -W "--yes" -- "$cur"))
            ;;
        set)
            if [[ ${#args[@]} -eq 1 ]]; then
                COMPREPLY=($(compgen -W "mode dpi-stage dpi-level dpi-color effect light" -- "$cur"))
            elif [[ ${args[1]} == light ]]; then
                compopt -o nospace
                COMPREPLY=($(compgen -W "brightness= speed= color= direction= area1= area2= area3= area4=" -- "$cur"))
            fi
            ;;
        assign)
            if [[ $cur == -* ]]; then
                COMPREPLY=($(compgen -W "--group" -- "$cur"))
                return
            fi
            case ${#args[@]} in
                1) COMPREPLY=($(compgen -W "0 1 2 3 4 5 6 7" -- "$cur")) ;;
                2) COMPREPLY=($(compgen -W "key macro function combo default" -- "$cur")) ;;
                3) [[ ${args[2]} == macro ]] && _filedir xml ;;
            esac
            ;;
    esac
} &&
    complete -F _mousectl mousectl
