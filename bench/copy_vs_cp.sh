#!/usr/bin/env bash
# What writing costs: vorlip-cli copy --all of the largest image of each
# container into a fresh folder, against cp -r of the same files (the output
# of one such copy) into a fresh folder, as the mean of RUNS runs each and
# their ratio.  Replacing is timed too: copy --all --force over the files
# of the copy before, against cp -r of the same files over the copies cp
# made before (cp rewrites each file in place and flushes nothing), and
# their ratio.  Every replacement is on the disk before it takes its name.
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

printf '%-4s %6s %9s %8s %8s %6s %11s %11s %8s\n' image files bytes cp_us copy_us ratio cp_over_us replace_us ratio
for name in JV1 JV3 DMK; do
  image=$work/largest-$name.dsk
  mkdir "$work/files"
  "$cli" copy --all -o "$work/files" "$image" >/dev/null
  files=$(ls "$work/files" | wc -l)
  bytes=$(du -sb "$work/files" | cut -f1)
  cp_total=0 copy_total=0 cp_over_total=0 replace_total=0
  for ((i = 0; i < runs; i++)); do
    t0=${EPOCHREALTIME/./}; cp -r "$work/files" "$work/by-cp"
    t1=${EPOCHREALTIME/./}; cp -r "$work/files/." "$work/by-cp"
    t1b=${EPOCHREALTIME/./}
    # cp -r makes its folder itself; the folder for the copy is made outside
    # the timing, so neither side pays for starting mkdir.
    mkdir "$work/by-vorlip"
    t2=${EPOCHREALTIME/./}; "$cli" copy --all -o "$work/by-vorlip" "$image" >/dev/null
    t3=${EPOCHREALTIME/./}; "$cli" copy --all --force -o "$work/by-vorlip" "$image" >/dev/null 2>&1
    t4=${EPOCHREALTIME/./}
    rm -rf "$work/by-cp" "$work/by-vorlip"
    cp_total=$((cp_total + t1 - t0)) copy_total=$((copy_total + t3 - t2)) replace_total=$((replace_total + t4 - t3))
    cp_over_total=$((cp_over_total + t1b - t1))
  done
  rm -rf "$work/files"
  awk -v n="$name" -v f="$files" -v b="$bytes" -v c="$((cp_total / runs))" -v p="$((copy_total / runs))" \
    -v o="$((cp_over_total / runs))" -v r="$((replace_total / runs))" \
    'BEGIN { printf "%-4s %6d %9d %8d %8d %6.2f %11d %11d %8.2f\n", n, f, b, c, p, p / c, o, r, r / o }'
done
