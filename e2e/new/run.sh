#!/usr/bin/env bash
# A saver made from a photo folder with `imagesaver-tool new`, as the README tells authors:
# the saver is a link beside its settings file, the pictures a tree of folders in mixed
# case with a link that loops back; the show stands the portrait upright and fits it to
# the screen; a name already taken by another file is refused; a saver without pictures
# says so. Under Xvfb.
#
#   run.sh <imagesaver program> <work folder>
#
# The tool is the one beside the program. Exit 0 when every check holds, 1 when one
# fails, 77 when a tool is missing.
set -u

prog=$(realpath "${1:?program}")
tool=$(dirname "$prog")/imagesaver-tool
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=e2e/lib.sh
. "$here/../lib.sh"
# shellcheck source=e2e/show/lib.sh
. "$here/../show/lib.sh"
begin_run "${2:?work folder}" 800x600 Xvfb xdotool import convert exiftool

red=FF0000 green=00FF00
# A camera's portrait: stored on its side (red left, green right, 1200 x 800) with
# orientation 6, "turn 90 degrees clockwise to view": upright, red is on top, and too tall
# for the screen.
photos="$work/Photos"
mkdir -p "$photos/2023/Trip" "$photos/empty"
convert -size 600x800 xc:"#$red" -size 600x800 xc:"#$green" +append -quality 100 "$photos/2023/Trip/IMG_0001.JPG"
exiftool -q -overwrite_original -Orientation#=6 "$photos/2023/Trip/IMG_0001.JPG"
ln -s .. "$photos/2023/Trip/back"   # a loop: followed once at most
echo "not a picture" >"$photos/2023/notes.txt"

savers="$work/My Savers"
mkdir -p "$savers"
made() {
    # Without the blurred fill, so that the screen beside the portrait shows its background,
    # and still, so that its halves stay where the fit puts them.
    "$tool" new "$savers" --name "Holiday 2023" --pictures "$photos" --no-fill --no-motion >"$work/new.log" 2>&1 &&
        [ -L "$savers/Holiday 2023" ] && [ "$(realpath "$savers/Holiday 2023")" = "$prog" ] &&
        grep -qx "FolderScan=1" "$savers/Holiday 2023.002"
}
check "new makes a link to the program and its settings file" made
check "settings lists the one picture of the tree" \
    grep -q "IMG_0001.JPG" < <("$tool" settings "$savers/Holiday 2023" 2>/dev/null)

# pixels_near <png> <RRGGBB> x,y...: every listed pixel is within 8 of the colour in each
# channel (a JPEG's colours are not kept exactly).
pixels_near() {
    local png=$1 want=$2 got point
    shift 2
    for got in $(pixels "$png" "$@"); do
        for channel in 0 2 4; do
            point=$((16#${got:$channel:2} - 16#${want:$channel:2}))
            if [ "${point#-}" -gt 8 ]; then
                echo "    at $* the screen shows $(pixels "$png" "$@"), not $want" >&2
                return 1
            fi
        done
    done
}

portrait_upright() {
    find_window "Holiday 2023" >/dev/null || return 1
    sleep 2
    screenshot "$work/holiday.png"
    # Shrunk to fit 800 x 600 the upright picture is 400 x 600, centred: x 200..599.
    pixels_near "$work/holiday.png" "$red" 400,20 205,280 594,280 &&
        pixels_near "$work/holiday.png" "$green" 400,580 205,320 594,320 &&
        pixels_near "$work/holiday.png" 000000 195,300 604,300
}
start_saver "$savers/Holiday 2023" /s
check "the show stands the portrait upright" portrait_upright
stop_saver

# A white photo with a date and a title: the saver `new` makes captions it at the bottom in
# white letters with a black outline, readable on the white; the top stays the photo.
mkdir -p "$work/White"
convert -size 800x600 xc:white -quality 100 "$work/White/white.jpg"
exiftool -q -overwrite_original -DateTimeOriginal='2019:07:14 18:05:09' -XMP-dc:Title='Sunset over the bay' \
    "$work/White/white.jpg"
# fraction <png> <geometry>: the share of light pixels in that part of the picture.
fraction() {
    convert "$1" -crop "$2" +repage -colorspace Gray -threshold 50% -format "%[fx:mean]" info:
}
caption_readable() {
    find_window "White" >/dev/null || return 1
    sleep 3
    screenshot "$work/white.png"
    local top bottom
    top=$(fraction "$work/white.png" 800x400+0+0)
    bottom=$(fraction "$work/white.png" 800x80+0+520)
    echo "    light share: top $top, caption band $bottom" >&2
    # The top is the white photo; the caption's band holds dark outline among the white.
    awk -v t="$top" -v b="$bottom" 'BEGIN { exit !(t == 1 && b > 0.5 && b < 0.97) }'
}
"$tool" new "$savers" --name White --pictures "$work/White" >>"$work/new.log" 2>&1
start_saver "$savers/White" /s
check "a photo's date and title show outlined on a white photo" caption_readable
stop_saver

echo "mine" >"$savers/Taken"
refused() {
    ! "$tool" new "$savers" --name Taken --pictures "$photos" 2>"$work/taken.log" &&
        grep -q "^imagesaver-tool new: " "$work/taken.log" && [ "$(cat "$savers/Taken")" = mine ] &&
        [ ! -e "$savers/Taken.002" ]
}
check "new refuses a name another file has, and leaves that file" refused

no_pictures() {
    "$tool" new "$savers" --name Empty --pictures "$photos/empty" >>"$work/new.log" 2>&1 || return 1
    saver_log="$work/empty.log"
    start_saver "$savers/Empty" /s
    sleep 2
    stop_saver
    saver_log=""
    grep -q "has no pictures" "$work/empty.log"
}
check "a saver without pictures says so" no_pictures

check "the sanitizers report nothing" no_sanitizer_reports "$work/saver.log" "$work/empty.log" "$work/new.log"
finish
