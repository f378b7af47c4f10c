#!/usr/bin/env bash
# Usage: loading.sh CASE PROGRAM_FOLDER PLANTED_SO RECORDING BUILD_DIR
# See CMakeLists.txt beside this script for the cases.
set -euo pipefail

case=$1
bin=$2
planted=$3
recording=$4
build=$5
# shellcheck source=../lib/xsession.sh
source "$(dirname "$0")/../lib/xsession.sh"

elves() { for f in "$1"/*; do [ -f "$f" ] && head -c 4 "$f" | grep -q ELF && echo "$f"; done; }

# Starts the program with the given arguments from the working directory $PWD and waits for
# its window to be titled TITLE; then ends it with Escape.
expect_title() {
  local title=$1
  shift
  xsession_run "$@"
  local wid="" got=""
  for _ in $(seq 1 150); do
    wid=$(xdotool search --name "^Vimbra" 2>/dev/null | head -n 1 || true)
    if [ -n "$wid" ]; then
      got=$(xdotool getwindowname "$wid" 2>/dev/null || true)
      [ "$got" = "$title" ] && break
    fi
    kill -0 "$app_pid" 2>/dev/null || fail "vimbra ended before its window was titled '$title'"
    sleep 0.1
  done
  [ "$got" = "$title" ] || fail "the window is titled '$got', not '$title'"
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=""
}

case $case in
RunpathIsOriginAlone)
  # The build tree's folder and an installed one: every binary's RUNPATH is exactly $ORIGIN.
  prefix="$work/prefix"
  cmake --install "$build" --prefix "$prefix" >/dev/null
  for folder in "$bin" "$prefix/lib/vimbra"; do
    n=0
    for f in $(elves "$folder"); do
      runpath=$(readelf -d "$f" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]/\2/p')
      [ "$runpath" = '$ORIGIN' ] || fail "$f has RUNPATH '$runpath', not '\$ORIGIN'"
      n=$((n + 1))
    done
    [ "$n" -ge 4 ] || fail "only $n binaries in $folder"
  done
  echo "PASS: every binary of both program folders carries RUNPATH \$ORIGIN alone"
  ;;
PlantedLibrariesAreNeverLoaded)
  # A folder holding a copy of a library the program needs and a plug-in under the name of one
  # missing from the program folder: started from there, the program takes neither.
  copy="$work/program"
  cp -a "$bin" "$copy"
  rm -f "$copy/zelkor.so"
  trap_dir="$work/downloads"
  mkdir -p "$trap_dir"
  libstdcxx=$(ldd "$copy/vimbra" | awk '/libstdc\+\+/ {print $3}')
  [ -n "$libstdcxx" ] || fail "vimbra does not name libstdc++"
  cp "$libstdcxx" "$trap_dir/"
  cp "$planted" "$trap_dir/zelkor.so"
  cd "$trap_dir"
  loader=$(readelf -l "$copy/vimbra" | sed -n 's/.*interpreter: \(.*\)\]/\1/p')
  [ -x "$loader" ] || fail "no program interpreter for vimbra"
  # A library the loader takes from the working directory shows as a relative name (an empty
  # RUNPATH entry) or as a path into it; everything else resolves to an absolute system path.
  for f in $(elves "$copy"); do
    bad=$("$loader" --list "$f" 2>/dev/null | awk -v trap="$trap_dir" '
      /=>/ { if ($3 !~ /^\// || index($3, trap) == 1) print; next }
      $1 !~ /^\// && $1 !~ /^linux-vdso/ { print }')
    [ -z "$bad" ] || fail "$f takes libraries from the working directory: $bad"
  done
  xsession_start
  expect_title "Vimbra" "$copy/vimbra"
  [ -e "$trap_dir/planted-library-loaded" ] && fail "the planted zelkor.so was loaded"
  echo "PASS: nothing planted in the working directory was loaded"
  ;;
LongPathsWork)
  # A program folder and a recording path each far longer than 520 bytes: the program makes its
  # own folder current, takes its plug-ins from there only (a planted one in the start folder
  # stays unloaded), and opens the recording named on the command line.
  deep="$work"
  while [ ${#deep} -le 700 ]; do deep="$deep/$(printf 'p%.0s' $(seq 1 60))"; done
  mkdir -p "$deep"
  cp -a "$bin" "$deep/bin"
  rm -f "$deep/bin/zelkor.so"
  long_recording="$deep/$(printf 'r%.0s' $(seq 1 40)).mpg"
  cp "$recording" "$long_recording"
  start="$work/start"
  mkdir -p "$start"
  cp "$planted" "$start/zelkor.so"
  cd "$start"
  xsession_start
  expect_title "Vimbra - [${long_recording##*/}]" "$deep/bin/vimbra" "$long_recording"
  [ -e "$start/planted-library-loaded" ] && fail "the planted zelkor.so was loaded"
  echo "PASS: a ${#deep}-byte program folder and a ${#long_recording}-byte recording path work"
  ;;
RelativeCommandLinePath)
  # As typed in a terminal in the recording's folder: "vimbra clip.mpg".
  folder="$work/footage with blanks"
  mkdir -p "$folder/sub"
  cp "$recording" "$folder/sub/clip.mpg"
  cd "$folder"
  xsession_start
  expect_title "Vimbra - [clip.mpg]" "$bin/vimbra" sub/clip.mpg
  echo "PASS: a relative command-line path opened from the start folder"
  ;;
*)
  fail "unknown case $case"
  ;;
esac
