#!/usr/bin/env bash
# Fails, listing each offending line, when a room of the source includes a
# header of a room its row in docs/layout.md does not name (a room above it,
# or beside it). The rooms and what each may include are read from that
# table, so the order is written once. A quoted include is looked for among
# the rooms' tracked files (in the includer's own room first); one found in
# none of them (a system, generated or Debian header) is no room's. An
# include of <ZelkoraCalculatorFinance/NAME> is include/'s. Fails too
# (status 2) when it cannot list the files or read the table: a check that
# looked at nothing has not passed.
set -euo pipefail
cd "$(dirname "$0")/.."

cannot() {
  echo "check-layers: $*" >&2
  exit 2
}
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || cannot "$PWD is not a git work tree"
[ -f docs/layout.md ] || cannot "docs/layout.md not found"

# "room allowed..." a line, from the rows "| `room/` | ... | `a/`, `b/` |".
rules=$(awk -F'|' '
  /^\| `[a-z]+\/` \|/ {
    room = $2; gsub(/[ `]/, "", room)
    allowed = $(NF - 1); out = room
    while (match(allowed, /`[^`]+`/)) {
      out = out " " substr(allowed, RSTART + 1, RLENGTH - 2)
      allowed = substr(allowed, RSTART + RLENGTH)
    }
    print out
  }' docs/layout.md)
[ -n "$rules" ] || cannot "no rows of rooms in docs/layout.md"

declare -A may
rooms=()
while read -r room allowed; do
  rooms+=("$room")
  may[$room]=" $room ${allowed:-} "
done <<<"$rules"

# Every tracked C or C++ file of a room, for resolving quoted includes.
listing=$(git ls-files -- "${rooms[@]}" | grep -E '\.(c|cc|cpp|h|hpp|inc)$' || true)
[ -n "$listing" ] || cannot "git lists no C or C++ file in the rooms"

room_of() {  # the room a path lies in
  local r
  for r in "${rooms[@]}"; do
    case "$1" in "$r"*) echo "$r"; return ;; esac
  done
}

allowed() {  # room, then the included file's path
  local room=$1 target=$2 target_room
  target_room=$(room_of "$target")
  case "${may[$room]}" in
    *" $target_room "* | *" $target "*) return 0 ;;
  esac
  return 1
}

status=0
checked=0
while IFS= read -r file; do
  room=$(room_of "$file")
  while IFS=: read -r line text; do
    name=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^">]+)[">].*/\1/' <<<"$text")
    checked=$((checked + 1))
    if [[ $text =~ \<ZelkoraCalculatorFinance/ ]] || [[ $text =~ \"ZelkoraCalculatorFinance/ ]]; then
      candidates="include/$name"
    elif [[ $text =~ \" ]]; then
      # The file beside the includer, else any room's file of that name.
      here="$(dirname "$file")/$name"
      if grep -qxF "$here" <<<"$listing"; then
        candidates=$here
      else
        candidates=$(grep -E "(^|/)${name//./\\.}$" <<<"$listing" || true)
      fi
      [ -n "$candidates" ] || continue
    else
      continue
    fi
    ok=0
    while IFS= read -r target; do
      allowed "$room" "$target" && ok=1
    done <<<"$candidates"
    if [ $ok -eq 0 ]; then
      echo "$file:$line: $room includes $(head -1 <<<"$candidates"), above it or beside it (docs/layout.md)"
      status=1
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "$file" || true)
done <<<"$listing"

[ $checked -gt 0 ] || cannot "no include found in the rooms"
[ $status -eq 0 ] && echo "check-layers: $checked includes in ${#rooms[@]} rooms keep to docs/layout.md"
exit $status
