#!/usr/bin/env bash
# What pictures cost in memory. First the show's peak (VmHWM) on a 1920 x 1080 screen under
# Xvfb with one 24-megapixel photo (6000 x 4000) in each format, rows and columns dropped
# (SmoothScaling=0) and averaged (SmoothScaling=1); then the peak and time of
# `imagesaver-tool decode` on tiny files that claim pictures near the size limit.
#
#   bash bench/show/memory.sh [build folder] [photo folder]
#
# build: default build-bench beside the sources (a release build; see bench/build.sh).
# photo folder: where the photos are made once and kept (default <build>/memory-photos):
# making them takes minutes.
set -eu

repo=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath -m "${1:-$repo/build-bench}")
photos=$(realpath -m "${2:-$build/memory-photos}")
cd "$repo"  # bench_build configures a build folder for the sources here
# shellcheck source=bench/build.sh
. "$repo/bench/build.sh"
bench_build "$build" imagesaver mpegdll imagesaver-tool

prog=$build/imagesaver
tool=$build/imagesaver-tool
# shellcheck source=e2e/lib.sh
. "$repo/e2e/lib.sh"
begin_run "$build/memory-bench" 1920x1080 Xvfb convert cwebp img2webp cjxl heif-enc avifenc python3

formats="jpg png tif webp jxl heic avif"
mkdir -p "$photos"
if [ ! -f "$photos/photo.avif" ]; then
    echo "making the photos in $photos ..."
    (
        cd "$photos"
        convert -seed 7 -size 6000x4000 plasma:fractal -blur 0x2 -depth 8 photo.ppm
        convert photo.ppm photo.png
        convert photo.ppm -quality 92 photo.jpg
        convert photo.ppm -compress lzw photo.tif
        cwebp -quiet -q 85 photo.ppm -o photo.webp
        cjxl photo.png photo.jxl -d 0.1 >/dev/null 2>&1
        heif-enc -q 60 photo.png -o photo.heic >/dev/null
        avifenc -j 2 -s 8 photo.png photo.avif >/dev/null
        rm -f photo.ppm
    )
fi

# The plasma is smoother than a camera's photo: at a usual distance cjxl codes it in 0.7 MB,
# which JPEG XL's rule of a byte for every 8 pixels beyond 4 megapixels refuses, and the row
# would measure the refusal. Coded finer (5 MB), it is decoded as a photo is. A folder made
# before keeps its other photos.
if [ "$(stat -c %s "$photos/photo.jxl")" -lt 2600000 ]; then
    cjxl "$photos/photo.png" "$photos/photo.jxl" -d 0.1 >/dev/null 2>&1
fi

# peak_kb <pid> <seconds>: the process's peak resident size after that long, in kB.
peak_kb() {
    local pid=$1 seconds=$2
    sleep "$seconds"
    awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status"
}

echo "show, one 6000 x 4000 photo on a 1920 x 1080 screen: peak resident memory (MB)"
printf '  %-6s %16s %16s\n' format SmoothScaling=0 SmoothScaling=1
for f in $formats; do
    line=$(printf '  %-6s' "$f")
    for smooth in 0 1; do
        saver=$(make_saver "$work/saver-$f-$smooth" "Memory Saver" "[Set]
ImageInterval=60
ImageSequence=0
ImageSize=0
SmoothScaling=$smooth
EffectSpeed2=1
PlayMusic=0
useeffects=118,
[Pictures]
$photos/photo.$f=1")
        start_saver "$saver" /s
        kb=$(peak_kb "$saver_pid" 8 || echo 0)
        stop_saver
        line+=$(printf ' %16d' $((kb / 1024)))
    done
    echo "$line"
done

# Tiny files claiming pictures of nearly 100 megapixels.
crafted=$work/crafted
mkdir -p "$crafted"
(
    cd "$crafted"
    convert -size 1x1 xc:red PNG24:one.png
    convert -size 2x2 xc:red PNG24:red.png && convert -size 2x2 xc:blue PNG24:blue.png
    cwebp -quiet -lossless one.png -o one.webp
    img2webp -lossless red.png blue.png -o anim.webp >/dev/null 2>&1
    convert -size 16x16 xc:gray -interlace JPEG -quality 90 small-progressive.jpg
    python3 - <<'EOF'
import struct
w, h = 10000, 9999
b = bytearray(open("one.webp", "rb").read())  # VP8L: 14 bits each for width - 1, height - 1
bits = struct.unpack_from("<I", b, 21)[0] & 0xF0000000 | (w - 1) | (h - 1) << 14
struct.pack_into("<I", b, 21, bits)
open("lossless.webp", "wb").write(b)
b = bytearray(open("anim.webp", "rb").read())  # VP8X: 24 bits each for the canvas
b[24:27] = (w - 1).to_bytes(3, "little")
b[27:30] = (h - 1).to_bytes(3, "little")
open("animated.webp", "wb").write(b)
b = bytearray(open("small-progressive.jpg", "rb").read())
at = b.index(b"\xff\xc2")
struct.pack_into(">HH", b, at + 5, h, w)
open("progressive.jpg", "wb").write(b)
# A bare JPEG XL codestream: its size header and default metadata.
out, bit = bytearray(b"\xff\x0a"), 0
def put(value, n):
    global bit
    for i in range(n):
        if bit % 8 == 0:
            out.append(0)
        out[-1] |= (value >> i & 1) << (bit % 8)
        bit += 1
put(0, 1); put(2, 2); put(h - 1, 18); put(0, 3); put(2, 2); put(w - 1, 18); put(1, 1)
open("header.jxl", "wb").write(out + bytes(16))
EOF
)

# run_decode <file> [options]: peak MB, seconds and the outcome of one decode.
run_decode() {
    local file=$1 stats
    shift
    stats=$work/time.txt
    if /usr/bin/time -f '%M %e' -o "$stats" "$tool" decode "$file" "$@" "$work/out.png" >/dev/null 2>"$work/err.txt"; then
        outcome=read
    else
        outcome=$(grep -v '^Command exited' "$work/err.txt" | head -1 | cut -c1-70)
    fi
    read -r kb seconds < <(tail -1 "$stats")
    printf '  %-17s %7s %9d %8.2f  %s\n' "$(basename "$file")" "$(stat -c %s "$file")" $((kb / 1024)) "$seconds" "$outcome"
}

echo
echo "imagesaver-tool decode, tiny files claiming 10000 x 9999:"
printf '  %-17s %7s %9s %8s  %s\n' file bytes "peak MB" seconds outcome
for file in lossless.webp animated.webp progressive.jpg header.jxl; do
    run_decode "$crafted/$file"
done
if "$tool" decode --help 2>&1 | grep -q -- --box; then
    echo "the same with --box 1920x1080:"
    for file in lossless.webp animated.webp progressive.jpg header.jxl; do
        run_decode "$crafted/$file" --box 1920x1080
    done
fi
