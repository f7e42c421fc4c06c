#!/usr/bin/env bash
# Whole processes against reading the same file: `vorlip-cli dir IMAGE` and
# `dir --json IMAGE` against `cat IMAGE > /dev/null` on the largest built
# image of each container and reading (JV1, JV3, DMK, DMK of other tools,
# IMD, HFE) and an 80 × 2 × 18 JV3 shaped like users' disks; `--version` against
# `cat /dev/null`.  hyperfine runs the commands without a shell in ROUNDS
# rounds of RUNS / ROUNDS runs each, the order of the commands turned round
# every round, so that drift of a busy machine touches them alike.  Prints
# the medians of all runs and their ratio.
#
#   bench/dir_vs_cat.sh BUILD_FOLDER [RUNS] [ROUNDS]
set -euo pipefail
build=${1:?usage: bench/dir_vs_cat.sh BUILD_FOLDER [RUNS] [ROUNDS]}
runs=${2:-60}
rounds=${3:-6}
bench=$build/bench/vorlip_bench
cli=$build/src/cli/vorlip-cli
[ -x "$bench" ] && [ -x "$cli" ] || { echo "build $bench and $cli first" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "dir_vs_cat: needs hyperfine" >&2; exit 1; }
here=$(dirname "$0")

work=$(mktemp -d "${TMPDIR:-/tmp}/vorlip-dir.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$bench" --write-images "$work" >/dev/null

# side_by_side LABEL COMMAND... : the commands' medians, each as a ratio
# to the first command's.
side_by_side() {
  local label=$1
  shift
  "$here/side_by_side.sh" "$work" "$runs" "$rounds" "$label" "$@"
}

printf '%-16s %9s %9s %9s %7s %7s\n' image cat_us dir_us json_us dir json
for name in JV1 JV3 JV3-real-shaped DMK DMK-other-tools IMD HFE; do
  image=$work/largest-$name.dsk
  side_by_side "$name" "cat $image" "$cli dir $image" "$cli dir --json $image"
done
printf '\n%-16s %9s %9s %7s\n' '' cat_us version_us ratio
side_by_side --version "cat /dev/null" "$cli --version"
