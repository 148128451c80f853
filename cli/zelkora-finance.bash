# bash completion for zelkora-finance. The command names come from the
# program itself (--list-commands), so they are always those it knows.

_zelkora_finance() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=${COMP_WORDS[COMP_CWORD - 1]}
  local options="- -j --jobs -q --quiet --help --version --list-commands"
  COMPREPLY=()
  case $prev in
    -j | --jobs)
      mapfile -t COMPREPLY < <(compgen -W "0 1 2 4 8 -" -- "$cur")
      return
      ;;
  esac
  if ((COMP_CWORD == 1)); then
    if [[ $cur == -* ]]; then
      mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
    else
      local names
      names=$("${COMP_WORDS[0]}" --list-commands 2>/dev/null) || names=$(command zelkora-finance --list-commands 2>/dev/null)
      mapfile -t COMPREPLY < <(compgen -W "$names" -- "$cur")
    fi
    return
  fi
  # Batch mode takes "-" and -j together; a command takes numbers.
  case ${COMP_WORDS[1]} in
    - | -j* | --jobs*) mapfile -t COMPREPLY < <(compgen -W "- -j --jobs" -- "$cur") ;;
  esac
}
complete -F _zelkora_finance zelkora-finance
