#!/usr/bin/env bash
# The whole program as a user runs it (`vimbra FILE`, each player in an Xvfb of its own),
# side by side with mpv and ffplay at the same picture size, runs interleaved; prints ours,
# the peer's, the ratio and the spread for CPU at 1x and x16, peak RSS, exec to the first
# picture, CPU against ffmpeg's single-threaded decode, and on 1080p the one-second step
# back and exact seeks. See program_bench.py for how each figure is taken.
#
#   bench/program/run.sh [BUILD_DIR] [RUNS]
#
# Environment: VIMBRA_BENCH_WORK (files and results; default /tmp/vimbra-bench-program),
# VIMBRA_BENCH_WINDOW (seconds of the 1x CPU window, default 20), VIMBRA_BENCH_ONLY (a comma
# list of first,1x,x16,decode,steps; default all), VIMBRA_BENCH_BASE (another build folder,
# run as "base" in the same rounds, each of its runs next to ours).
#
# Builds the program when BUILD_DIR has none. Installs ffmpeg, mpv, xdotool and
# Xvfb with apt-get when they are missing: they serve this benchmark only, never the build or
# the tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
runs=${2:-5}
work=${VIMBRA_BENCH_WORK:-/tmp/vimbra-bench-program}
window=${VIMBRA_BENCH_WINDOW:-20}
only=${VIMBRA_BENCH_ONLY:-first,1x,x16,decode,steps}
mkdir -p "$work"

. "$root/bench/need.sh"
bench_need ffmpeg:ffmpeg mpv:mpv xdotool:xdotool Xvfb:xvfb
if [ ! -x "$build/bin/vimbra" ] || [ ! -x "$build/bin/zlk" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build "$build" -j "$(nproc)"
fi
python=/usr/bin/python3
[ -x "$python" ] || python=python3

# The files, made by ffmpeg: SD MPEG-2 as a DVR writes it (GOP 12, B pictures, MP2 sound, a
# program stream), and 1080p and 4K H.264 with 250-picture GOPs and no B pictures, so that
# `zlk convert` copies the bitstream: ours plays the .zlk, the peers the .mkv it came from.
# 240 s where x16 is measured (a 10 s window at x16 is 160 s of recording).
sd=$work/sd.mpg
if [ ! -f "$sd" ]; then
  ffmpeg -v error -y -f lavfi -i "testsrc2=size=720x576:rate=25" -f lavfi -i "sine=f=1000:r=48000" \
    -t 240 -c:v mpeg2video -g 12 -bf 2 -b:v 4M -maxrate 6M -bufsize 2M -pix_fmt yuv420p \
    -c:a mp2 -b:a 192k -ar 48000 -ac 2 -f vob "$sd.part"
  mv "$sd.part" "$sd"
fi
h264() { # NAME SIZE SECONDS BITRATE
  local mkv=$work/$1.mkv zlk=$work/$1.zlk
  if [ ! -f "$zlk" ]; then
    ffmpeg -v error -y -f lavfi -i "testsrc2=size=$2:rate=25" -f lavfi -i "sine=f=1000:r=8000" \
      -t "$3" -c:v libx264 -preset veryfast -bf 0 -g 250 -keyint_min 250 -sc_threshold 0 \
      -b:v "$4" -pix_fmt yuv420p -c:a pcm_mulaw -ar 8000 -ac 1 "$mkv"
    "$build/bin/zlk" convert "$mkv" "$zlk.part" >/dev/null
    mv "$zlk.part" "$zlk"
  fi
  # A copy keeps the source's key frames: one every 10 s. A re-encode would have made GOP 50.
  local keys
  keys=$("$build/bin/zlk" info "$zlk" | sed -n 's/^index: *present, \([0-9]*\) key frames.*/\1/p')
  [ "$keys" -eq $(($3 / 10)) ] || { echo "$zlk has $keys key frames, not $(($3 / 10)): not a copy" >&2; exit 1; }
}
h264 hd 1920x1080 240 4M
h264 uhd 3840x2160 40 16M

cat >"$work/files.json" <<EOF
[
 {"name": "SD MPEG-2 GOP 12", "ours": "$sd", "peer": "$sd", "x16": true, "steps": true,
  "pause_at": 12, "gop": 12},
 {"name": "1080p H.264 GOP 250", "ours": "$work/hd.zlk", "peer": "$work/hd.mkv", "x16": true,
  "steps": true, "pause_at": 12, "gop": 250},
 {"name": "4K H.264 GOP 250", "ours": "$work/uhd.zlk", "peer": "$work/uhd.mkv"}
]
EOF

base=()
[ -n "${VIMBRA_BENCH_BASE:-}" ] && base=(--base "$VIMBRA_BENCH_BASE")
exec "$python" "$root/bench/program/program_bench.py" --build "$build" --work "$work" \
  --files "$work/files.json" --runs "$runs" --window "$window" --only "$only" "${base[@]}"
