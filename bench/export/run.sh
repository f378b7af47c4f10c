#!/bin/bash
# Exporting a span the way the program does it, against copying the same bytes: `zlk cut`
# (the code behind the libraries' DLL_ExportClip) of the whole of 10 minutes of 1080p zlk,
# then SHA-256 of the source and of the export, against `cp` of the source and sha256sum of
# both. Each run hashes the source afresh (its hash not yet known); the two sides alternate,
# from a warm cache, 5 runs each by default; medians and spread, and their ratio.
#
#   bench/export/run.sh [BUILD] [RUNS]     (VIMBRA_BENCH_WORK: files, default /tmp/vimbra-bench-export)
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${2:-5}
work=${VIMBRA_BENCH_WORK:-/tmp/vimbra-bench-export}
mkdir -p "$work"
src=$work/src.zlk
if [ ! -s "$src" ]; then
    echo "making 10 minutes of 1080p zlk (a few minutes, once)" >&2
    "$build/bin/vimbra-samples" --file "$src" --size 1920x1080 --seconds 600 --preset ultrafast >&2
fi
bytes=$(stat -c %s "$src")
cat "$src" > /dev/null # warm the cache for both sides alike

now() { date +%s.%N; }
ours=() peer=()
for ((i = 0; i < runs; i++)); do
    rm -f "$work/out.zlk" "$work/copy.zlk"
    t0=$(now)
    "$build/bin/zlk" cut "$src" 0 00:10:00.000 "$work/out.zlk" > /dev/null
    sha256sum "$src" "$work/out.zlk" > /dev/null
    t1=$(now)
    cp "$src" "$work/copy.zlk"
    sync -f "$work/copy.zlk" # the export is flushed to the disk before it is done
    sha256sum "$src" "$work/copy.zlk" > /dev/null
    t2=$(now)
    ours+=("$(echo "$t1 - $t0" | bc -l)")
    peer+=("$(echo "$t2 - $t1" | bc -l)")
    rm -f "$work/out.zlk" "$work/copy.zlk"
done
python3 - "$bytes" "${ours[*]}" "${peer[*]}" <<'PY'
import statistics, sys
size = int(sys.argv[1])
ours = [float(x) for x in sys.argv[2].split()]
peer = [float(x) for x in sys.argv[3].split()]
mo, mp = statistics.median(ours), statistics.median(peer)
print(f"source: {size / 1e6:.0f} MB, {len(ours)} runs each")
print(f"export (zlk cut + sha256 of both): median {mo:.2f} s, spread {min(ours):.2f}..{max(ours):.2f} s")
print(f"peer   (cp + sync + sha256sum of both): median {mp:.2f} s, spread {min(peer):.2f}..{max(peer):.2f} s")
print(f"ratio export / peer: {mo / mp:.2f} (aim: at most 1.5)")
PY
