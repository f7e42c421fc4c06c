#!/usr/bin/env bash
# Commands over many images against the plain tools on the same files:
# `audit -r` against `extract -r` of the same corpus (into a fresh folder)
# and against `sha256sum` of the same files; `find -r` against `dir -r` of
# the same images.  The corpus is COUNT built images (the largest of each
# container in turn, 54 files each).  Medians of RUNS runs by hyperfine,
# side by side (bench/side_by_side.sh), and their ratios.
#
#   bench/audit_vs.sh BUILD_FOLDER [RUNS] [COUNT]   (COUNT default 148)
set -euo pipefail
build=${1:?usage: bench/audit_vs.sh BUILD_FOLDER [RUNS] [COUNT]}
runs=${2:-30}
count=${3:-148}
writer=$build/bench/vorlip_archive_images
cli=$build/src/cli/vorlip-cli
[ -x "$writer" ] && [ -x "$cli" ] || { echo "build $writer and $cli first" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "audit_vs: needs hyperfine" >&2; exit 1; }
here=$(dirname "$0")

work=$(mktemp -d "${TMPDIR:-/tmp}/vorlip-audit.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$writer" "$work/corpus" "$count"
files=$(cd "$work" && ls corpus/*.dsk | sed "s|^|$work/|" | tr '\n' ' ')

echo "$count images, $(nproc) cores; medians in us, then ratios to the first command (wall, then processor time)"
PREPARE="rm -rf $work/out" "$here/side_by_side.sh" "$work" "$runs" 6 "audit/extract" \
  "$cli extract -r -o $work/out $work/corpus" "$cli audit -r $work/corpus"
"$here/side_by_side.sh" "$work" "$runs" 6 "audit/sha256sum" "sha256sum $files" "$cli audit -r $work/corpus"
"$here/side_by_side.sh" "$work" "$runs" 6 "find/dir" "$cli dir -r $work/corpus" "$cli find -r * $work/corpus"
