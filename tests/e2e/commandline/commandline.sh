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
# shellcheck source=../lib/xsession.sh
source "$(dirname "$0")/../lib/xsession.sh"

xsession_start
# shellcheck disable=SC2086 # split on purpose, as an unquoted command line is
xsession_run "$exe" $recording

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

xsession_escape "$wid"
[ "$app_status" -eq 0 ] || fail "vimbra ended with status $app_status"
echo "PASS: '$title' opened from an unquoted command line, played, and Escape ended it"
