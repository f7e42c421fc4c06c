# What the scripts that drive the built program through X share: a scratch
# folder and cleanup, polling, finding windows, reading pixels.  Sourced by
# a script that runs on its own X server and sets `test_name`.

work=$(mktemp -d)
# What the program remembers stays in the scratch folder.
export XDG_CONFIG_HOME="$work/config"
app=""
wm=""
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "$test_name: $*" >&2
  [ -f "$work/program.log" ] && sed "s/^/program: /" "$work/program.log" >&2
  import -window root "$work/failure.png" 2>/dev/null && cp "$work/failure.png" "${TMPDIR:-/tmp}/vorlip-$test_name-failure.png" || true
  exit 1
}

# Polls `check` (a command) every 50 ms for up to `seconds`.
wait_for() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }
shown() { [ -n "$(visible "$1")" ]; }
gone() { [ -z "$(visible "$1")" ]; }
# The menu's popup carries no name of its own: any other visible window of
# the program while no dialog is open.
menu_shown() { xdotool search --onlyvisible --classname vorlip 2>/dev/null | grep -qvx "$W"; }

# Number of dark pixels in a rectangle of the main window.
dark_pixels() {
  import -window "$W" png:- 2>/dev/null |
    convert - -crop "$3x$4+$1+$2" +repage -colorspace gray -threshold 40% \
      -format '%[fx:int(w*h*(1-mean)+0.5)]' info: 2>/dev/null || echo 0
}

# Twips to pixels at the X server's 96 dots per inch.
px() { echo $((($1 * 96 + 720) / 1440)); }

start_window_manager() {
  openbox >/dev/null 2>&1 &
  wm=$!
  wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
  wait_for 10 wm_ready || fail "the window manager did not start"
}

# The client area starts below the menu bar, where Line1 draws its black
# rule; finding it gives the menu bar's height.
menu_height() {
  local row
  row=$(import -window "$W" png:- 2>/dev/null | convert - -crop 1x80+5+0 +repage txt:- 2>/dev/null |
    awk -F'[ ,:]+' '/#000000/ {print $2; exit}')
  [ -n "$row" ] && echo "$row"
}

# Waits for the main window and its first painting; sets W (its id) and top
# (the menu bar's height), and gives it the focus.
find_main_window() {
  local title='^Vorlip - .*Version 3$'
  wait_for 20 shown "$title" || fail "the main window did not appear"
  W=$(visible "$title")
  xdotool windowactivate --sync "$W" >/dev/null 2>&1 || xdotool windowfocus --sync "$W"
  wait_for 10 menu_height >/dev/null || fail "the window was not painted"
  top=$(menu_height)
}

# List1 at (960, 1440): true once its first rows hold text.
list_x=$(px 960)
list_has_entries() { [ "$(dark_pixels $((list_x + 4)) $((top + $(px 1440) + 2)) 60 14)" -gt 20 ]; }
