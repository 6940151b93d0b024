#!/usr/bin/env bash
# complete_line.sh COMPLETION DIRECTORY LINE: what bash, with bash-completion loaded, offers at the
# end of LINE typed in DIRECTORY, one completion a line, as the text that replaces the word.
source /usr/share/bash-completion/bash_completion
source "$1"
cd "$2" || exit 1
COMP_LINE=$3
COMP_POINT=${#COMP_LINE}
# Split as readline does: blanks separate words, and each run of word-break characters is a word.
COMP_WORDS=()
word="" kind=""
for ((i = 0; i < ${#COMP_LINE}; i++)); do
    c=${COMP_LINE:i:1}
    if [[ $c == [[:space:]] ]]; then
        [[ -n $word ]] && COMP_WORDS+=("$word")
        word="" kind=""
        continue
    fi
    [[ $COMP_WORDBREAKS == *"$c"* ]] && k=break || k=text
    if [[ -n $word && $k != "$kind" ]]; then
        COMP_WORDS+=("$word")
        word=""
    fi
    word+=$c kind=$k
done
COMP_WORDS+=("$word")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
complete -p ravelton >/dev/null || exit 1
_ravelton 2>/dev/null
printf '%s\n' "${COMPREPLY[@]}" | sort
