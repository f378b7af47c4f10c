#!/usr/bin/env bash
# Usage: install.sh CASE BUILD_DIR RECORDING.mpg RECORDING.zlk
# The installed program, laid out under a prefix by `cmake --install`. See CMakeLists.txt
# beside this script.
set -euo pipefail

case=$1
build=$2
mpg=$3
zlk=$4
# shellcheck source=../lib/xsession.sh
source "$(dirname "$0")/../lib/xsession.sh"

wid=""
# Waits for the program's window to be titled TITLE.
wait_title() {
  local title=$1 got=""
  wid=""
  for _ in $(seq 1 150); do
    wid=$(xdotool search --name "^Vimbra" 2>/dev/null | head -n 1 || true)
    if [ -n "$wid" ]; then
      got=$(xdotool getwindowname "$wid" 2>/dev/null || true)
      [ "$got" = "$title" ] && return 0
    fi
    [ -n "$app_pid" ] && ! kill -0 "$app_pid" 2>/dev/null && fail "vimbra ended before its window was titled '$title'"
    sleep 0.1
  done
  fail "the window is titled '$got', not '$title'"
}

# Playing: the window's pixels change from one look to the next.
expect_playing() {
  local first
  shot() { import -window "$wid" "$work/$1.rgb" 2>/dev/null && md5sum <"$work/$1.rgb"; }
  first=$(shot a)
  for _ in $(seq 1 30); do
    sleep 0.2
    [ "$(shot b)" != "$first" ] && return 0
  done
  fail "the picture did not change within 6 s"
}

# Escape ends the program (the process app_pid, a child of this shell or not).
quit() {
  timeout 5 xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
  sleep 0.2
  xdotool key Escape
  for _ in $(seq 1 50); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$app_pid" 2>/dev/null && fail "vimbra still running 5 s after Escape"
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
}

# Starts the program with the given command and arguments, waits for TITLE, checks that it
# plays and ends it.
play_and_quit() {
  local title=$1
  shift
  xsession_run "$@"
  wait_title "$title"
  expect_playing
  quit
}

case $case in
Prefix)
  # `cmake --install --prefix`: the program folder in lib/vimbra, the link and the tools in
  # bin/. Started through the link, the program finds its folder and plays.
  prefix="$work/prefix"
  cmake --install "$build" --prefix "$prefix" >/dev/null
  folder="$prefix/lib/vimbra"
  for f in vimbra libvimbra-platform.so Tarnwell.so zelkor.so; do
    [ -f "$folder/$f" ] || fail "no lib/vimbra/$f"
  done
  [ "$(readlink "$prefix/bin/vimbra")" = "../lib/vimbra/vimbra" ] ||
    fail "bin/vimbra is not a link to ../lib/vimbra/vimbra"
  for tool in zlk vimbra-samples; do
    [ -x "$prefix/bin/$tool" ] || fail "no bin/$tool"
    [[ $(readelf -d "$prefix/bin/$tool") == *PATH* ]] && fail "bin/$tool carries a RUNPATH"
  done
  "$prefix/bin/zlk" verify "$zlk" >/dev/null || fail "the installed zlk tool does not verify a sample"

  xsession_start
  play_and_quit "Vimbra - [${mpg##*/}]" "$prefix/bin/vimbra" "$mpg"
  echo "PASS: installed under a prefix, the tools in bin/, played through the link bin/vimbra"
  ;;
*)
  fail "unknown case $case"
  ;;
esac
