#!/usr/bin/env bash
# Usage: settings.sh PROGRAM_FOLDER
# A private copy of the program folder (its own Settings.dat) under a private Xvfb. The bar
# between picture and playlist is dragged 100 pixels to the left with the real pointer (the
# halftone figure follows it), the window closed and started again: the playlist keeps its new
# width. Then View > Playlist hides it; after another restart it is still hidden and the window
# stands where it stood.
set -euo pipefail

bin=$1
# shellcheck source=../lib/xsession.sh
source "$(dirname "$0")/../lib/xsession.sh"

prog="$work/program"
cp -a "$bin" "$prog"
rm -f "$prog/Settings.dat"

# Grey levels of one screen row, from x0, n pixels.
row() {
  import -window root "$work/shot.png" 2>/dev/null
  convert "$work/shot.png" -crop "${3}x1+$1+$2" -colorspace gray txt:- |
    sed -n 's/.*gray(\([0-9]*\)).*/\1/p'
}

wait_until() { # seconds, then a command that must succeed
  local tries=$(($1 * 10))
  shift
  for _ in $(seq 1 "$tries"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

wid=""
# Starts the program and waits until its window is up and laid out: its place and size
# settled, and the playlist's white (when it is shown) drawn right of the picture.
start() {
  xsession_run "$prog/vimbra"
  wid=""
  for _ in $(seq 1 100); do
    # The main window, not a window of Qt's own that carries the same name.
    wid=$(xdotool search --onlyvisible --name "^Vimbra" 2>/dev/null | head -n 1 || true)
    [ -n "$wid" ] && [ "$(xdotool getwindowgeometry --shell "$wid" | sed -n 's/^WIDTH=//p')" -gt 100 ] &&
      break
    wid=""
    kill -0 "$app_pid" 2>/dev/null || fail "vimbra ended before its window appeared"
    sleep 0.1
  done
  [ -n "$wid" ] || fail "no Vimbra window within 10 s"
  local geometry="" last=""
  for _ in $(seq 1 50); do
    sleep 0.2
    geometry=$(xdotool getwindowgeometry --shell "$wid")
    [ "$geometry" = "$last" ] && break
    last=$geometry
  done
  eval "$geometry"
  win_x=$X win_y=$Y win_w=$WIDTH win_h=$HEIGHT
  mid_y=$((win_y + win_h / 2))
  if [ "${1:-shown}" = shown ]; then
    pane_white() { [ "$(row $((win_x + win_w - 40)) "$mid_y" 1)" -ge 250 ]; }
    wait_until 10 pane_white || fail "the playlist was not drawn: $(row $((win_x + win_w - 40)) "$mid_y" 1) at $win_x,$win_y ${win_w}x$win_h"
  fi
}

stop() {
  xsession_escape "$wid"
  [ "$app_status" -eq 0 ] || fail "vimbra ended with an error"
  [ "$(stat -c %s "$prog/Settings.dat")" -eq 24 ] || fail "Settings.dat is not 24 bytes"
}

# The stored playlist width (int32 at offset 17) and whether it is shown (offset 21).
stored_width() { od -An -t d4 -j 17 -N 4 "$prog/Settings.dat" | tr -d ' '; }
stored_shown() { od -An -t u1 -j 21 -N 1 "$prog/Settings.dat" | tr -d ' '; }


xsession_start
start
stop
w0=$(stored_width)
[ "$w0" -gt 100 ] || fail "a first run stored a playlist width of $w0"

start
bar_x=$((win_x + win_w - w0 - 9))
xdotool mousemove $((bar_x + 1)) "$mid_y"
sleep 0.2
xdotool mousedown 1
sleep 0.3
for dx in 20 40 60 80 100; do
  xdotool mousemove $((bar_x + 1 - dx)) "$mid_y"
  sleep 0.1
done
# The halftone figure at the bar's new place while the button is held: inverted pixels in
# every other row of its column.
figure=255
for _ in $(seq 1 30); do
  figure=$(for dy in 0 1 2 3; do row $((bar_x - 100)) $((mid_y + dy)) 2; done | sort -n | head -n 1)
  [ "$figure" -lt 64 ] && break
  sleep 0.1
done
xdotool mouseup 1
[ "$figure" -lt 64 ] || fail "no drag figure under the pointer during the drag"
moved() { [ "$(row $((bar_x - 100)) "$mid_y" 2 | sort -n | head -n 1)" -ge 64 ]; }
wait_until 5 moved || fail "the figure stayed after the button was released"
stop
w1=$(stored_width)
[ "$w1" -eq $((w0 + 100)) ] || fail "after a drag of 100 pixels the width is $w1, not $((w0 + 100))"

start
geometry="$win_x,$win_y ${win_w}x$win_h"
# View > Playlist, with the mouse: "Вид" is the bar's second popup, the playlist its first item.
item_x=$((win_x + 90)) item_y=$((win_y + 32))
before=$(row $((item_x - 20)) "$item_y" 60 | tr '\n' ' ')
xdotool mousemove $((win_x + 68)) $((win_y + 9)) click 1
popup_open() { [ "$(row $((item_x - 20)) "$item_y" 60 | tr '\n' ' ')" != "$before" ]; }
wait_until 5 popup_open || fail "the View menu did not open"
xdotool mousemove "$item_x" "$item_y" click 1
# The picture now takes the whole band: where the list's white was is the face colour.
pane_hidden() { [ "$(row $((win_x + win_w - 40)) "$mid_y" 1)" -lt 250 ]; }
wait_until 5 pane_hidden || fail "the playlist is still shown"
stop
[ "$(stored_shown)" -eq 0 ] || fail "the hidden playlist was stored as shown"
[ "$(stored_width)" -eq "$w1" ] || fail "hiding the playlist changed its stored width"

start hidden
[ "$win_x,$win_y ${win_w}x$win_h" = "$geometry" ] ||
  fail "the window came back at $win_x,$win_y ${win_w}x$win_h, not $geometry"
[ "$(row $((win_x + win_w - 40)) "$mid_y" 1)" -lt 250 ] || fail "the playlist came back shown"
stop
echo "PASS: a dragged width of $w1 and the hidden playlist survived restarts at $geometry"
