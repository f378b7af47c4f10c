#!/bin/bash
# What the built layer exports (its C functions, by nm -D).
#   exports.sh users LIBRARY CLASS_OBJECT...
#     Every exported C function has a caller outside the layer's tests: the program, a plug-in
#     or a tool (the ELF files of the program folder), or the layer's own classes (their object
#     files), through which the program reaches the rest.
#   exports.sh vp LIBRARY
#     The layer's own Vp functions are its start-up and resource calls and the test library's
#     one door; the test support lives in the test library, which only tests link.
set -u
mode=$1 lib=$2
shift 2
# Kept for the dialogs of the next features, which set and read their fields' texts.
waiting="TextOutA"
# For the dialogs being built (pasting into a field; the hash's properties).
waiting+=" GetClipboardData IsClipboardFormatAvailable BCryptGetProperty"
# For the dialogs being built (a dialog speaks to its controls through it).
waiting+=" SendDlgItemMessageA"
# Starting the layer and its resource tables: one interface, kept whole for programs on it.
startup="VpInitialize VpRegisterResources VpRegisterRawResources VpFindDialogTemplate
         VpFindMenuTemplate VpGetVersionInfo"
# The test library registers through it; the program never does.
door="VpRegisterTestHooks"

exports=$(nm -D --defined-only "$lib" | awk '$2 == "T" && $3 !~ /^_Z/ { print $3 }' | sort -u)
[ -n "$exports" ] || { echo "no exported C functions in $lib"; exit 1; }

bad=0
case $mode in
users)
    users=()
    for f in "$(dirname "$lib")"/*; do
        [ "$f" -ef "$lib" ] && continue
        [ -f "$f" ] && head -c 4 "$f" | grep -q ELF && users+=("$f")
    done
    [ ${#users[@]} -gt 0 ] || { echo "no program, plug-in or tool beside $lib"; exit 1; }
    used=$( { for f in "${users[@]}"; do nm -D --undefined-only "$f"; done
              for o in "$@"; do case $o in */afx*.o) nm --undefined-only "$o" ;; esac; done; } |
            awk '{ print $NF }' | sed 's/@.*//' | sort -u)
    for f in $exports; do
        grep -qx "$f" <<<"$used" && continue
        grep -qw "$f" <<<"$waiting $startup $door" && continue
        echo "exported but called by no program, plug-in, tool or class: $f"
        bad=1
    done
    for f in $waiting; do
        grep -qx "$f" <<<"$exports" || { echo "named exception no longer exported: $f"; bad=1; }
    done
    if grep -qx "$door" <<<"$used"; then
        echo "a program, plug-in, tool or class registers test hooks ($door)"
        bad=1
    fi
    [ $bad = 0 ] && echo "$(wc -w <<<"$exports") exported C functions, each with a user"
    ;;
vp)
    vp=$(grep '^Vp' <<<"$exports")
    want=$(tr ' ' '\n' <<<"$startup $door" | grep . | sort)
    for f in $(comm -23 <(echo "$vp") <(echo "$want")); do
        echo "the layer exports a Vp function beyond start-up, resources and the door: $f"
        bad=1
    done
    for f in $(comm -13 <(echo "$vp") <(echo "$want")); do
        echo "the layer no longer exports $f"
        bad=1
    done
    [ $bad = 0 ] && echo "Vp functions: $(echo $vp)"
    ;;
*)
    echo "usage: exports.sh users|vp LIBRARY [CLASS_OBJECT...]"
    exit 2
    ;;
esac
exit $bad
