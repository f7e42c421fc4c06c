#!/usr/bin/env bash
# Times commands side by side with hyperfine (no shell, output to
# /dev/null): ROUNDS rounds of RUNS / ROUNDS runs of each command, the
# commands' order turned round every round.  Prints LABEL, the median of
# each command over all its runs in microseconds, each later median as a
# ratio to the first, then the same ratios of the processor time (user and
# system, means), which a machine busy with other work disturbs less.
#
#   bench/side_by_side.sh WORK_FOLDER RUNS ROUNDS LABEL COMMAND...
#
# PREPARE, when set, is run before every timed run (not timed).
set -euo pipefail
work=$1 runs=$2 rounds=$3 label=$4
shift 4
per=$(( (runs + rounds - 1) / rounds ))
commands=("$@")
for ((r = 0; r < rounds; r++)); do
  ordered=()
  if ((r % 2 == 0)); then
    ordered=("${commands[@]}")
  else
    for ((k = ${#commands[@]} - 1; k >= 0; k--)); do ordered+=("${commands[k]}"); done
  fi
  # Its warnings of outliers are the busy machine's, and the medians stand.
  prepare=()
  [ -n "${PREPARE:-}" ] && prepare=(--prepare "$PREPARE")
  hyperfine -N --style none --warmup 2 --runs "$per" "${prepare[@]}" --export-json "$work/round-$r.json" "${ordered[@]}" \
    >/dev/null 2>"$work/hyperfine.err" || { cat "$work/hyperfine.err" >&2; exit 1; }
done
python3 - "$label" "$work" "$rounds" "${commands[@]}" <<'EOF'
import json, statistics, sys
label, work, rounds, commands = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4:]
times = {c: [] for c in commands}
cpu = {c: [] for c in commands}
for r in range(rounds):
    with open(f"{work}/round-{r}.json") as f:
        for result in json.load(f)["results"]:
            times[result["command"]].extend(result["times"])
            cpu[result["command"]].append(result["user"] + result["system"])
medians = [statistics.median(times[c]) * 1e6 for c in commands]
cpus = [statistics.mean(cpu[c]) * 1e6 for c in commands]
line = f"{label:<16}" + "".join(f" {m:9.0f}" for m in medians)
line += "".join(f" {m / medians[0]:7.2f}" for m in medians[1:])
line += "   cpu" + "".join(f" {m / cpus[0]:5.2f}" for m in cpus[1:])
print(line)
EOF
