#!/usr/bin/env bash
# The peak memory of `vorlip-cli extract -r --all-entries` over COUNT images
# of 22,664 empty files each (one image under COUNT names), into a fresh
# folder: with -q, plain, with -v and with --json.
#
#   bench/extract_memory.sh BUILD_FOLDER [COUNT]   (COUNT default 128)
set -euo pipefail
build=${1:?usage: bench/extract_memory.sh BUILD_FOLDER [COUNT]}
count=${2:-128}
writer=$build/tests/cli/vorlip_cli_sample_image
cli=$build/src/cli/vorlip-cli
[ -x "$writer" ] && [ -x "$cli" ] || { echo "build $writer and $cli first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "extract_memory: needs /usr/bin/time" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vorlip-extract-memory.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$writer" --entries 22664 "$work/many.dsk"
mkdir "$work/in"
for ((i = 0; i < count; i++)); do ln -s ../many.dsk "$(printf '%s/in/i%04d.dsk' "$work" "$i")"; done

echo "$count images of 22,664 files each; peak memory in KB, seconds"
for how in "-q" "" "-v" "--json"; do
  rm -rf "$work/out"
  # shellcheck disable=SC2086
  printf 'extract -r %-8s %s\n' "$how" "$(/usr/bin/time -f '%M %e' "$cli" extract $how -r --all-entries -o "$work/out" "$work/in" 2>&1 >/dev/null | tail -1)"
done
