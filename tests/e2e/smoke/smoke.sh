#!/usr/bin/env bash
# Usage: smoke.sh PATH/TO/vimbra
# Starts the program under a private Xvfb, checks that a window titled "Vimbra" appears,
# presses Escape in it and checks that the program ends with status 0 within a few seconds.
set -euo pipefail

exe=$1
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/app.log" ] && sed 's/^/vimbra: /' "$work/app.log" >&2
  exit 1
}

# Xvfb picks a free display number itself and writes it to the given descriptor.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
display=""
for _ in $(seq 1 100); do
  display=$(tr -dc '0-9' <"$work/display")
  [ -n "$display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  sleep 0.05
done
[ -n "$display" ] || fail "Xvfb did not report its display"
export DISPLAY=":$display"
xdpyinfo >/dev/null 2>&1 || fail "Xvfb on $DISPLAY does not answer"

mkdir -m 700 "$work/runtime"
env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime" \
  SDL_AUDIODRIVER=dummy "$exe" >"$work/app.log" 2>&1 &
app_pid=$!

wid=""
for _ in $(seq 1 100); do
  wid=$(xdotool search --name '^Vimbra$' 2>/dev/null | head -n 1 || true)
  [ -n "$wid" ] && break
  kill -0 "$app_pid" 2>/dev/null || fail "vimbra ended before its window appeared"
  sleep 0.1
done
[ -n "$wid" ] || fail "no window titled Vimbra within 10 s"
xwininfo -id "$wid" | grep -q "Map State: IsViewable" || fail "the Vimbra window is not shown"

# No window manager runs here: give the window the focus ourselves, then press the key
# through the X server as a keyboard would.
timeout 5 xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
sleep 0.2
xdotool key Escape

for _ in $(seq 1 50); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$app_pid" 2>/dev/null; then
  fail "vimbra still running 5 s after Escape"
fi
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "vimbra ended with status $status"
echo "PASS: window 'Vimbra' appeared and Escape ended the program with status 0"
