#!/usr/bin/env bash
# Whole processes on the largest image of each container: vorlip-cli dir
# --json and copy --all against cat IMAGE > /dev/null, as the mean of RUNS
# runs each, and the peak memory of copy --all on the largest DMK image
# against the image's size and the runtime's own baseline (--version).
#
#   bench/process_bench.sh BUILD_FOLDER [RUNS]
set -euo pipefail
build=${1:?usage: bench/process_bench.sh BUILD_FOLDER [RUNS]}
runs=${2:-200}
bench=$build/bench/vorlip_bench
cli=$build/src/cli/vorlip-cli
[ -x "$bench" ] && [ -x "$cli" ] || { echo "build $bench and $cli first" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vorlip-process.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$bench" --write-images "$work" >/dev/null


# The three commands in turn, $runs times, so that drift of the machine
# touches them alike; copy --all goes into a new empty folder each time.
printf '%-4s %9s %8s %8s %8s %9s %8s\n' image bytes cat_us dir_us ratio copy_us ratio
for name in JV1 JV3 DMK HFE; do
  image=$work/largest-$name.dsk
  size=$(stat -c %s "$image")
  cat_total=0 dir_total=0 copy_total=0
  for ((i = 0; i < runs; i++)); do
    mkdir "$work/out"
    t0=${EPOCHREALTIME/./}; cat "$image" >/dev/null
    t1=${EPOCHREALTIME/./}; "$cli" dir --json "$image" >/dev/null
    t2=${EPOCHREALTIME/./}; "$cli" copy --all -o "$work/out" "$image" >/dev/null
    t3=${EPOCHREALTIME/./}
    rm -rf "$work/out"
    cat_total=$((cat_total + t1 - t0)) dir_total=$((dir_total + t2 - t1)) copy_total=$((copy_total + t3 - t2))
  done
  awk -v n="$name" -v s="$size" -v c="$((cat_total / runs))" -v d="$((dir_total / runs))" -v p="$((copy_total / runs))" \
    'BEGIN { printf "%-4s %9d %8d %8d %8.2f %9d %8.2f\n", n, s, c, d, d / c, p, p / c }'
done

if [ -x /usr/bin/time ]; then
  image=$work/largest-DMK.dsk
  mkdir "$work/peak"
  peak=$(/usr/bin/time -v "$cli" copy --all -o "$work/peak" "$image" 2>&1 >/dev/null | sed -n 's/.*Maximum resident set size (kbytes): //p')
  base=$(/usr/bin/time -v "$cli" --version 2>&1 >/dev/null | sed -n 's/.*Maximum resident set size (kbytes): //p')
  size_kb=$(( $(stat -c %s "$image") / 1024 ))
  awk -v p="$peak" -v b="$base" -v s="$size_kb" 'BEGIN {
    printf "peak memory of copy --all on the DMK image: %d KiB; baseline (--version) %d KiB; image %d KiB;" \
           " (peak - baseline) / image = %.2f\n", p, b, s, (p - b) / s }'
fi
