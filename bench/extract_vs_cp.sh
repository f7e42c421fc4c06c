#!/usr/bin/env bash
# vorlip-cli extract over an archive of COUNT built images into a fresh
# folder, against cp -r of the same files (the output of one such extract)
# into a fresh folder: the mean of RUNS runs each, taken in turn, and their
# ratio.
#
#   bench/extract_vs_cp.sh BUILD_FOLDER [RUNS] [COUNT]
set -euo pipefail
build=${1:?usage: bench/extract_vs_cp.sh BUILD_FOLDER [RUNS] [COUNT]}
runs=${2:-10}
count=${3:-200}
writer=$build/bench/vorlip_archive_images
cli=$build/src/cli/vorlip-cli
[ -x "$writer" ] && [ -x "$cli" ] || { echo "build $writer and $cli first" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vorlip-extract.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$writer" "$work/archive" "$count"
"$cli" extract -o "$work/files" "$work"/archive/*.dsk >/dev/null
files=$(find "$work/files" -type f | wc -l)
bytes=$(du -sb "$work/files" | cut -f1)

cp_total=0 extract_total=0
for ((i = 0; i < runs; i++)); do
  t0=${EPOCHREALTIME/./}; cp -r "$work/files" "$work/by-cp"
  t1=${EPOCHREALTIME/./}; "$cli" extract -o "$work/by-vorlip" "$work"/archive/*.dsk >/dev/null
  t2=${EPOCHREALTIME/./}
  rm -rf "$work/by-cp" "$work/by-vorlip"
  cp_total=$((cp_total + t1 - t0)) extract_total=$((extract_total + t2 - t1))
done
awk -v i="$count" -v f="$files" -v b="$bytes" -v c="$((cp_total / runs))" -v e="$((extract_total / runs))" \
  'BEGIN { printf "%d images, %d files, %d bytes: cp -r %d us, extract %d us, ratio %.2f\n", i, f, b, c, e, e / c }'
