#!/usr/bin/env bash
# The program started the way a file manager's "Open with" starts it: with an
# image's path, here relative to the folder it is started in.  Once the window
# is up, its list shows the image's files without a dialog being opened.
# `--version` answers even without a display.
#
#   start_with_image.sh PROGRAM DEMO_IMAGE_TOOL
set -euo pipefail

if [ "${3:-}" != "--on-own-display" ]; then
  version=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$1" --version | sed -n 1p)
  [ "$version" = "vorlip 3" ] || { echo "start_with_image: --version printed '$version'" >&2; exit 1; }
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$1" "$2" --on-own-display
fi
program=$(realpath "$1")
demo_tool=$2

test_name=start_with_image
source "$(dirname "$0")/x11_drive.sh"

mkdir -p "$work/disk"
"$demo_tool" "$work/disk/demo.dsk"

start_window_manager
(cd "$work" && QT_QPA_PLATFORM=xcb exec "$program" disk/demo.dsk) >"$work/program.log" 2>&1 &
app=$!
find_main_window
wait_for 10 list_has_entries || fail "the image's files were not listed"
gone '^(Open|Vorlip|Text Editor)$' || fail "a dialog or message box opened"
