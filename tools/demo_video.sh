#!/usr/bin/env bash
# Makes the water demo's looping clip (FFmpeg's test pattern with its frame counter, 2 s at 10 frames a
# second, 160x90, MPEG-4 part 2: about 13 kB). The clip is committed; run this to make it anew, then
# the module's catalog (tools/catalog/README.md).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out="$top/Demo/package/assets/Kv2App/DemoWater/video.bundle/Assets/DemoWater/video"
mkdir -p "$out"
ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=160x90:rate=10 -t 2 -an -c:v mpeg4 -q:v 16 -g 20 \
  -map_metadata -1 -fflags +bitexact -flags:v +bitexact "$out/loop.part.mp4"
mv "$out/loop.part.mp4" "$out/loop.mp4"
