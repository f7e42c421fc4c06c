#!/usr/bin/env bash
# The bash completion of vorlip-cli: entry names after copy's IMAGE, images
# elsewhere, options after a dash.
#   completion_test.sh COMPLETION VORLIP-CLI SAMPLE-IMAGE-TOOL
set -euo pipefail
completion=$1 cli=$2 sample=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/images"
ln -s "$cli" "$work/bin/vorlip-cli"
cd "$work/images"
"$sample" disk.dsk 3 >/dev/null
touch notes.txt
# The completion runs as bash runs it for a user: without -e and -u.
set +eu
source "$completion"
PATH=$work/bin:$PATH

fail=0
expect() {  # expect WANTED WORD...
  local want=$1
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _vorlip_cli
  local got
  got=$(printf '%s ' "${COMPREPLY[@]}")
  if [ "${got% }" != "$want" ]; then
    echo "completing '$*': got '${got% }', want '$want'"
    fail=1
  fi
}
expect 'FILE0/DAT FILE1/DAT FILE2/DAT' vorlip-cli copy disk.dsk ''
expect 'FILE1/DAT' vorlip-cli copy -o out --force disk.dsk FILE0/DAT FILE1
expect 'FILE2/DAT' vorlip-cli view disk.dsk file2
expect 'disk.dsk' vorlip-cli copy -o out ''
expect 'disk.dsk' vorlip-cli dir disk.dsk ''
expect '' vorlip-cli find ''
expect 'disk.dsk' vorlip-cli find '*.DAT' ''
expect '--quiet' vorlip-cli extract --q
expect 'find' vorlip-cli fi
# Options before the command, as the program takes them.
expect 'FILE0/DAT FILE1/DAT FILE2/DAT' vorlip-cli -q -o out copy disk.dsk ''
expect 'dir' vorlip-cli --json di
expect '--recursive' vorlip-cli -q dir --rec
expect '--force' vorlip-cli --for
exit $fail
