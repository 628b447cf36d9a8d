#!/usr/bin/env bash
# Prepares a working folder for Besedka and prints its path:
#   scripts/prepare-data.sh [FOLDER]
# FOLDER defaults to the user's data folder as the programs choose it when the
# current folder holds no Base/ (options/data_folder.h): $BESEDKA_DIR, else
# ${XDG_DATA_HOME:-$HOME/.local/share}/besedka. Each starter
# file of data/Base that the folder's Base lacks is copied there, and the
# exchange folder D gets a first phrase in D/Txt.Dat; a file that is there
# already is never overwritten, so what the program learned stays.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
xdg=${XDG_DATA_HOME:-}
case $xdg in
/*) ;;
*) xdg=$HOME/.local/share ;; # a relative XDG_DATA_HOME is to be ignored
esac
target=${1:-${BESEDKA_DIR:-$xdg/besedka}}
mkdir -p "$target"

# The program matches names without regard to letter case, so an existing
# "base" or "WORDS.DAT" is the same folder or file.
existing() {
  find "$1" -mindepth 1 -maxdepth 1 -iname "$2" -print -quit
}
folder() {
  local found
  found=$(existing "$target" "$1")
  if [ -z "$found" ]; then
    found="$target/$1"
    mkdir "$found"
  fi
  printf '%s\n' "$found"
}

base=$(folder Base)
for file in "$repo"/data/Base/*; do
  name=$(basename "$file")
  [ -n "$(existing "$base" "$name")" ] || cp -- "$file" "$base/$name"
done

exchange=$(folder D)
if [ -z "$(existing "$exchange" Txt.Dat)" ]; then
  # "Привет!" in Windows-1251, then CR LF, as the program writes the file.
  printf '\317\360\350\342\345\362!\r\n' >"$exchange/Txt.Dat"
fi

printf '%s\n' "$target"
