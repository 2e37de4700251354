# Bash completion for codeplug: its commands, the options each command
# takes, format and layout names, and files. Installed by `make install` as
# share/bash-completion/completions/codeplug.
_codeplug() {
  local cur prev cmd i
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD-1]}
  # "--to=he": bash splits at "=", and completes the text after it.
  if [ "$cur" = = ]; then
    cur=
  elif [ "$prev" = = ] && [ "$COMP_CWORD" -ge 2 ]; then
    prev=${COMP_WORDS[COMP_CWORD-2]}
  fi
  cmd=
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      show|convert|diff|formats) cmd=${COMP_WORDS[i]}; break ;;
    esac
  done
  case $prev in
    --from|--to)
      COMPREPLY=($(compgen -W "raw hex ihex image bin image-hex 2bi csv" -- "$cur"))
      return ;;
    --layout)
      COMPREPLY=($(compgen -W "modgen plugedit" -- "$cur"))
      return ;;
    --modes)
      COMPREPLY=($(compgen -W "$(seq 1 32)" -- "$cur"))
      return ;;
  esac
  local opts
  case $cmd in
    '') COMPREPLY=($(compgen -W "show convert diff formats --help --version" -- "$cur")); return ;;
    show) opts="--all --wide --from --layout --skip-bad --truncate --partial --tsql-r-as-rx-tone --help" ;;
    convert) opts="--to --from --layout --translate --truncate --modes --skip-bad --partial --tsql-r-as-rx-tone --help" ;;
    diff) opts="-q --quiet --from --layout --skip-bad --truncate --partial --tsql-r-as-rx-tone --help" ;;
    formats) opts="--help" ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$opts" -- "$cur"))
  elif [ "$cmd" != formats ]; then
    COMPREPLY=($(compgen -f -- "$cur"))
  fi
}
complete -o filenames -F _codeplug codeplug
