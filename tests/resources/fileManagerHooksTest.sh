#!/usr/bin/env bash
# The Nautilus script and the Thunar action hand the selected file to tunewell as one argument,
# exactly as named, whatever the name holds: blanks, quotes, a leading dash, shell syntax, a line
# break. A fake tunewell on PATH records what it receives.
# Usage: fileManagerHooksTest.sh NAUTILUS-SCRIPT THUNAR-UCA-XML
set -euo pipefail
. "$(dirname "$0")/testTools.sh"
script=$(realpath "$1")
uca=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/folder with blanks"
cat >"$work/bin/tunewell" <<'FAKE'
#!/bin/sh
printf '%s\0' "$@" >"$FAKE_TUNEWELL_ARGS"
FAKE
chmod +x "$work/bin/tunewell"
export FAKE_TUNEWELL_ARGS=$work/args
folder=$work/folder\ with\ blanks

# runs the script in the folder with the arguments; prints what the fake got, one line per
# argument with NULs shown as |, or "not called"
run() {
  rm -f "$FAKE_TUNEWELL_ARGS"
  (cd "$folder" && PATH=$work/bin:$PATH "$script" "$@") || fail "the script failed for: $*"
  if [ -f "$FAKE_TUNEWELL_ARGS" ]; then tr '\0' '|' <"$FAKE_TUNEWELL_ARGS"; else printf 'not called'; fi
}

expect() {
  local want=$1 got=$2 what=$3
  [ "$got" = "$want" ] || fail "$what: tunewell got [$got], expected [$want]"
}

tricky=$'-it\'s a "test" $(touch pwned) `id` *.mp3'
expect "--text|$folder/$tricky|" "$(run "$tricky")" "a relative name with quotes, a dash and shell syntax"
expect "--text|$folder/-|" "$(run -)" "the name -"
expect "--text|$folder/two"$'\n'"lines.mp3|" "$(run $'two\nlines.mp3')" "a name with a line break"
expect "--text|/music/A b/  c.m4a |" "$(run '/music/A b/  c.m4a ')" "an absolute path with blanks at both ends"
expect "--text|$folder/first.mp3|" "$(run first.mp3 second.mp3)" "two selected files: the first"
expect "not called" "$(run 'sftp://host/song.mp3')" "a remote location"
expect "not called" "$(run)" "nothing selected"
[ ! -e "$folder/pwned" ] || fail "the name was run as a command"

# Thunar puts the path for %f into the command quoted for the shell, as g_shell_quote does, and
# runs it with sh -c: the command must leave %f bare for that quoting to hold.
need xmllint libxml2-utils
command=$(xmllint --xpath 'string(//action[unique-id="org.tunewell.Tunewell.show"]/command)' "$uca")
[ -n "$command" ] || fail "no Tunewell action in $uca"
thunar() {
  local quoted="'${1//\'/\'\\\'\'}'"
  rm -f "$FAKE_TUNEWELL_ARGS"
  (cd "$folder" && PATH=$work/bin:$PATH sh -c "${command//%f/$quoted}") || fail "the Thunar command failed for: $1"
  tr '\0' '|' <"$FAKE_TUNEWELL_ARGS"
}
for path in "$folder/$tricky" "$folder/-" "$folder/two"$'\n'"lines.mp3"; do
  expect "--text|$path|" "$(thunar "$path")" "the Thunar action"
done
[ ! -e "$folder/pwned" ] || fail "the name was run as a command"
echo "the Nautilus script and the Thunar action hand every name over unchanged"
