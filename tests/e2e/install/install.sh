#!/usr/bin/env bash
# Usage: install.sh CASE BUILD_DIR RECORDING.mpg RECORDING.zlk [PACKAGE_DIR]
# The installed program: laid out under a prefix by `cmake --install`, and as the Debian
# package, unpacked or installed on the machine. See CMakeLists.txt beside this script.
set -euo pipefail

case=$1
build=$2
mpg=$3
zlk=$4
packages=${5:-}
# shellcheck source=../lib/xsession.sh
source "$(dirname "$0")/../lib/xsession.sh"

skip() {
  echo "SKIP: $*"
  exit 77
}

# The package cpack made; exactly one.
the_package() {
  local debs=("$packages"/vimbra_*.deb)
  [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "not one package in $packages: ${debs[*]}"
  echo "${debs[0]}"
}

# The stored playlist visibility of a Settings.dat (offset 21), and setting it.
stored_shown() { od -An -t u1 -j 21 -N 1 "$1" | tr -d ' '; }
store_hidden() { printf '\0' | dd of="$1" bs=1 seek=21 conv=notrunc status=none; }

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
  xsession_escape "$wid"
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
  # bin/. Started through the link it plays; its Settings.dat goes to the user's folder and is
  # read back from there. A copy of the installed folder keeps its settings beside itself.
  prefix="$work/prefix"
  cmake --install "$build" --prefix "$prefix" >/dev/null
  folder="$prefix/lib/vimbra"
  for f in vimbra libvimbra-platform.so Tarnwell.so zelkor.so; do
    [ -f "$folder/$f" ] || fail "no lib/vimbra/$f"
  done
  [ "$(readlink "$prefix/bin/vimbra")" = "../lib/vimbra/vimbra" ] ||
    fail "bin/vimbra is not a link to ../lib/vimbra/vimbra"
  [ "$(cat "$folder/install-folder")" = "$folder" ] ||
    fail "install-folder holds '$(cat "$folder/install-folder")', not '$folder'"
  for tool in zlk vimbra-samples; do
    [ -x "$prefix/bin/$tool" ] || fail "no bin/$tool"
    [[ $(readelf -d "$prefix/bin/$tool") == *PATH* ]] && fail "bin/$tool carries a RUNPATH"
  done
  "$prefix/bin/zlk" verify "$zlk" >/dev/null || fail "the installed zlk tool does not verify a sample"

  config="$work/config"
  xsession_start
  play_and_quit "Vimbra - [${mpg##*/}]" env XDG_CONFIG_HOME="$config" "$prefix/bin/vimbra" "$mpg"
  stored="$config/vimbra/Settings.dat"
  [ -f "$stored" ] || fail "no Settings.dat in \$XDG_CONFIG_HOME/vimbra"
  [ "$(stat -c %s "$stored")" -eq 24 ] || fail "the user's Settings.dat is not 24 bytes"
  [ -e "$folder/Settings.dat" ] && fail "the installed program wrote Settings.dat into its folder"

  # Read back: a playlist hidden in the user's file stays hidden in what the next run writes.
  store_hidden "$stored"
  play_and_quit "Vimbra - [${zlk##*/}]" env XDG_CONFIG_HOME="$config" "$prefix/bin/vimbra" "$zlk"
  [ "$(stored_shown "$stored")" -eq 0 ] || fail "the user's Settings.dat was not read back"

  copy="$work/copy"
  cp -a "$folder" "$copy"
  cp "$stored" "$work/stored-before"
  play_and_quit "Vimbra - [${mpg##*/}]" env XDG_CONFIG_HOME="$config" "$copy/vimbra" "$mpg"
  [ -f "$copy/Settings.dat" ] || fail "a copied program folder kept no Settings.dat beside itself"
  [ "$(stored_shown "$copy/Settings.dat")" -eq 1 ] || fail "a copied folder read the user's settings"
  cmp -s "$stored" "$work/stored-before" || fail "a copied folder changed the user's Settings.dat"
  echo "PASS: installed under a prefix, played through bin/vimbra, settings per user; a copy keeps its own"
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
  [ "$(cat "$folder/install-folder")" = /usr/lib/vimbra ] ||
    fail "the package records '$(cat "$folder/install-folder")' as its folder, not /usr/lib/vimbra"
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
  # Debian's documentation: the copyright, the changelog whose latest entry is this version,
  # and a manual page for each command.
  doc="$root/usr/share/doc/vimbra"
  [ -s "$doc/copyright" ] || fail "no usr/share/doc/vimbra/copyright"
  latest=$(gzip -dc "$doc/changelog.gz" | head -n 1) || fail "no readable usr/share/doc/vimbra/changelog.gz"
  [[ $latest == "vimbra ($version) "* ]] || fail "the changelog's latest entry is '$latest', not version $version"
  for command in "$root"/usr/bin/*; do
    page="$root/usr/share/man/man1/${command##*/}.1.gz"
    [ -f "$page" ] || fail "no manual page for ${command##*/}"
    gzip -dc "$page" | grep -q "^\.TH ${command##*/} 1 " -i || fail "${page##*/} is no section 1 page"
  done
  echo "PASS: the package's layout, RUNPATHs, icons, recorded folder, dependencies ($depends) and documentation"
  ;;
PackageLintian)
  # Debian's package checker finds no error; its warnings and notes are shown.
  command -v lintian >/dev/null || fail "no lintian (scripts/deps test installs it)"
  deb=$(the_package)
  if lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1; then
    cat "$work/lintian.log"
  else
    cat "$work/lintian.log"
    fail "lintian reports errors on ${deb##*/}"
  fi
  echo "PASS: lintian reports no error on ${deb##*/}"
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
PackageInstall)
  # apt-get installs the package on this machine. An ordinary user (nobody, with a home of its
  # own) opens a recording through the desktop entry as a file manager does and it plays; its
  # Settings.dat goes to ~/.config/vimbra and is read back by the next start, through the
  # vimbra on the PATH. apt-get then removes the package and everything it brought.
  [ "$(id -u)" -eq 0 ] || skip "installing the package with apt-get needs root"
  command -v apt-get >/dev/null || skip "no apt-get on this machine"
  deb=$(the_package)
  # One such test on the machine at a time, from whichever build folder.
  lock=/var/lock
  [ -d "$lock" ] || lock=/tmp
  exec 9>"$lock/vimbra-package-test.lock"
  flock -w 600 9 || fail "another package test held $lock/vimbra-package-test.lock for 10 minutes"
  installed() { [ "$(dpkg-query -W -f='${Status}' vimbra 2>/dev/null)" = "install ok installed" ]; }
  installed && skip "a vimbra package is installed on this machine already; the test leaves it alone"
  apt_get() {
    DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=300 "$@" >>"$work/apt.log" 2>&1
  }
  ours=""
  package_cleanup() {
    [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null || true
    if [ -n "$ours" ]; then
      DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=300 purge vimbra >/dev/null 2>&1 ||
        echo "could not remove the vimbra package again" >&2
    fi
    xsession_cleanup
  }
  trap package_cleanup EXIT

  chmod 711 "$work"
  home="$work/home"
  mkdir -p "$home/Videos" "$home/runtime"
  chmod 700 "$home/runtime"
  recording="$home/Videos/${zlk##*/}"
  cp "$zlk" "$recording"
  cp "$zlk" "$home/Videos/recovered"
  chown -R nobody:nogroup "$home"
  # The user's own environment, nothing of root's; DISPLAY once Xvfb runs.
  user_cmd=(setpriv --reuid=nobody --regid=nogroup --clear-groups
    env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$home/runtime"
    LANG=C.UTF-8 QT_QPA_PLATFORM=xcb SDL_AUDIODRIVER=dummy)
  as_user() { "${user_cmd[@]}" DISPLAY="${DISPLAY:-}" "$@"; }
  type_of() { as_user gio info -a standard::content-type "$1" | sed -n 's/.*content-type: //p'; }

  apt_get install "$deb" || fail "apt-get could not install $deb: $(cat "$work/apt.log")"
  ours=yes
  installed || fail "apt-get ran, but dpkg does not list vimbra as installed"
  [ "$(readlink -f /usr/bin/vimbra)" = /usr/lib/vimbra/vimbra ] || fail "/usr/bin/vimbra does not lead to /usr/lib/vimbra/vimbra"
  [ "$(type_of "$home/Videos/recovered")" = video/x-zlk ] ||
    fail "installed, a recording without its extension is '$(type_of "$home/Videos/recovered")'"
  apps=$(as_user gio mime video/x-zlk)
  [[ $apps == *org.vimbra.Vimbra.desktop* ]] || fail "installed, the desktop entry is no application for zlk: $apps"
  [ -f /usr/share/icons/hicolor/48x48/apps/org.vimbra.Vimbra.png ] || fail "no icon in the hicolor theme"

  xsession_start
  desktop=/usr/share/applications/org.vimbra.Vimbra.desktop
  as_user gio launch "$desktop" "$recording" >"$work/app.log" 2>&1 || fail "gio launch $desktop failed"
  wait_title "Vimbra - [${recording##*/}]"
  app_pid=$(xdotool getwindowpid "$wid")
  [ "$(stat -c %U "/proc/$app_pid")" = nobody ] || fail "the program does not run as the user"
  [ "$(readlink "/proc/$app_pid/exe")" = /usr/lib/vimbra/vimbra ] ||
    fail "the desktop entry started $(readlink "/proc/$app_pid/exe")"
  expect_playing
  quit
  stored="$home/.config/vimbra/Settings.dat"
  [ -f "$stored" ] || fail "no Settings.dat in the user's ~/.config/vimbra"
  [ "$(stat -c '%s %U' "$stored")" = "24 nobody" ] || fail "Settings.dat is '$(stat -c '%s bytes of %U' "$stored")'"
  [ -e /usr/lib/vimbra/Settings.dat ] && fail "the installed program wrote into /usr/lib/vimbra"

  store_hidden "$stored"
  play_and_quit "Vimbra - [${recording##*/}]" "${user_cmd[@]}" DISPLAY="$DISPLAY" vimbra "$recording"
  [ "$(stored_shown "$stored")" -eq 0 ] || fail "the user's Settings.dat was not read back"

  apt_get purge vimbra || fail "apt-get could not remove vimbra: $(cat "$work/apt.log")"
  ours=""
  installed && fail "vimbra is still installed after apt-get purge"
  for f in /usr/lib/vimbra /usr/bin/vimbra /usr/bin/zlk "$desktop" /usr/share/mime/packages/org.vimbra.Vimbra.xml; do
    [ -e "$f" ] || [ -L "$f" ] && fail "$f is left after removing the package"
  done
  [ "$(type_of "$home/Videos/recovered")" != video/x-zlk ] || fail "the zlk type is still known after removal"
  echo "PASS: installed with apt-get, opened from the desktop entry by a user, settings per user, removed"
  ;;
*)
  fail "unknown case $case"
  ;;
esac
