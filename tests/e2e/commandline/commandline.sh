#!/usr/bin/env bash
# Usage: commandline.sh PATH/TO/vimbra PATH/TO/recording
# Starts the program under a private Xvfb with the recording's path as its arguments, split
# at the blanks as an unquoted shell command line splits it; expects the main window to come
# up titled with the recording's file name (it opened), its picture to change (it plays), and
# Escape to end the program with status 0.
set -euo pipefail

exe=$1
recording=$2
name=${recording##*/}
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null || true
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

mkdir -m 700 "$work/runtime"
# shellcheck disable=SC2086 # split on purpose, as an unquoted command line is
env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime" \
  SDL_AUDIODRIVER=dummy "$exe" $recording >"$work/app.log" 2>&1 &
app_pid=$!

title="Vimbra - [$name]"
wid=""
for _ in $(seq 1 100); do
  wid=$(xdotool search --name "^Vimbra" 2>/dev/null | head -n 1 || true)
  [ -n "$wid" ] && [ "$(xdotool getwindowname "$wid")" = "$title" ] && break
  kill -0 "$app_pid" 2>/dev/null || fail "vimbra ended before its window appeared"
  sleep 0.1
done
[ -n "$wid" ] || fail "no Vimbra window within 10 s"
got=$(xdotool getwindowname "$wid")
[ "$got" = "$title" ] || fail "the window is titled '$got', not '$title'"

# Playing: the window's pixels change from one look to the next.
shot() { import -window "$wid" "$work/$1.rgb" 2>/dev/null && md5sum <"$work/$1.rgb"; }
first=$(shot a)
changed=""
for _ in $(seq 1 30); do
  sleep 0.2
  [ "$(shot b)" != "$first" ] && { changed=yes; break; }
done
[ -n "$changed" ] || fail "the picture did not change within 6 s"

timeout 5 xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
sleep 0.2
xdotool key Escape
for _ in $(seq 1 50); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$app_pid" 2>/dev/null && fail "vimbra still running 5 s after Escape"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "vimbra ended with status $status"
echo "PASS: '$title' opened from an unquoted command line, played, and Escape ended it"
