#!/usr/bin/env bash
# The README's Quick start: script/run builds both programs, and the
# commands it gives for the command line run from the build as written.
#   quick_start_test.sh SOURCE-DIR BUILD-DIR
set -euo pipefail
source=$1 build=$2
fail=0
# The demo image comes with the window; a build without it has nothing to list.
[ -f "$build/src/ui/demo.dsk" ] || { echo "no window in this build: nothing to check"; exit 0; }
grep -q -- '--target vorlip vorlip-cli' "$source/script/run" || { echo "script/run does not build both programs"; fail=1; }
# The commands of the README's block that begins at "build/plain/src/cli/vorlip-cli --help".
block=$(sed -n '/^build\/plain\/src\/cli\/vorlip-cli --help$/,/^```$/p' "$source/README.md" | sed '$d')
[ -n "$block" ] || { echo "the README gives no commands for the command line"; exit 1; }
while IFS= read -r command; do
  command=${command//build\/plain/$build}
  case $command in
    man\ *)
      page=${command#man ./}
      [ -f "$source/$page" ] || { echo "no manual page at $page"; fail=1; continue; }
      if command -v man >/dev/null; then
        (cd "$source" && MANWIDTH=80 man -l "$page" >/dev/null 2>&1) || { echo "man -l $page failed"; fail=1; }
      fi ;;
    *)
      (cd "$source" && eval "$command" >/dev/null) || { echo "failed: $command"; fail=1; } ;;
  esac
done <<< "$block"
exit $fail
