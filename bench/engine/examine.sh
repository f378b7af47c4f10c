#!/usr/bin/env bash
# The figures of examining a picture, engine-level (vimbra-bench-play: the engine alone,
# pictures drawn into memory), each against its peer in the same run, medians of RUNS:
#   - a zoom step while paused (the call to the picture drawn), 1080p H.264 at a default
#     and a maximised video window and at 1920x1080, median and 95th percentile of 100
#     steps, against a plain redraw of the same picture;
#   - the CPU of 1x playback adjusted (lookup tables) against plain, 1080p;
#   - the CPU of 1x playback of an interlaced D1 MPEG-2 clip deinterlaced against not, and
#     what `ffmpeg -threads 1` takes to decode the same seconds (the aim for the added cost).
# Needs a build configured with -DVIMBRA_BENCH=ON:
#
#   bench/engine/examine.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
runs=${2:-5}
seconds=${VIMBRA_BENCH_PLAY_SECONDS:-10}
play=$build/benchbin/vimbra-bench-play
bin=$build/bin
work=${VIMBRA_BENCH_WORK:-/tmp/vimbra-bench}
mkdir -p "$work"
[ -x "$play" ] || { echo "build $build with -DVIMBRA_BENCH=ON first" >&2; exit 1; }
export SDL_AUDIODRIVER=dummy

hd=$work/hd250-examine.zlk
if [ ! -f "$hd" ]; then
  ffmpeg -v error -nostdin -y -f lavfi -i "testsrc2=size=1920x1080:rate=25" -t 30 -c:v libx264 \
    -preset veryfast -bf 0 -g 250 -keyint_min 250 -sc_threshold 0 -pix_fmt yuv420p \
    "$work/hd250-examine.mkv"
  "$bin/zlk" convert "$work/hd250-examine.mkv" "$hd" >/dev/null
fi
# D1 as an analogue camera's DVR records it: frame-coded interlaced MPEG-2, top field first.
interlaced=$work/d1-interlaced.mpg
[ -f "$interlaced" ] || ffmpeg -v error -nostdin -y -f lavfi -i "testsrc2=size=720x576:rate=50" \
  -t 30 -vf tinterlace=interleave_top,setfield=tff -c:v mpeg2video -b:v 6M -flags +ilme+ildct \
  -top 1 -f vob "$interlaced"

median() { sort -n | awk '{a[NR]=$1} END {if (NR%2) print a[(NR+1)/2]; else print (a[NR/2]+a[NR/2+1])/2}'; }
spread() { sort -n | awk '{a[NR]=$1} END {printf "%s..%s", a[1], a[NR]}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }
cpu() { /usr/bin/time -f '%U %S' "$@" 2>&1 >/dev/null | tail -1 | awk '{print $1 + $2}'; }
# One figure of several commands, taken in turns run after run: each command's values, one
# line each, into $tmp/N.
turns() {
  local n=$1; shift
  local cmds=() cur=""
  for a in "$@"; do
    if [ "$a" = "--" ]; then cmds+=("$cur"); cur=""; else cur+="$(printf '%q ' "$a")"; fi
  done
  cmds+=("$cur")
  rm -f "$tmp"/*
  for _ in $(seq "$n"); do
    for i in "${!cmds[@]}"; do eval "${cmds[$i]}" >> "$tmp/$i"; done
  done
}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

echo "== zoom step while paused, 1080p, ms from the call to the picture drawn (${runs} runs of 100 steps)"
# The default video window (324x245 at the default 525x342 window), about the one maximised on
# a 1280x1024 screen, and a full 1080p one.
for size in 324x245 1264x868 1920x1080; do
  for mode in exact smooth; do
    flag=(); [ "$mode" = smooth ] && flag=(--smooth)
    rm -f "$tmp"/*
    for _ in $(seq "$runs"); do
      "$play" zoom "$hd" 12000 --size "$size" "${flag[@]}" >> "$tmp/z"
    done
    zp95=$(awk '{print $4}' "$tmp/z" | median); zmed=$(awk '{print $2}' "$tmp/z" | median)
    pp95=$(awk '{print $8}' "$tmp/z" | median); pmed=$(awk '{print $6}' "$tmp/z" | median)
    printf '%-10s %-7s zoom median %6s p95 %6s (p95 spread %s)   plain redraw median %6s p95 %6s   p95 ratio %s\n' \
      "$size" "$mode" "$zmed" "$zp95" "$(awk '{print $4}' "$tmp/z" | spread)" "$pmed" "$pp95" "$(ratio "$zp95" "$pp95")"
  done
done

echo "== CPU seconds for ${seconds} s at 1x, 1080p at 1920x1080, adjusted against plain (${runs} runs)"
turns "$runs" cpu "$play" play "$hd" "$seconds" --size 1920x1080 --adjust 20,30,40,25 -- \
  cpu "$play" play "$hd" "$seconds" --size 1920x1080
a=$(median < "$tmp/0"); p=$(median < "$tmp/1")
printf 'adjusted %s (%s)   plain %s (%s)   ratio %s\n' "$a" "$(spread < "$tmp/0")" "$p" "$(spread < "$tmp/1")" "$(ratio "$a" "$p")"

echo "== CPU seconds for ${seconds} s at 1x, interlaced D1 at 720x576, deinterlaced against off (${runs} runs)"
turns "$runs" cpu "$play" play "$interlaced" "$seconds" -- \
  cpu "$play" play "$interlaced" "$seconds" --deinterlace off -- \
  cpu ffmpeg -v error -nostdin -threads 1 -i "$interlaced" -t "$seconds" -f null -
on=$(median < "$tmp/0"); off=$(median < "$tmp/1"); dec=$(median < "$tmp/2")
added=$(awk -v a="$on" -v b="$off" 'BEGIN {printf "%.2f", a - b}')
printf 'on %s (%s)   off %s (%s)   ratio %s   added %s s   ffmpeg -threads 1 decode %s s (added / decode %s)\n' \
  "$on" "$(spread < "$tmp/0")" "$off" "$(spread < "$tmp/1")" "$(ratio "$on" "$off")" "$added" "$dec" "$(ratio "$added" "$dec")"
