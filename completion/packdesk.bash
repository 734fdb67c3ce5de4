# Bash completion of packdesk and pakscan; installed under each program's name, so that the
# completion loader finds it for either.

# Adds to COMPREPLY the directories and the files whose extension is one of the given ones, in
# any letter case, that complete the word.
_packdesk_add_files() {
  local word=$1 name extension
  shift
  local -a names
  mapfile -t names < <(compgen -f -- "$word")
  for name in "${names[@]}"; do
    if [[ -d $name ]]; then
      COMPREPLY+=("$name")
      continue
    fi
    for extension in "$@"; do
      if [[ ${name,,} == *."$extension" ]]; then
        COMPREPLY+=("$name")
      fi
    done
  done
}

# Adds to COMPREPLY the options that the word begins, in any letter case.
_packdesk_add_options() {
  local word=${1^^} option
  shift
  for option in "$@"; do
    if [[ $option == "$word"* ]]; then
      COMPREPLY+=("$option")
    fi
  done
}

# packdesk NAME [/U]: one EXE or COM file, then the switch.
_packdesk() {
  local word=${COMP_WORDS[COMP_CWORD]}
  COMPREPLY=()
  compopt -o filenames 2>/dev/null
  case $COMP_CWORD in
    1) _packdesk_add_files "$word" exe com ;;
    2) _packdesk_add_options "$word" /U ;;
  esac
}

# pakscan [filespec] [/A|/C|/U]: a directory or EXE file, and an option, in either order.
_pakscan() {
  local word=${COMP_WORDS[COMP_CWORD]}
  COMPREPLY=()
  compopt -o filenames 2>/dev/null
  _packdesk_add_options "$word" /A /C /U
  _packdesk_add_files "$word" exe
}

complete -F _packdesk packdesk
complete -F _pakscan pakscan
