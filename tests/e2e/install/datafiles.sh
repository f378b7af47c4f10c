#!/usr/bin/env bash
# Usage: datafiles.sh PROBE PLATFORM_LIBRARY
# Where the layer keeps a data file that the program names: the probe (datafile_probe.cpp)
# runs from a program folder laid out as an installed one (its install-folder record names
# it) and from a copy of it (the record names the original), and writes, creates and reads
# files by plain names, by paths into the folder and elsewhere.
set -euo pipefail

probe=$1
library=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

mkdir -p "$work/inst/sub" "$work/elsewhere" "$work/home"
cp "$probe" "$library" "$work/inst/"
echo "$work/inst" >"$work/inst/install-folder"
cp -a "$work/inst" "$work/copy"
ln -s inst "$work/link"

# Each row: the program folder the probe runs from, the working directory, XDG_CONFIG_HOME
# ("-" unset), the name the program gives, and where the file must be. WORK is the test's folder.
rows=(
  "inst inst WORK/cfg Settings.dat WORK/cfg/vimbra/Settings.dat"
  "inst elsewhere WORK/cfg WORK/inst/abs.dat WORK/cfg/vimbra/abs.dat"
  "inst link WORK/cfg linked.dat WORK/cfg/vimbra/linked.dat"
  "inst inst - home.dat WORK/home/.config/vimbra/home.dat"
  "inst inst relative/cfg rel.dat WORK/home/.config/vimbra/rel.dat"
  "inst inst WORK/cfg sub/deeper.dat WORK/inst/sub/deeper.dat"
  "inst elsewhere WORK/cfg away.dat WORK/elsewhere/away.dat"
  "copy copy WORK/cfg copied.dat WORK/copy/copied.dat"
)
n=0
for row in "${rows[@]}"; do
  read -r folder start config name expected <<<"${row//WORK/$work}"
  n=$((n + 1))
  env_args=(env -u XDG_CONFIG_HOME HOME="$work/home")
  [ "$config" != - ] && env_args+=(XDG_CONFIG_HOME="$config")
  for op in write create; do
    rm -f "$expected"
    text="$op-$n"
    (cd "$work/$start" && "${env_args[@]}" "$work/$folder/datafile_probe" "$op" "$name" "$text") ||
      fail "row $n ($row): $op failed"
    [ "$(cat "$expected" 2>/dev/null)" = "$text" ] || fail "row $n ($row): $op did not write $expected"
    got=$(cd "$work/$start" && "${env_args[@]}" "$work/$folder/datafile_probe" read "$name") ||
      fail "row $n ($row): reading it back failed"
    [ "$got" = "$text" ] || fail "row $n ($row): read back '$got', not '$text'"
  done
  # Only in the one place: nothing beside the program when the file belongs to the user.
  base=${name##*/}
  if [[ $expected != "$work/$folder/"* ]]; then
    [ -e "$work/$folder/$base" ] && fail "row $n ($row): $base was written into the program folder too"
  fi
done

# Reading a file that is not there makes no folder for the user.
rm -rf "$work/fresh"
(cd "$work/inst" && env HOME="$work/home" XDG_CONFIG_HOME="$work/fresh" "$work/inst/datafile_probe" read none.dat) &&
  fail "a missing file was read"
[ -e "$work/fresh" ] && fail "reading a missing file made the user's folder"
echo "PASS: $n rows of where the data files of an installed and a copied program folder go"
