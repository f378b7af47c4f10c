#!/usr/bin/env bash
# Usage: quiet.sh PATH/TO/vimbra PATH/TO/recording-with-sound
# Plays a recording with sound under a private Xvfb with the sound driver left to the program
# (SDL_AUDIODRIVER unset, as a user starts it), a few seconds, then ends it with Escape:
# nothing may appear on stdout or stderr, whether or not the machine has a sound card.
set -euo pipefail

exe=$1
recording=$2
# shellcheck source=../lib/xsession.sh
source "$(dirname "$0")/../lib/xsession.sh"

xsession_start
xsession_run env -u SDL_AUDIODRIVER -u VIMBRA_TRACE "$exe" "$recording"

wid=""
for _ in $(seq 1 100); do
  wid=$(xdotool search --name "^Vimbra - " 2>/dev/null | head -n 1 || true)
  [ -n "$wid" ] && break
  kill -0 "$app_pid" 2>/dev/null || fail "vimbra ended before its window appeared"
  sleep 0.1
done
[ -n "$wid" ] || fail "no window with the recording's title within 10 s"
sleep 2

xsession_escape "$wid"
[ "$app_status" -eq 0 ] || fail "vimbra ended with status $app_status"
[ ! -s "$work/app.log" ] || fail "the program wrote to its output while playing"
echo "PASS: played with sound left to the program, nothing written to its output"
