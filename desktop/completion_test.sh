#!/usr/bin/env bash
# The bash completions of the four programs, each case run in a fresh bash
# as bash-completion runs them: the words so far in COMP_WORDS, the one being
# completed at COMP_CWORD, the answers in COMPREPLY.
#   completion_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
tmp=$(mktemp -d /tmp/besedka-completion-test-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
failures=0

# Data folders: one in the current folder, one elsewhere, one named by
# --dir, one the user's, and one whose Base is spelt in lower case.
data_folder() {
  mkdir -p "$1"
  touch "$1/Words.Dat" "$1/W1.Dat" "$1/W2.Dat"
}
data_folder "$tmp/here/Base"
touch "$tmp/here/notes.txt" "$tmp/here/Words.txt"
data_folder "$tmp/elsewhere/Base"
data_folder "$tmp/named/Base"
data_folder "$tmp/xdg/besedka/Base"
data_folder "$tmp/lower/base"
mkdir -p "$tmp/nothing/sub"
touch "$tmp/nothing/notes.txt"

# FOLDER|ENVIRONMENT|PROGRAM|WORDS (the last is completed; '' for empty)|EXPECTED (sorted)
while IFS='|' read -r folder environment program words expected; do
  [[ -z $folder || $folder == \#* ]] && continue
  eval "line=($words)"
  got=$(cd "$tmp/$folder" && env -i PATH="$PATH" HOME="$tmp/home" XDG_DATA_HOME="$tmp/xdg" \
    $environment bash --norc --noprofile -c '
    source "$1"; shift
    function=$1; shift
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    "$function"
    printf "%s\n" "${COMPREPLY[@]}"' \
    bash "$source_dir/desktop/completion/$program" "_${program//-/_}" "$program" \
    "${line[@]}" | sort | tr '\n' ' ')
  got=${got% }
  expected=${expected//\$tmp/$tmp}
  if [[ $got != "$expected" ]]; then
    echo "FAIL: in $folder, $environment $program $words: '$got', expected '$expected'" >&2
    failures=$((failures + 1))
  fi
done <<'CASES'
# Commands, and options anywhere before the words that are not options.
here||besedka-data|''|backup check export find forget-answer forget-row import kept merge restore show stats teach tidy undo
here||besedka-data|for|forget-answer forget-row
here||besedka-data|-n t|teach tidy
here||besedka-data|--dir ../named t|teach tidy
here||besedka-data|--d|--dir --dry-run
here||besedka-data|stats --|--allow-empty --dir --dry-run --force --growth --help --json --keep --no-header --quiet --repair --version --wait
here||besedka-data|-- -|
# After a command: the data files of the folder the programs would choose,
# and ordinary files.
here||besedka-data|show Base/W|Base/W1.Dat Base/W2.Dat Base/Words.Dat
here||besedka-data|check ''|Base Base/W1.Dat Base/W2.Dat Base/Words.Dat Words.txt notes.txt
here||besedka-data|import notes.txt Base/Wo|Base/Words.Dat
here||besedka-data|import ''|Base Words.txt notes.txt
here|BESEDKA_DIR=$tmp/elsewhere|besedka-data|show $tmp/elsewhere/Base/W1|$tmp/elsewhere/Base/W1.Dat
here||besedka-data|--dir $tmp/named show $tmp/named/Base/W1|$tmp/named/Base/W1.Dat
here||besedka-data|--dir=$tmp/named show $tmp/named/Base/W1|$tmp/named/Base/W1.Dat
nothing||besedka-data|show ''|$tmp/xdg/besedka/Base/W1.Dat $tmp/xdg/besedka/Base/W2.Dat $tmp/xdg/besedka/Base/Words.Dat notes.txt sub
lower||besedka-data|show base/W1|base/W1.Dat
# forget-row takes a file of Base/ by its name, then a row number.
here||besedka-data|forget-row W|W1.Dat W2.Dat Words.Dat
here||besedka-data|forget-row W1.Dat ''|
here||besedka-data|teach n|notes.txt
here||besedka-data|stats ''|
here||besedka-data|find ''|
nothing||besedka-data|--dir s|sub
nothing||besedka-data|--wait ''|
nothing||besedka-data|--keep ''|
here||besedka-data|--keep 3 t|teach tidy
# The conversation and the window: their options, folders after --dir.
nothing||besedka-cli|--r|--remarks --reply
nothing||besedka-cli|--no|--no-learn
nothing||besedka-cli|''|--dir --help --json --no-learn --remarks --reply --version
nothing||besedka-cli|--reply ''|
nothing||besedka-cli|--json -d ''|sub
nothing||besedka|--|--dir --help --version
nothing||besedka|--dir s|sub
nothing||besedka-server|--m|--max-conversations --max-streams
nothing||besedka-server|--listen ''|
nothing||besedka-server|--dir s|sub
CASES

if ((failures != 0)); then
  echo "$failures failures" >&2
  exit 1
fi
echo "completions: all well"
