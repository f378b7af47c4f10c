#!/usr/bin/env bash
# Usage: install.sh CASE BUILD_DIR RECORDING.mpg RECORDING.zlk [PACKAGE_DIR]
# The installed program: laid out under a prefix by `cmake --install`, and as the Debian
# package. See CMakeLists.txt beside this script.
set -euo pipefail

case=$1
build=$2
mpg=$3
zlk=$4
packages=${5:-}
# shellcheck source=../lib/xsession.sh
source "$(dirname "$0")/../lib/xsession.sh"

# The package cpack made; exactly one.
the_package() {
  local debs=("$packages"/vimbra_*.deb)
  [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "not one package in $packages: ${debs[*]}"
  echo "${debs[0]}"
}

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
PackageBuild)
  # cpack makes the package from the build; the other package cases read it.
  rm -rf "$packages"
  (cd "$build" && cpack -G DEB -B "$packages" >"$work/cpack.log" 2>&1) ||
    fail "cpack failed: $(cat "$work/cpack.log")"
  deb=$(the_package)
  echo "PASS: made $deb ($(stat -c %s "$deb") bytes)"
  ;;
PackageContents)
  # Unpacked into a private folder: the layout, the binaries' RUNPATH, the icon at each size,
  # the recorded install folder, and the dependencies read from the shared libraries.
  deb=$(the_package)
  root="$work/root"
  dpkg-deb -x "$deb" "$root"
  folder="$root/usr/lib/vimbra"
  for f in vimbra libvimbra-platform.so Tarnwell.so zelkor.so; do
    [ -f "$folder/$f" ] || fail "the package has no usr/lib/vimbra/$f"
    runpath=$(readelf -d "$folder/$f" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]/\2/p')
    [ "$runpath" = '$ORIGIN' ] || fail "usr/lib/vimbra/$f has RUNPATH '$runpath', not '\$ORIGIN'"
  done
  [ "$(readlink "$root/usr/bin/vimbra")" = ../lib/vimbra/vimbra ] ||
    fail "usr/bin/vimbra is not a link to ../lib/vimbra/vimbra"
  for tool in zlk vimbra-samples; do [ -x "$root/usr/bin/$tool" ] || fail "no usr/bin/$tool"; done
  icons="$root/usr/share/icons/hicolor"
  for n in 16 22 24 32 48 64 128 256; do
    png="$icons/${n}x$n/apps/org.vimbra.Vimbra.png"
    [ -f "$png" ] || fail "no ${n}x$n icon"
    got=$(identify -format '%wx%h %[channels]' "$png")
    [ "$got" = "${n}x$n srgba" ] || fail "the ${n}x$n icon is '$got'"
  done
  xmllint --noout "$icons/scalable/apps/org.vimbra.Vimbra.svg" || fail "the scalable icon is no XML"
  depends=$(dpkg-deb -f "$deb" Depends)
  for lib in libqt6widgets6 libavcodec libavformat libswscale libsdl2 libstdc++6; do
    [[ $depends == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
  done
  [[ $depends == *vimbra* ]] && fail "Depends names the package's own library: $depends"
  version=$(dpkg-deb -f "$deb" Version)
  grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/org.vimbra.Vimbra.metainfo.xml" ||
    fail "the AppStream releases do not name the package's version $version"
  echo "PASS: the package's layout, RUNPATHs, icons and dependencies ($depends)"
  ;;
PackageDesktopFiles)
  # The desktop entry and the AppStream data pass their validators; with the package's data
  # folder searched (as it is once installed), a .zlk file and a recording that lost its
  # extension are both zlk recordings, and the desktop entry is their registered application.
  deb=$(the_package)
  root="$work/root"
  dpkg-deb -x "$deb" "$root"
  share="$root/usr/share"
  desktop-file-validate "$share/applications/org.vimbra.Vimbra.desktop" ||
    fail "desktop-file-validate rejects the desktop entry"
  appstreamcli validate --no-net "$share/metainfo/org.vimbra.Vimbra.metainfo.xml" ||
    fail "appstreamcli rejects the metainfo"
  update-mime-database "$share/mime"
  update-desktop-database "$share/applications"
  on_package() {
    env PATH="$root/usr/bin:$PATH" XDG_DATA_HOME="$work/nothing" XDG_DATA_DIRS="$share:/usr/share" "$@"
  }
  type_of() { on_package gio info -a standard::content-type "$1" | sed -n 's/.*content-type: //p'; }
  cp "$zlk" "$work/camera.zlk"
  cp "$zlk" "$work/camera-recovered"
  head -c 4096 "$zlk" | tail -c 4000 >"$work/not-a-recording"
  for f in camera.zlk camera-recovered; do
    [ "$(type_of "$work/$f")" = video/x-zlk ] || fail "$f is '$(type_of "$work/$f")', not video/x-zlk"
  done
  [ "$(type_of "$work/not-a-recording")" != video/x-zlk ] || fail "data without the magic passed as zlk"
  for type in video/x-zlk video/mpeg; do
    apps=$(on_package gio mime "$type")
    [[ $apps == *org.vimbra.Vimbra.desktop* ]] || fail "the desktop entry is no application for $type: $apps"
  done
  echo "PASS: the desktop entry and metainfo validate; zlk is known by extension and by magic"
  ;;
*)
  fail "unknown case $case"
  ;;
esac
