#!/usr/bin/env bash
# Usage: cupsd.sh pings.sh PROGRAM_FOLDER PINGER RECORDING
# The real program under a private Xvfb, playing a recording, while a client sends the window
# manager's ping to its main window every 0.2 s (real window managers ping on clicks). Print
# frame is clicked again and again: each time the print dialog must come up on the screen
# (mapped), and Escape closes it.
set -euo pipefail

bin=$1 pinger=$2 recording=$3
# shellcheck source=../lib/xsession.sh
source "$(dirname "$0")/../lib/xsession.sh"

prog="$work/program"
cp -a "$bin" "$prog"
# The window at a known place: 800 x 600 at 50, 50.
printf '\x32\0\0\0\x32\0\0\0\x52\x03\0\0\x8a\x02\0\0\0\xc8\0\0\0\x01\0\0' >"$prog/Settings.dat"

xsession_start
xsession_run "$prog/vimbra" "$recording"
wid=""
for _ in $(seq 1 100); do
  wid=$(xdotool search --onlyvisible --name "^Vimbra - " 2>/dev/null | head -n 1 || true)
  [ -n "$wid" ] && break
  kill -0 "$app_pid" 2>/dev/null || fail "vimbra ended before its window appeared"
  sleep 0.1
done
[ -n "$wid" ] || fail "no playing Vimbra window within 10 s"
eval "$(xdotool getwindowgeometry --shell "$wid")"
[ "$WIDTH" -eq 800 ] || fail "the window is ${WIDTH}x$HEIGHT, not 800x600"

"$pinger" "$wid" 200 &
pinger_pid=$!
trap 'kill "$pinger_pid" 2>/dev/null || true; xsession_cleanup' EXIT

# The print button of the bar: the ninth, 224 pixels in, 41 above the window's bottom.
print_x=$((X + 224)) print_y=$((Y + HEIGHT - 41))
runs=8
for run in $(seq 1 "$runs"); do
  xdotool mousemove "$print_x" "$print_y" click 1
  dialog=""
  for _ in $(seq 1 100); do
    dialog=$(xdotool search --onlyvisible --name "^(Print|Печать)$" 2>/dev/null | head -n 1 || true)
    [ -n "$dialog" ] && break
    sleep 0.1
  done
  [ -n "$dialog" ] ||
    fail "run $run: no print dialog on the screen within 10 s: $(xwininfo -root -tree | grep -i vimbra)"
  sleep 0.3
  timeout 5 xdotool windowfocus --sync "$dialog" 2>/dev/null || true
  xdotool key Escape
  for _ in $(seq 1 50); do
    xdotool search --onlyvisible --name "^(Print|Печать)$" >/dev/null 2>&1 || break
    sleep 0.1
  done
  xdotool search --onlyvisible --name "^(Print|Печать)$" >/dev/null 2>&1 &&
    fail "run $run: Escape did not close the print dialog"
done
kill "$pinger_pid"
xsession_escape "$wid"
echo "PASS: the print dialog came up $runs times out of $runs under pings every 0.2 s"
