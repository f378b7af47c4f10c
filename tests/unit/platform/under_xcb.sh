#!/usr/bin/env bash
# Runs a test program on the xcb platform under a private Xvfb, for what differs where a real
# pointer exists (a confined pointer is put back and the window system reports that move).
#   under_xcb.sh TEST-PROGRAM ARGS...
set -euo pipefail
source "$(dirname "$0")/../../e2e/lib/xsession.sh"
xsession_start
mkdir -p -m 700 "$work/runtime"
env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime" "$@"
