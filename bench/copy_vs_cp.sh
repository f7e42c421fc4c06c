#!/usr/bin/env bash
# What writing costs: vorlip-cli copy --all of the largest image of each
# container into a fresh folder, against cp -r of the same files (the output
# of one such copy) into a fresh folder, as the mean of RUNS runs each and
# their ratio.  Replacing (--force over the files of the run before) is
# timed too: it flushes every file to the disk before it takes the name.
#
#   bench/copy_vs_cp.sh BUILD_FOLDER [RUNS]
set -euo pipefail
build=${1:?usage: bench/copy_vs_cp.sh BUILD_FOLDER [RUNS]}
runs=${2:-100}
bench=$build/bench/vorlip_bench
cli=$build/src/cli/vorlip-cli
[ -x "$bench" ] && [ -x "$cli" ] || { echo "build $bench and $cli first" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vorlip-copy.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$bench" --write-images "$work" >/dev/null

printf '%-4s %6s %9s %8s %8s %6s %11s\n' image files bytes cp_us copy_us ratio replace_us
for name in JV1 JV3 DMK; do
  image=$work/largest-$name.dsk
  mkdir "$work/files"
  "$cli" copy --all -o "$work/files" "$image" >/dev/null
  files=$(ls "$work/files" | wc -l)
  bytes=$(du -sb "$work/files" | cut -f1)
  cp_total=0 copy_total=0 replace_total=0
  for ((i = 0; i < runs; i++)); do
    t0=${EPOCHREALTIME/./}; cp -r "$work/files" "$work/by-cp"
    t1=${EPOCHREALTIME/./}; mkdir "$work/by-vorlip"; "$cli" copy --all -o "$work/by-vorlip" "$image" >/dev/null
    t2=${EPOCHREALTIME/./}; "$cli" copy --all --force -o "$work/by-vorlip" "$image" >/dev/null 2>&1
    t3=${EPOCHREALTIME/./}
    rm -rf "$work/by-cp" "$work/by-vorlip"
    cp_total=$((cp_total + t1 - t0)) copy_total=$((copy_total + t2 - t1)) replace_total=$((replace_total + t3 - t2))
  done
  rm -rf "$work/files"
  awk -v n="$name" -v f="$files" -v b="$bytes" -v c="$((cp_total / runs))" -v p="$((copy_total / runs))" \
    -v r="$((replace_total / runs))" \
    'BEGIN { printf "%-4s %6d %9d %8d %8d %6.2f %11d\n", n, f, b, c, p, p / c, r }'
done
