#!/bin/bash
# Every C function the layer exports has a caller outside the layer's tests: the program, a
# plug-in or a tool (the ELF files of the program folder), or the layer's own classes (their
# object files), through which the program reaches the rest.
#   exports.sh LIBRARY TEST_HEADER CLASS_OBJECT...
# The functions TEST_HEADER declares are test support and are left to its own check.
set -u
lib=$1 header=$2
shift 2
# Kept for the dialogs of the next features, which set and read their fields' texts.
waiting="SetDlgItemTextA GetDlgItemTextA TextOutA"
# Starting the layer and its resource tables: one interface, kept whole for programs on it.
startup="VpInitialize VpRegisterResources VpRegisterRawResources VpFindDialogTemplate
         VpFindMenuTemplate VpGetVersionInfo"

exports=$(nm -D --defined-only "$lib" | awk '$2 == "T" && $3 !~ /^_Z/ { print $3 }' | sort -u)
[ -n "$exports" ] || { echo "no exported C functions in $lib"; exit 1; }

users=()
for f in "$(dirname "$lib")"/*; do
    [ "$f" -ef "$lib" ] && continue
    [ -f "$f" ] && head -c 4 "$f" | grep -q ELF && users+=("$f")
done
[ ${#users[@]} -gt 0 ] || { echo "no program, plug-in or tool beside $lib"; exit 1; }
used=$( { for f in "${users[@]}"; do nm -D --undefined-only "$f"; done
          for o in "$@"; do case $o in */afx*.o) nm --undefined-only "$o" ;; esac; done; } |
        awk '{ print $NF }' | sed 's/@.*//' | sort -u)
support=$(grep -oE '^VP_API[^(]*\b[A-Za-z_][A-Za-z0-9_]*\(' "$header" 2>/dev/null |
          sed -E 's/.*\b([A-Za-z_][A-Za-z0-9_]*)\($/\1/' | sort -u)

bad=0
for f in $exports; do
    grep -qx "$f" <<<"$used" && continue
    grep -qx "$f" <<<"$support" && continue
    [[ " $waiting " == *" $f "* ]] && continue
    grep -qw "$f" <<<"$startup" && continue
    echo "exported but called by no program, plug-in, tool or class: $f"
    bad=1
done
for f in $waiting; do
    grep -qx "$f" <<<"$exports" || { echo "named exception no longer exported: $f"; bad=1; }
done
[ $bad = 0 ] && echo "$(wc -w <<<"$exports") exported C functions, each with a user"
exit $bad
