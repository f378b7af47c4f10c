#!/usr/bin/env bash
# Usage: smoke.sh PATH/TO/vimbra
# Starts the program under a private Xvfb, checks that a window titled "Vimbra" appears,
# presses Escape in it and checks that the program ends with status 0 within a few seconds.
set -euo pipefail

exe=$1
# shellcheck source=../lib/xsession.sh
source "$(dirname "$0")/../lib/xsession.sh"

xsession_start
xsession_run "$exe"

wid=""
for _ in $(seq 1 100); do
  wid=$(xdotool search --name '^Vimbra$' 2>/dev/null | head -n 1 || true)
  [ -n "$wid" ] && break
  kill -0 "$app_pid" 2>/dev/null || fail "vimbra ended before its window appeared"
  sleep 0.1
done
[ -n "$wid" ] || fail "no window titled Vimbra within 10 s"
xwininfo -id "$wid" | grep -q "Map State: IsViewable" || fail "the Vimbra window is not shown"

xsession_escape "$wid"
[ "$app_status" -eq 0 ] || fail "vimbra ended with status $app_status"
echo "PASS: window 'Vimbra' appeared and Escape ended the program with status 0"
