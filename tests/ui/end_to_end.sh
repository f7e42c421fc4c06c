#!/usr/bin/env bash
# End to end: the built program as a separate process on its own X server,
# driven through X input alone.  File -> Open, type the image's path, pick an
# entry, press "Copy File to PC Folder", confirm the save dialog in a
# temporary folder, compare the written bytes; once more with an entry that
# continues in an extension entry and another name typed in the save dialog;
# then File -> Exit.  Every step waits for the window or dialog it needs.
#
#   end_to_end.sh PROGRAM DEMO_IMAGE_TOOL
set -euo pipefail

if [ "${3:-}" != "--on-own-display" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$1" "$2" --on-own-display
fi
program=$1
demo_tool=$2

test_name=end_to_end
source "$(dirname "$0")/x11_drive.sh"

mkdir -p "$work/disk" "$work/out" "$work/expected"
image="$work/disk/demo.dsk"
"$demo_tool" "$image" HELLO.BAS "$work/expected/HELLO.BAS"
"$demo_tool" "$image" STORY.TXT "$work/expected/STORY.TXT"
cp "$image" "$work/image-before"

start_window_manager
QT_QPA_PLATFORM=xcb "$program" >"$work/program.log" 2>&1 &
app=$!
find_main_window

# File -> Open, wait for the menu, then for the dialog.
xdotool key alt+f
wait_for 10 menu_shown || fail "the File menu did not open"
xdotool key o
wait_for 10 shown '^Open$' || fail "the open dialog did not appear"
xdotool type --delay 15 "$image"
xdotool key Return
# A completer popup may take the first Return.
wait_for 2 gone '^Open$' || { xdotool key Return; wait_for 10 gone '^Open$'; } || fail "the open dialog stayed"

# List1 at (960, 1440); wait for its entries, then click the first one.
list_y=$((top + $(px 1440)))
wait_for 10 list_has_entries || fail "no entries listed"
xdotool mousemove --window "$W" $((list_x + 40)) $((list_y + 9)) click 1

# The Copy button at (4680, 3480), 2655 x 375.
button_x=$(($(px 4680) + $(px 2655) / 2))
button_y=$((top + $(px 3480) + $(px 375) / 2))
copy_to() {
  xdotool mousemove --window "$W" "$button_x" "$button_y" click 1
  wait_for 10 shown '^Save As$' || fail "the save dialog did not appear"
  xdotool key ctrl+a
  xdotool type --delay 15 "$1"
  xdotool key Return
  wait_for 2 gone '^Save As$' || { xdotool key Return; wait_for 10 gone '^Save As$'; } || fail "the save dialog stayed"
}

copy_to "$work/out/HELLO.BAS"
wait_for 10 test -f "$work/out/HELLO.BAS" || fail "HELLO.BAS was not written"
cmp "$work/out/HELLO.BAS" "$work/expected/HELLO.BAS" || fail "HELLO.BAS differs"

# The last entry (STORY TXT) by keyboard; a name typed in the save dialog
# does not change the name the file is written under.
xdotool mousemove --window "$W" $((list_x + 40)) $((list_y + 9)) click 1
xdotool key End
copy_to "$work/out/typed-name.bin"
wait_for 10 test -f "$work/out/STORY.TXT" || fail "STORY.TXT was not written"
cmp "$work/out/STORY.TXT" "$work/expected/STORY.TXT" || fail "STORY.TXT differs"
[ ! -e "$work/out/typed-name.bin" ] || fail "the typed name was written"
cmp "$image" "$work/image-before" || fail "the image changed"

# Restored (a double click on the maximised window's title bar), the window
# measures 11640 x 7740 twips with its frame and sits centred on the screen.
frame_geometry() {
  local x y w h l r t b
  read -r x y w h < <(xwininfo -id "$W" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}')
  read -r l r t b < <(xprop -id "$W" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,/ /g')
  echo "$((w + l + r))x$((h + t + b))+$((x - l))+$((y - t))"
}
whole_w=$(px 11640)
whole_h=$(px 7740)
restored_as_laid_down() {
  [ "$(frame_geometry)" = "${whole_w}x${whole_h}+$(((1280 - whole_w) / 2))+$(((1024 - whole_h) / 2))" ]
}
xdotool mousemove 640 6 click --repeat 2 --delay 100 1
wait_for 10 restored_as_laid_down || fail "the restored window is $(frame_geometry)"

# File -> Exit ends the program without a question.
xdotool windowactivate --sync "$W" >/dev/null 2>&1 || xdotool windowfocus --sync "$W"
xdotool key alt+f
wait_for 10 menu_shown || fail "the File menu did not open for Exit"
xdotool key x
wait_for 10 bash -c "! kill -0 $app 2>/dev/null" || fail "Exit did not end the program"
wait "$app" || fail "the program ended with status $?"
app=""
echo "end_to_end: passed"
