#!/usr/bin/env bash
# Times dir on archives whose few kilobytes or megabytes inflate to 8 GiB
# of zeros between two disk images: each must end within 2 s, list the
# image before the zeros and say why the rest is not read.
#
#   bench/archive_bomb.sh BUILD [GIB]   (BUILD: a build folder, GIB default 8)
set -euo pipefail
build=$1
gib=${2:-8}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/vorlip_archive_bomb" "$work" "$gib" >/dev/null
status=0
for f in "$work"/bomb.tar.*; do
  start=$(date +%s.%N)
  err=$("$build/src/cli/vorlip-cli" dir "$f" 2>&1 >/dev/null || true)
  took=$(echo "$(date +%s.%N) - $start" | bc)
  printf '%-14s %6.2f s  %s bytes\n' "$(basename "$f")" "$took" "$(stat -c %s "$f")"
  if ! echo "$err" | grep -q "not read from zeros on: the archive inflates past"; then
    echo "  the reason is missing: $err" >&2
    status=1
  fi
  if [ "$(echo "$took > 2" | bc)" = 1 ]; then
    echo "  more than 2 s" >&2
    status=1
  fi
done
exit $status
