#!/usr/bin/env bash
# Speaks the English voice clips of the download tips into the demo's Framework module (espeak-ng, then
# lame), at the addresses the tips load them by. The clips are committed; run this to make them anew.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out="$top/Demo/package/assets/Kv2Framework/Framework/voice.bundle/Assets/GameEngine/Framework/Audio/Voice"
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
speak() { # speak NAME TEXT
  espeak-ng -v en -s 150 -w "$tmp/$1.wav" "$2"
  lame --quiet -b 64 --resample 24 "$tmp/$1.wav" "$out/$1.mp3"
}
speak downloading-en "Downloading, please wait."
speak downfail-en "Download failed, please try again later."
speak nowifi-en "No internet, please ask your dad or mom for help."
speak unenough-en "Insufficient storage available!"
