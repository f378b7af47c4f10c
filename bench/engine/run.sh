#!/usr/bin/env bash
# Engine-level figures: the playback engine alone (vimbra-bench-play: no program, no window,
# pictures scaled and "drawn" into memory), side by side with ffmpeg, ffplay and mpv on the
# same generated files, each figure with its ratio (ours / peer: below 1 means we are faster
# or use less). Medians of several runs. These are not what a user's program costs: the whole
# program under X is measured by bench/program/run.sh. Needs a build configured with
# -DVIMBRA_BENCH=ON:
#
#   bench/engine/run.sh [BUILD_DIR] [RUNS]
#
# Installs ffplay (ffmpeg), mpv and hyperfine with apt-get when they are missing; they are
# needed only here, never by the build or the tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
runs=${2:-5}
# Playback is measured over this many seconds, in fewer runs (it is the slow part).
play_seconds=${VIMBRA_BENCH_PLAY_SECONDS:-10}
play_runs=$(( runs < 3 ? runs : 3 ))
bin=$build/bin
play=$build/benchbin/vimbra-bench-play
work=${VIMBRA_BENCH_WORK:-/tmp/vimbra-bench}
mkdir -p "$work"

. "$root/bench/need.sh"
bench_need ffplay:ffmpeg mpv:mpv hyperfine:hyperfine Xvfb:xvfb
[ -x "$play" ] || { echo "build $build with -DVIMBRA_BENCH=ON first" >&2; exit 1; }
export SDL_AUDIODRIVER=dummy

# The files: SD MPEG-2 as a DVR writes it, and 1080p H.264 with a 250-picture GOP, the
# same bitstream in .zlk for us and in .mkv for the peers, which cannot read zlk. No B
# pictures, so that `zlk convert` copies the bitstream (it re-encodes H.264 that reorders
# frames, at GOP 50); a file that is not a copy (one key frame every 10 s) is made again.
sd=$work/sd.mpg
hd_zlk=$work/hd250.zlk
hd_mkv=$work/hd250.mkv
[ -f "$sd" ] || "$bin/vimbra-samples" --file "$sd" --seconds 60
keys() { "$bin/zlk" info "$1" 2>/dev/null | sed -n 's/^index: *present, \([0-9]*\) key frames.*/\1/p'; }
if [ ! -f "$hd_zlk" ] || [ "$(keys "$hd_zlk")" != 3 ]; then
  ffmpeg -v error -y -f lavfi -i "testsrc2=size=1920x1080:rate=25" -f lavfi -i "sine=f=1000:r=8000" \
    -t 30 -c:v libx264 -preset veryfast -bf 0 -g 250 -keyint_min 250 -sc_threshold 0 \
    -pix_fmt yuv420p -c:a pcm_mulaw -ar 8000 -ac 1 "$hd_mkv"
  "$bin/zlk" convert "$hd_mkv" "$hd_zlk" >/dev/null
  [ "$(keys "$hd_zlk")" = 3 ] || { echo "$hd_zlk is not a copy of $hd_mkv" >&2; exit 1; }
fi
echo "Engine-level figures: our engine without a window (drawing into memory), against the peers."
echo "For the whole program under X, see bench/program/run.sh."

median() { sort -n | awk '{a[NR]=$1} END {if (NR%2) print a[(NR+1)/2]; else print (a[NR/2]+a[NR/2+1])/2}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }
report() { printf '%-46s ours %10s   %-22s %10s   ratio %s\n' "$1" "$2" "$3" "$4" "$(ratio "$2" "$4")"; }
# CPU seconds (user+system) of a command.
cpu() { /usr/bin/time -f '%U %S' "$@" 2>&1 >/dev/null | tail -1 | awk '{print $1 + $2}'; }
# Peak resident memory of a command, MB.
peak() { /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1 | awk '{printf "%.0f", $1 / 1024}'; }
# Wall seconds of a command.
wall() { local t0 t1; t0=$(date +%s.%N); "$@" >/dev/null 2>&1 || true; t1=$(date +%s.%N); echo "$t1 - $t0" | bc; }
repeat() { local n=$1; shift; for _ in $(seq "$n"); do "$@"; done | median; }
# Ours and the peers taken in turns, run after run, so that load from other work on the
# machine falls on both alike: prints one median per command, in order.
# usage: interleave RUNS MEASURE -- CMD... -- CMD... (each command ends at the next --)
interleave() {
  local n=$1 measure=$2; shift 3
  local cmds=() cur=""
  for a in "$@"; do
    if [ "$a" = "--" ]; then cmds+=("$cur"); cur=""; else cur+="$(printf '%q ' "$a")"; fi
  done
  cmds+=("$cur")
  local tmp; tmp=$(mktemp -d)
  for _ in $(seq "$n"); do
    for i in "${!cmds[@]}"; do eval "$measure ${cmds[$i]}" >> "$tmp/$i"; done
  done
  for i in "${!cmds[@]}"; do median < "$tmp/$i"; done
  rm -rf "$tmp"
}

threads=$(nproc)
echo "== engine-level: decode only (${runs} runs, wall seconds; ffmpeg -threads N -i F -f null -)"
for f in "$sd" "$hd_zlk"; do
  peer=$f; [ "$f" = "$hd_zlk" ] && peer=$hd_mkv
  n=2; [ "$f" = "$hd_zlk" ] && n=$threads
  { read -r ours; read -r theirs; read -r theirs_an; } < <(interleave "$runs" wall -- \
    "$play" decode "$f" --threads "$n" -- \
    ffmpeg -v error -threads "$n" -i "$peer" -f null - -- \
    ffmpeg -v error -threads "$n" -i "$peer" -an -f null -)
  report "decode $(basename "$f") threads $n" "$ours" "ffmpeg" "$theirs"
  report "decode $(basename "$f") threads $n (peer video only)" "$ours" "ffmpeg -an" "$theirs_an"
done

echo "== engine-level: CPU seconds for ${play_seconds} s at 1x, 1080p, adjusted (lookup tables) against plain (5 runs)"
for size in 1920x1080 1280x720; do
  { read -r adjusted; read -r plain; } < <(interleave 5 cpu -- \
    "$play" play "$hd_zlk" "$play_seconds" --size "$size" --adjust 20,30,40,25 -- \
    "$play" play "$hd_zlk" "$play_seconds" --size "$size")
  report "play $(basename "$hd_zlk") at $size adjusted" "$adjusted" "plain" "$plain"
done

echo "== engine-level: CPU seconds for ${play_seconds} s of normal-speed playback, ours drawing into memory (${play_runs} runs)"
for f in "$sd" "$hd_zlk"; do
  peer=$f; [ "$f" = "$hd_zlk" ] && peer=$hd_mkv
  { read -r ours; read -r mpv_null; } < <(interleave "$play_runs" cpu -- \
    "$play" play "$f" "$play_seconds" -- \
    mpv --really-quiet --no-config --vo=null --ao=null --length="$play_seconds" "$peer")
  report "play $(basename "$f")" "$ours" "mpv --vo=null" "$mpv_null"
  # The floor: the same seconds decoded alone on one thread, sound included.
  { read -r ours1; read -r dec1; } < <(interleave "$play_runs" cpu -- \
    "$play" play "$f" "$play_seconds" --size 511x245 -- \
    ffmpeg -v error -threads 1 -i "$peer" -t "$play_seconds" -f null -)
  report "play $(basename "$f") at 511x245" "$ours1" "ffmpeg -threads 1 decode" "$dec1"
  # Peak memory (VmHWM) over the same playback.
  { read -r rss; read -r mpv_rss; } < <(interleave "$play_runs" peak -- \
    "$play" play "$f" "$play_seconds" --size 511x245 -- \
    mpv --really-quiet --no-config --vo=null --ao=null --length="$play_seconds" "$peer")
  report "peak RSS MB play $(basename "$f")" "$rss" "mpv --vo=null" "$mpv_rss"
  if command -v Xvfb >/dev/null; then
    ffplay_x=$(repeat "$play_runs" cpu xvfb-run -a ffplay -v quiet -autoexit -t "$play_seconds" "$peer")
    mpv_x=$(repeat "$play_runs" cpu xvfb-run -a mpv --really-quiet --no-config --vo=x11 --ao=null --length="$play_seconds" "$peer")
    report "play $(basename "$f") (ours with no window)" "$ours" "ffplay -autoexit (Xvfb)" "$ffplay_x"
    report "play $(basename "$f") (ours with no window)" "$ours" "mpv --vo=x11 (Xvfb)" "$mpv_x"
  fi
done

echo "== engine-level: time to the first picture (${runs} runs, ms, a process with the engine alone; mpv without sound)"
for f in "$sd" "$hd_zlk"; do
  peer=$f; [ "$f" = "$hd_zlk" ] && peer=$hd_mkv
  ours=$(hyperfine -N -r "$runs" --export-json "$work/first.json" "$play first $f" >/dev/null &&
         python3 -c "import json;print(json.load(open('$work/first.json'))['results'][0]['median']*1000)")
  theirs=$(hyperfine -N -r "$runs" --export-json "$work/first.json" \
             "mpv --no-config --vo=null --ao=null --aid=no --frames=1 $peer" >/dev/null &&
           python3 -c "import json;print(json.load(open('$work/first.json'))['results'][0]['median']*1000)")
  report "first picture $(basename "$f")" "$ours" "mpv --aid=no --frames=1" "$theirs"
done

targets=$(python3 -c "print(','.join(str(1370 + i * 1433 % 27000) for i in range(20)))")
echo "== engine-level: exact seek, median over 20 targets (ms)"
for f in "$sd" "$hd_zlk"; do
  peer=$f; [ "$f" = "$hd_zlk" ] && peer=$hd_mkv
  ours=$("$play" seek "$f" "$targets" | awk '/median_ms/ {print $2}')
  read -r theirs late < <(python3 "$root/bench/engine/mpv_ipc.py" seek "$peer" "$targets")
  report "exact seek $(basename "$f")" "$ours" "mpv absolute+exact" "$theirs"
  echo "    mpv landed more than a picture after the target in $late of 20 seeks (ours: 0, tested)"
done

echo "== engine-level: one picture back after a seek, 1080p GOP 250 (ms, median of 10)"
back=$(python3 -c "print(','.join(str(2000 + i * 2710) for i in range(10)))")
ours=$("$play" backstep "$hd_zlk" "$back" | awk '/median_ms/ {print $2}')
theirs=$(python3 "$root/bench/engine/mpv_ipc.py" backstep "$hd_mkv" "$back")
report "frame back step hd250" "$ours" "mpv frame-back-step" "$theirs"

echo "== engine-level: 16 times faster to the end of the SD file"
out=$("$play" fast "$sd")
echo "ours: $out; CPU s $(cpu "$play" fast "$sd")"
echo "mpv --speed=16 --vo=null: CPU s $(cpu mpv --really-quiet --no-config --vo=null --ao=null --speed=16 "$sd")"

echo "== engine-level: one-second step back, pressed ten times 500 ms apart, 1080p GOP 250 (ms)"
# The first press finds nothing cached (it comes right after a seek onto a key frame); the
# others find what was prepared in the background while paused.
"$play" backsecond "$hd_zlk" 20000 | tail -1
