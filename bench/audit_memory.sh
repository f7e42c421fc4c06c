#!/usr/bin/env bash
# The peak memory of `vorlip-cli audit -r` over COUNT images of 22,664
# entries each (files of one sector, empty files and records that are not
# files in turn, each image other than the rest by one byte), plain, with
# --files, with --json and with both; and of `extract -r` over the same.
#
#   bench/audit_memory.sh BUILD_FOLDER [COUNT]   (COUNT default 200)
set -euo pipefail
build=${1:?usage: bench/audit_memory.sh BUILD_FOLDER [COUNT]}
count=${2:-200}
writer=$build/tests/cli/vorlip_cli_sample_image
cli=$build/src/cli/vorlip-cli
[ -x "$writer" ] && [ -x "$cli" ] || { echo "build $writer and $cli first" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "audit_memory: needs /usr/bin/time" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vorlip-audit.XXXXXX")
trap 'rm -rf "$work"' EXIT
kinds=(data empty failing)
for kind in "${kinds[@]}"; do "$writer" --audit-entries "$kind" "$work/$kind.dsk"; done
mkdir "$work/archive"
for ((i = 0; i < count; i++)); do
  kind=${kinds[i % 3]}
  name=$(printf '%s/archive/i%04d.dsk' "$work" "$i")
  cp "$work/$kind.dsk" "$name"
  # The last byte lies in a free directory slot.
  printf "\\x$(printf %02x $((i % 256)))" | dd of="$name" bs=1 seek=$(($(stat -c %s "$name") - 1 - i / 256)) conv=notrunc status=none
done

peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
echo "$count images of 22,664 entries each; peak memory in KB"
for how in "" "--files" "--json" "--json --files"; do
  # shellcheck disable=SC2086
  printf 'audit -r %-15s %8s\n' "$how" "$(peak "$cli" audit -r $how "$work/archive")"
done
printf 'extract -r %-13s %8s\n' "" "$(peak "$cli" extract -r --all-entries -o "$work/out" "$work/archive")"
