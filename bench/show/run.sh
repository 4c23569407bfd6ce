#!/usr/bin/env bash
# How fast the show reaches the screen, under Xvfb at 1920 x 1080: the time from the
# program's start to its first complete frame, and the frames per second of a fade at
# EffectSpeed2 1 (Step 10, Delay 1 ms), read from the screen by show_probe.
#
#   bash bench/show/run.sh [build folder]     (default: build-bench beside the sources)
#
# Builds the program and the probe there (benchmarks on; a folder configured already keeps
# its other options), then prints the figures.
set -eu

repo=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$repo/build-bench}
# shellcheck source=bench/build.sh
. "$repo/bench/build.sh"
bench_build "$build" imagesaver mpegdll show_probe

prog=$build/imagesaver
# shellcheck source=e2e/lib.sh
. "$repo/e2e/lib.sh"
begin_run "$build/show-bench" 1920x1080 Xvfb convert

convert -size 1920x1080 xc:'rgb(200,30,40)' "$work/first.png"
convert -size 1920x1080 xc:'rgb(20,40,220)' "$work/second.png"
saver=$(make_saver "$work/saver" "Bench Saver" "[Set]
ImageInterval=1
ImageSequence=0
EffectSpeed2=1
PlayMusic=0
useeffects=118,
[Pictures]
$work/first.png=1
$work/second.png=1")

for run in 1 2 3; do
    echo "run $run:"
    "$build/show_probe" 6 200,30,40 20,40,220 "$saver" /s | sed 's/^/  /'
    sleep 0.5
done
