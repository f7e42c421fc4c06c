#!/usr/bin/env bash
# The CP/M reading as whole processes, on the largest CP/M disk the
# builders make (512 x 10 x 2, 180 files of four users) in each container:
# vorlip-cli dir against cat IMAGE > /dev/null, and copy --all into a fresh
# folder against cp -r of the same files (the output of one such copy) into
# a fresh folder, as the mean of RUNS runs each, the commands taking turns.
#
#   bench/cpm_vs_cat.sh BUILD_FOLDER [RUNS]
set -euo pipefail
build=${1:?usage: bench/cpm_vs_cat.sh BUILD_FOLDER [RUNS]}
runs=${2:-200}
images=$build/bench/vorlip_cpm_images
cli=$build/src/cli/vorlip-cli
[ -x "$images" ] && [ -x "$cli" ] || { echo "build $images and $cli first" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vorlip-cpm.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$images" "$work"

printf '%-4s %9s %8s %8s %6s %6s %8s %8s %6s\n' box bytes cat_us dir_us ratio files cp_us copy_us ratio
for box in dsk jv3 dmk imd; do
  image=$work/largest-cpm.$box
  size=$(stat -c %s "$image")
  "$cli" copy --all -q -o "$work/files" "$image"
  files=$(find "$work/files" -type f | wc -l)
  cat_total=0 dir_total=0 cp_total=0 copy_total=0
  for ((i = 0; i < runs; i++)); do
    mkdir "$work/by-vorlip"
    t0=${EPOCHREALTIME/./}; cat "$image" >/dev/null
    t1=${EPOCHREALTIME/./}; "$cli" dir "$image" >/dev/null
    t2=${EPOCHREALTIME/./}; cp -r "$work/files" "$work/by-cp"
    t3=${EPOCHREALTIME/./}; "$cli" copy --all -q -o "$work/by-vorlip" "$image"
    t4=${EPOCHREALTIME/./}
    rm -rf "$work/by-cp" "$work/by-vorlip"
    cat_total=$((cat_total + t1 - t0)) dir_total=$((dir_total + t2 - t1))
    cp_total=$((cp_total + t3 - t2)) copy_total=$((copy_total + t4 - t3))
  done
  rm -rf "$work/files"
  awk -v n="$box" -v s="$size" -v f="$files" -v c="$((cat_total / runs))" -v d="$((dir_total / runs))" \
    -v p="$((cp_total / runs))" -v y="$((copy_total / runs))" \
    'BEGIN { printf "%-4s %9d %8d %8d %6.2f %6d %8d %8d %6.2f\n", n, s, c, d, d / c, f, p, y, y / p }'
done
