#!/usr/bin/env bash
# Usage: reconfigure.sh SOURCE_DIR GENERATOR MAKE_PROGRAM TARGET...
# A second configure leaves the built fakes alone: configures a private build tree, builds the
# targets, configures it again as a rerun of cmake does, and fails when building them again
# relinks any.
set -euo pipefail
src=$1 generator=$2 make=$3
shift 3
work=$(mktemp -d /tmp/vimbra-reconfigure-XXXXXX)
trap 'rm -rf "$work"' EXIT
tree="$work/build"

configure() {
  cmake -S "$src" -B "$tree" -G "$generator" -DCMAKE_MAKE_PROGRAM="$make" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIMBRA_TESTS=ON >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log"; echo "FAIL: configuring $tree failed"; exit 1; }
}
configure
"$make" -C "$tree" "$@" >"$work/build.log" 2>&1 || { cat "$work/build.log"; echo "FAIL: building $* failed"; exit 1; }
configure
# A real build, not a dry run: the check of the globbed folders runs at every build, and a
# dry run cannot tell that it finds nothing new.
again=$("$make" -C "$tree" "$@" 2>&1) || { echo "$again"; echo "FAIL: building $* again failed"; exit 1; }
if grep -q "Linking" <<<"$again"; then
  echo "$again"
  echo "FAIL: after a second configure the build relinked some of $*"
  exit 1
fi
echo "PASS: a second configure leaves $* as they are"
