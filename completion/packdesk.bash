# SPDX-License-Identifier: MIT
# Bash completion of packdesk, pakscan, lzexe, unlzexe, upackexe and comtoexe; installed under
# each program's name, so that the completion loader finds it for any of them.
#
# Each program's long options come before a "--" that ends them. The other words are its
# parameters: files where it takes files, of the extensions it reads, in any letter case;
# directories only where it takes a directory (pakscan's scan of host files). Elsewhere a
# directory is offered only as a step of a path, when no file of the kind matches the word.

# The long options of a program; one that is given a value ends in "=".
_packdesk_long_options() {
  case $1 in
    pakscan)
      echo --help --version --recursive --follow --format= --files-from= --null --summary \
        --hash --archives
      ;;
    unlzexe) echo --help --version --test --output-dir= --in-place --format= ;;
    upackexe) echo --help --version --output-dir= --in-place ;;
    *) echo --help --version ;;
  esac
}

# The words of the command line up to the cursor into _packdesk_words, the last one the word
# being completed, with an option's "=value" joined to its name again where bash broke the word
# at the "=".
_packdesk_join_words() {
  _packdesk_words=()
  local i word joining=0
  for ((i = 0; i <= COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    local last=$((${#_packdesk_words[@]} - 1))
    if ((last > 0)) && [[ $word == = && ${_packdesk_words[last]} == --* ]]; then
      _packdesk_words[last]+=$word
      joining=1
    elif ((joining)); then
      _packdesk_words[last]+=$word
      joining=0
    else
      _packdesk_words+=("$word")
    fi
  done
}

# Adds to COMPREPLY those of the candidates that the whole word begins, less the part of the word
# that bash does not replace (the option's name and "=" when it broke the word there).
_packdesk_add_matching() {
  local word=$1 candidate
  shift
  local replaced=${COMP_WORDS[COMP_CWORD]}
  [[ $replaced == = ]] && replaced=
  local kept=${word%"$replaced"}
  for candidate in "$@"; do
    [[ $candidate == "$word"* ]] && COMPREPLY+=("${candidate#"$kept"}")
  done
}

# Adds to COMPREPLY the DOS switches that the word begins, in any letter case.
_packdesk_add_switches() {
  local word=${1^^} switch
  shift
  for switch in "$@"; do
    [[ $switch == "$word"* ]] && COMPREPLY+=("$switch")
  done
}

# Adds to COMPREPLY the files that complete the word whose extension is one of the given ones, in
# any letter case (any file when none is given); the directories that complete it when no such
# file does, as steps of a path.
_packdesk_add_files() {
  local word=$1 name extension
  shift
  local -a names directories files
  mapfile -t names < <(compgen -f -- "$word")
  for name in "${names[@]}"; do
    if [[ -d $name ]]; then
      directories+=("$name")
      continue
    fi
    (($# == 0)) && files+=("$name")
    for extension in "$@"; do
      [[ ${name,,} == *."$extension" ]] && files+=("$name")
    done
  done
  compopt -o filenames 2>/dev/null
  if ((${#files[@]})); then
    COMPREPLY+=("${files[@]}")
  else
    COMPREPLY+=("${directories[@]}")
  fi
}

# Adds to COMPREPLY the files and the directories that complete the word.
_packdesk_add_paths() {
  compopt -o filenames 2>/dev/null
  mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <(compgen -f -- "$1")
}

# Whether the directory of the path holds an entry of the path's last name in any letter case,
# as DOS names are found.
_packdesk_taken() {
  local dir=. entry
  [[ $1 == */* ]] && dir=${1%/*}
  local name=${1##*/}
  for entry in "$dir"/* "$dir"/.*; do
    entry=${entry##*/}
    [[ ${entry,,} == "${name,,}" ]] && return 0
  done
  return 1
}

# comtoexe's target: the COM file's name with the extension .EXE in the letter case of .COM's
# first letter, unless that name is taken (comtoexe never replaces a file).
_packdesk_add_target() {
  local word=$1 source=$2
  local target=${source%.*}.EXE
  [[ ${source##*.} == [a-z]* ]] && target=${source%.*}.exe
  if [[ -z $source ]] || _packdesk_taken "$target"; then
    return
  fi
  compopt -o filenames 2>/dev/null
  _packdesk_add_matching "$word" "$target"
}

# The parameters of the program in the given position (0 for the first), with the command line
# read so far in _packdesk_parameters, _packdesk_given (the long options) and _packdesk_ended.
_packdesk_add_parameters() {
  local program=$1 position=$2 word=$3
  case $program in
    packdesk)
      case $position in
        0) _packdesk_add_files "$word" exe com ;;
        1) _packdesk_add_switches "$word" /U ;;
      esac
      ;;
    pakscan)
      if [[ " ${_packdesk_given[*]} " == *" --recursive "* ||
            " ${_packdesk_given[*]} " == *" --follow "* ||
            " ${_packdesk_given[*]} " == *" --format "* ||
            " ${_packdesk_given[*]} " == *" --files-from "* ]]; then
        ((_packdesk_ended)) || _packdesk_add_switches "$word" /A /C /U
        _packdesk_add_paths "$word"
      else
        _packdesk_add_switches "$word" /A /C /U
        _packdesk_add_files "$word" exe
      fi
      ;;
    lzexe)
      ((position == 0)) && _packdesk_add_files "$word" exe
      ;;
    upackexe)
      if _packdesk_batch; then
        _packdesk_add_files "$word" exe
      elif ((position == 0)); then
        _packdesk_add_files "$word" exe
      fi
      ;;
    unlzexe)
      if [[ " ${_packdesk_given[*]} " == *" --test "* ]]; then
        _packdesk_add_files "$word"
      elif _packdesk_batch; then
        _packdesk_add_files "$word" exe
      elif ((position < 2)); then
        _packdesk_add_files "$word" exe
      fi
      ;;
    comtoexe)
      case $position in
        0) _packdesk_add_files "$word" com ;;
        1) _packdesk_add_target "$word" "${_packdesk_parameters[0]}" ;;
      esac
      ;;
  esac
}

# Whether the command line asks for a batch over host files (--output-dir or --in-place), which
# takes any number of files.
_packdesk_batch() {
  [[ " ${_packdesk_given[*]} " == *" --output-dir "* || " ${_packdesk_given[*]} " == *" --in-place "* ]]
}

# Adds to COMPREPLY the directories that complete an option's value ("--output-dir=ga" gives
# "--output-dir=games/"), the option kept in front.
_packdesk_add_option_directories() {
  local word=$1 directory
  local option=${word%%=*}= value=${word#*=}
  local -a directories
  mapfile -t directories < <(compgen -d -- "$value")
  for directory in "${directories[@]}"; do
    _packdesk_add_matching "$word" "$option$directory/"
  done
  compopt -o nospace 2>/dev/null
}

# Adds to COMPREPLY the files and directories that complete an option's value
# ("--files-from=li" gives "--files-from=list.txt"), the option kept in front.
_packdesk_add_option_files() {
  local word=$1 name
  local option=${word%%=*}= value=${word#*=}
  local -a names
  mapfile -t names < <(compgen -f -- "$value")
  for name in "${names[@]}"; do
    [[ -d $name ]] && name+=/
    _packdesk_add_matching "$word" "$option$name"
  done
  compopt -o nospace 2>/dev/null
}

# Reads the words before the one being completed into _packdesk_parameters, _packdesk_given
# (each long option's name, without its value) and _packdesk_ended (whether a "--" came).
_packdesk_read_line() {
  _packdesk_parameters=()
  _packdesk_given=()
  _packdesk_ended=0
  local word
  for word in "${_packdesk_words[@]:1:${#_packdesk_words[@]}-2}"; do
    if ((!_packdesk_ended)) && [[ $word == -- ]]; then
      _packdesk_ended=1
    elif ((!_packdesk_ended)) && [[ $word == --* ]]; then
      _packdesk_given+=("${word%%=*}")
    else
      _packdesk_parameters+=("$word")
    fi
  done
}

# The completion function of all six programs.
_packdesk() {
  COMPREPLY=()
  local program=${COMP_WORDS[0]##*/}
  local -a _packdesk_words _packdesk_parameters _packdesk_given
  local _packdesk_ended
  _packdesk_join_words
  _packdesk_read_line
  local word=${_packdesk_words[-1]}
  # --help and --version answer and end the program: nothing after them counts.
  [[ " ${_packdesk_given[*]} " == *" --help "* || " ${_packdesk_given[*]} " == *" --version "* ]] &&
    return
  if ((!_packdesk_ended)) && [[ $word == --format=* && $program == @(pakscan|unlzexe) ]]; then
    _packdesk_add_matching "$word" --format=tsv --format=json
  elif ((!_packdesk_ended)) && [[ $word == --output-dir=* ]]; then
    _packdesk_add_option_directories "$word"
  elif ((!_packdesk_ended)) && [[ $word == --files-from=* ]]; then
    _packdesk_add_option_files "$word"
  elif ((!_packdesk_ended)) && [[ $word == -* ]]; then
    # shellcheck disable=SC2046 # one option a word
    _packdesk_add_matching "$word" $(_packdesk_long_options "$program")
    # An option given a value takes it in the same word.
    [[ ${#COMPREPLY[@]} == 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
  else
    _packdesk_add_parameters "$program" "${#_packdesk_parameters[@]}" "$word"
  fi
}

complete -F _packdesk packdesk pakscan lzexe unlzexe upackexe comtoexe
