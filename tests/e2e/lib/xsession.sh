# Sourced by the end-to-end scripts: a private Xvfb and the program started under it, with
# cleanup on exit and a failure that shows the program's output.
#   xsession_start          starts Xvfb on a free display and exports DISPLAY
#   xsession_run EXE ARGS   starts the program there in the background; its pid is $app_pid
#   xsession_escape WINDOW  presses Escape in the window as a keyboard would and waits for
#                           $app_pid to end; its exit status is in $app_status
#   fail MESSAGE            prints the message and the program's output, exits 1
work=$(mktemp -d)
xvfb_pid=""
app_pid=""

xsession_cleanup() {
  [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap xsession_cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/app.log" ] && sed 's/^/vimbra: /' "$work/app.log" >&2
  exit 1
}

xsession_start() {
  # Xvfb picks a free display number itself and writes it to the given descriptor.
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  local display=""
  for _ in $(seq 1 100); do
    display=$(tr -dc '0-9' <"$work/display")
    [ -n "$display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    sleep 0.05
  done
  [ -n "$display" ] || fail "Xvfb did not report its display"
  export DISPLAY=":$display"
  xdpyinfo >/dev/null 2>&1 || fail "Xvfb on $DISPLAY does not answer: $(cat "$work/xvfb.log")"
}

xsession_run() {
  mkdir -p -m 700 "$work/runtime"
  env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work/runtime" \
    SDL_AUDIODRIVER=dummy "$@" >"$work/app.log" 2>&1 &
  app_pid=$!
}

xsession_escape() {
  # No window manager runs here: the window is given the focus first.
  timeout 5 xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
  sleep 0.2
  xdotool key Escape
  for _ in $(seq 1 50); do
    kill -0 "$app_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$app_pid" 2>/dev/null && fail "vimbra still running 5 s after Escape"
  app_status=0
  wait "$app_pid" 2>/dev/null || app_status=$?
  app_pid=""
}
