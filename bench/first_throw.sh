#!/usr/bin/env bash
# What a run pays for its first exception: `vorlip-cli dir` of the largest
# built DMK of other tools (its standard reading ends in a run-time failure
# before the reading for other tools' files lists it), RUNS runs under
# `perf record`, and the share of the samples in the C++ unwinder (finding
# and sorting frame descriptions, unwinding, the personality routine) as
# microseconds per run.  Whether the program has the table of frame
# descriptions (a GNU_EH_FRAME segment) is printed first.
#
#   bench/first_throw.sh BUILD_FOLDER [RUNS]
set -euo pipefail
build=${1:?usage: bench/first_throw.sh BUILD_FOLDER [RUNS]}
runs=${2:-100}
bench=$build/bench/vorlip_bench
cli=$build/src/cli/vorlip-cli
[ -x "$bench" ] && [ -x "$cli" ] || { echo "build $bench and $cli first" >&2; exit 1; }
command -v perf >/dev/null || { echo "first_throw: needs perf" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vorlip-throw.XXXXXX")
trap 'rm -rf "$work"' EXIT
"$bench" --write-images "$work" >/dev/null
image=$work/largest-DMK-other-tools.dsk

if readelf -lW "$cli" | grep -q GNU_EH_FRAME; then echo "GNU_EH_FRAME: yes"; else echo "GNU_EH_FRAME: no"; fi
start=${EPOCHREALTIME/./}
perf record -q -e cpu-clock -F 20000 -o "$work/perf.data" -- \
  bash -c 'for ((i = 0; i < $1; i++)); do "$2" dir "$3" >/dev/null; done' run "$runs" "$cli" "$image" 2>/dev/null
end=${EPOCHREALTIME/./}
# Each sample of the program's own runs by its symbol; where perf cannot
# name it (a static program at a fixed address) by the program's symbol
# table.  One sample every 50 us of the program's time (-F 20000).
nm -n --defined-only "$cli" 2>/dev/null >"$work/symbols" || true
perf script -i "$work/perf.data" --comm vorlip-cli -F ip,sym 2>/dev/null >"$work/samples"
python3 - "$work/symbols" "$work/samples" "$runs" "$((end - start))" <<'EOF'
import bisect, re, sys
symbols, samples, runs, wall = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
addresses, names = [], []
for line in open(symbols):
    f = line.split()
    if len(f) == 3 and f[1] in "tTwW":
        addresses.append(int(f[0], 16))
        names.append(f[2])
unwinder = re.compile(r"Unwind|_fde|fde_|search_object|frame_heapsort|frame_downheap|init_object|classify_object|"
                      r"add_fdes|read_encoded_value|uw_|execute_cfa_program|personality|dl_iterate_phdr")
total = hits = 0
for line in open(samples):
    f = line.split(None, 1)
    if not f:
        continue
    total += 1
    symbol = f[1].strip() if len(f) > 1 else "[unknown]"
    if symbol == "[unknown]":
        k = bisect.bisect_right(addresses, int(f[0], 16)) - 1
        symbol = names[k] if k >= 0 else "?"
    hits += bool(unwinder.search(symbol))
print(f"dir under perf: {total * 50 / runs:.0f} us of samples per run ({wall / runs:.0f} us wall), "
      f"unwinder {100 * hits / max(total, 1):.1f} % = {hits * 50 / runs:.1f} us per run")
EOF
