# bash completion for ravelton                                   -*- shell-script -*-
# Options, their fixed values, and file names for the paths, --drive, --script and the rest.

# bash replaces only the part of the word after its last ":" or "=" (when they break words):
# hand back the completions without what comes before.
_ravelton_after_breaks()
{
    local keep="" c part
    for c in : =; do
        [[ $COMP_WORDBREAKS == *"$c"* && $cur == *"$c"* ]] || continue
        part=${cur%"${cur##*"$c"}"}
        ((${#part} > ${#keep})) && keep=$part
    done
    [[ -n $keep ]] && COMPREPLY=("${COMPREPLY[@]#"$keep"}")
}

_ravelton()
{
    local cur prev words cword
    _init_completion -n := || return

    case $prev in
        --script | --trace | --final-shot | --record | --journal)
            _filedir
            return
            ;;
        --lpt1 | --lpt2 | --lpt3)
            COMPREPLY=($(compgen -W 'none' -- "$cur"))
            _filedir
            return
            ;;
        --video)
            COMPREPLY=($(compgen -W 'vga ega cga' -- "$cur"))
            return
            ;;
        --mouse-type)
            COMPREPLY=($(compgen -W 'bus serial inport ps2 hp' -- "$cur"))
            return
            ;;
        --fpu)
            COMPREPLY=($(compgen -W 'none 287 387' -- "$cur"))
            return
            ;;
        --tsr)
            COMPREPLY=($(compgen -W 'print assign driver share network cdrom ansi doskey keyb graftabl
                append dblspace' -- "$cur"))
            return
            ;;
        --drive)
            # X:= first, then a file name after it.
            if [[ $cur == [A-Za-z]:=* ]]; then
                local drive=${cur:0:3}
                cur=${cur:3}
                _filedir
                COMPREPLY=("${COMPREPLY[@]/#/$drive}")
                cur=$drive$cur
            else
                COMPREPLY=($(compgen -W '{A..Z}:=' -- "${cur^^}"))
                compopt -o nospace
            fi
            _ravelton_after_breaks
            return
            ;;
        --scale | --mouse | --mouse-version | --dos | --boot-drive | --com | --ems | --ems-version | --xms | \
            --xms-version | --clock | --lpt1-status | --lpt2-status | --lpt3-status | --journal-limit | --undo | \
            --find)
            return
            ;;
    esac

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '--help --version --read-only --headless --script --trace --final-shot --record
            --scale --video --mouse --no-mouse --mouse-type --mouse-version --dos --dos-high --dos-rom
            --boot-drive --fpu --com --ems --ems-version --xms --xms-version --tsr --drive --list-drives --clock
            --lpt1 --lpt1-status --lpt2 --lpt2-status --lpt3 --lpt3-status --journal --no-journal
            --journal-limit --history --undo --find' -- "$cur"))
        return
    fi
    _filedir
} &&
    complete -F _ravelton ravelton

# ex: filetype=sh
