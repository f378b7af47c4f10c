#!/usr/bin/env bash
# Usage: reconfigure.sh BUILD_DIR LINK_INPUT...
# A second configure relinks no fake: configures the build tree again, as a rerun of cmake
# does, and fails when that rewrote any of the fakes' link inputs (their version scripts): a
# newer link input makes the build tool relink the fake.
set -euo pipefail
build=$1
shift
stamps() { stat -c '%n %.9Y' "$@"; }
before=$(stamps "$@") || { echo "FAIL: the fakes' link inputs are missing: $*"; exit 1; }
log=$(cmake "$build" 2>&1) || { echo "$log"; echo "FAIL: configuring $build again failed"; exit 1; }
after=$(stamps "$@")
if [ "$before" != "$after" ]; then
  diff <(echo "$before") <(echo "$after") || true
  echo "FAIL: a second configure rewrote link inputs of the fakes, which relinks them"
  exit 1
fi
echo "PASS: a second configure left the $# link inputs of the fakes as they were"
