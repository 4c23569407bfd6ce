#!/usr/bin/env bash
# How soon a large photo is on the screen: a 6000 x 4000 JPEG (24 megapixels, a camera's
# size) as the first picture of a show on an 800 x 600 screen under Xvfb, shrunk smoothly
# (SmoothScaling=1: decoded at a reduced scale, then area-averaged) and, for comparison,
# by the classic scaling (full decode, rows and columns dropped). The figure is the time from
# the program's start to the middle of the screen showing the photo, read by show_probe.
#
#   bash bench/show/photo.sh [build folder]     (default: build-bench beside the sources)
set -eu

repo=$(cd "$(dirname "$0")/../.." && pwd)
# Absolute: the saver is a link to the program, read from the saver's own folder.
build=$(realpath -m "${1:-$repo/build-bench}")
# shellcheck source=bench/build.sh
. "$repo/bench/build.sh"
bench_build "$build" imagesaver mpegdll show_probe

prog=$build/imagesaver
# shellcheck source=e2e/lib.sh
. "$repo/e2e/lib.sh"
begin_run "$build/photo-bench" 800x600 Xvfb convert

# A photo-like picture (a fractal landscape of colours) with a plain middle the probe
# watches for.
convert -seed 7 -size 6000x4000 plasma:fractal -blur 0x2 -fill 'rgb(200,30,40)' \
    -draw 'rectangle 2000,1333 4000,2666' -quality 92 "$work/photo.jpg"
convert -size 800x600 xc:'rgb(20,40,220)' "$work/second.png"

for smooth in 1 0; do
    saver=$(make_saver "$work/saver-$smooth" "Photo Saver" "[Set]
ImageInterval=30
ImageSequence=0
ImageSize=0
SmoothScaling=$smooth
EffectSpeed2=1
PlayMusic=0
useeffects=118,
[Pictures]
$work/photo.jpg=1
$work/second.png=1")
    echo "SmoothScaling=$smooth:"
    for run in 1 2 3; do
        "$build/show_probe" --centre 0 200,30,40 20,40,220 "$saver" /s | grep "first complete" | sed "s/^/  run $run: /"
        sleep 0.5
    done
done
