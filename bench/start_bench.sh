#!/usr/bin/env bash
# The window's start against a bare maximised QMainWindow built beside it:
# exec to the first mapped window, both on one X server with a window
# manager, taking turns.  Prints both medians and the ratio.
#
#   bench/start_bench.sh BUILD_FOLDER [RUNS]
set -euo pipefail
if [ "${3:-}" != "--on-own-display" ]; then
  build=${1:?usage: bench/start_bench.sh BUILD_FOLDER [RUNS]}
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$build" "${2:-20}" --on-own-display
fi
build=$1
runs=$2
for program in "$build/bench/first_map" "$build/bench/bare_window" "$build/src/ui/vorlip"; do
  [ -x "$program" ] || { echo "start_bench: build $program first" >&2; exit 1; }
done

openbox >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done

# One start of each first, so both find the libraries and fonts in the cache.
QT_QPA_PLATFORM=xcb "$build/bench/first_map" 1 "$build/bench/bare_window" "$build/src/ui/vorlip" >/dev/null
QT_QPA_PLATFORM=xcb "$build/bench/first_map" "$runs" "$build/bench/bare_window" "$build/src/ui/vorlip"
