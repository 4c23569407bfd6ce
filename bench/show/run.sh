#!/usr/bin/env bash
# How fast the show reaches the screen, under Xvfb: the time from the program's start to
# its first complete frame, and the frames per second of a fade at EffectSpeed2 1 (Step
# 10, Delay 1 ms), read from the screen by show_probe, three runs each.
#
#   bash bench/show/run.sh [--size WxH] [build folder]
#
# The screen is WxH (default 1920x1080) and so are the two pictures; the build folder
# defaults to build-bench beside the sources. Builds the program and the probe there
# (benchmarks on; a folder configured already keeps its other options), then prints one
# line each: the size, the frames per second and the start time (every run's, then the
# median). The show draws at most one frame per refresh of the screen (60 Hz under Xvfb);
# IMAGESAVER_REFRESH_HZ=0 in the environment measures how fast it could go unpaced.
set -eu

size=1920x1080
if [ "${1:-}" = "--size" ]; then
    size=${2:?--size takes WxH}
    shift 2
fi
motion=0
if [ "${1:-}" = "--motion" ]; then
    motion=1
    shift
fi
case $size in
[1-9]*x[1-9]*) ;;
*) echo "run.sh: --size takes WxH, like 3840x2160" >&2; exit 2 ;;
esac
repo=$(cd "$(dirname "$0")/../.." && pwd)
# Absolute: the saver is a link to the program, read from the saver's own folder.
build=$(realpath -m "${1:-$repo/build-bench}")
# shellcheck source=bench/build.sh
. "$repo/bench/build.sh"
bench_build "$build" imagesaver mpegdll show_probe

prog=$build/imagesaver
# shellcheck source=e2e/lib.sh
. "$repo/e2e/lib.sh"
begin_run "$build/show-bench" "$size" Xvfb convert

if [ "$motion" = 1 ]; then
    require_tools pidstat || exit 77
    # Photo-like pictures: detail everywhere, so that every moved frame differs.
    convert -seed 5 -size "$size" plasma:fractal -blur 0x1 "$work/photo1.png"
    convert -seed 6 -size "$size" plasma:fractal -blur 0x1 "$work/photo2.png"
    # cpu <Motion value>: the show's mean CPU in percent of one core over 10 seconds.
    cpu() {
        local saver
        saver=$(make_saver "$work/motion-$1" "Motion Saver" "[Set]
ImageInterval=20
ImageSequence=0
EffectSpeed2=1
PlayMusic=0
Motion=$1
useeffects=118,
[Pictures]
$work/photo1.png=1
$work/photo2.png=1")
        start_saver "$saver" /s
        sleep 5  # the window comes up, the first transition ends, the path gathers speed
        pidstat -u -p "$saver_pid" 1 10 | awk -v pid="$saver_pid" '$1 == "Average:" && $3 == pid { print $8 }'
        stop_saver
    }
    echo "size: $size"
    echo "show CPU (% of one core) while the photo moves (Motion=1): $(cpu 1)"
    echo "show CPU (% of one core) while the photo stands (Motion=0): $(cpu 0)"
    exit 0
fi

convert -size "$size" xc:'rgb(200,30,40)' "$work/first.png"
convert -size "$size" xc:'rgb(20,40,220)' "$work/second.png"
saver=$(make_saver "$work/saver" "Bench Saver" "[Set]
ImageInterval=1
ImageSequence=0
EffectSpeed2=1
PlayMusic=0
useeffects=118,
[Pictures]
$work/first.png=1
$work/second.png=1")

starts=() rates=()
for run in 1 2 3; do
    out=$("$build/show_probe" 6 200,30,40 20,40,220 "$saver" /s) || fail "run $run: $out"
    starts+=("$(sed -n 's/^first complete frame: \([0-9.]*\) ms.*/\1/p' <<<"$out")")
    rates+=("$(sed -n 's/.*: \([0-9.]*\) frames per second$/\1/p' <<<"$out")")
    sleep 0.5
done

# median <values...>: the middle one of an odd count.
median() {
    printf '%s\n' "$@" | sort -g | sed -n "$(( ($# + 1) / 2 ))p"
}
echo "size: $size"
echo "fade frames per second: ${rates[*]} (median $(median "${rates[@]}"))"
echo "start to first complete frame: ${starts[*]} ms (median $(median "${starts[@]}") ms)"
