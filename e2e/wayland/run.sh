#!/usr/bin/env bash
# The show on a Wayland desktop: sway on its headless backend, run as an unprivileged user.
# A saver made by `imagesaver-tool new` shows its photo full screen through Qt's Wayland
# platform (no X server there), stays without input, and one key ends it within 0.5 s, in
# three starts out of three; its settings dialog opens there too. With Xwayland offered, the show still draws natively and
# Xwayland is never started; with two outputs at scale 2 the show covers one and a copy
# the other, in device pixels; with EveryMonitor (as new writes it) each of two outputs shows a
# photo of its own; a portrait on a 1920 x 1080 screen fills its height, on
# Wayland as on X11. With a pointer on the seat (e2e/wayland/virtual_pointer.c) the cursor
# is hidden over the show, a click ends it, 15 moves do not and more than 20 do. /p and xscreensaver's window say they are X11 features;
# with no display at all, one message names both WAYLAND_DISPLAY and DISPLAY.
#
#   run.sh <imagesaver program> <work folder> [virtual_pointer program]
#
# The tool is the one beside the program. Exit 0 when every check holds, 1 when one
# fails, 77 when sway, grim, wtype or ImageMagick is missing.
set -u

prog=$(realpath "${1:?program}")
pointer_tool=${3:+$(realpath "$3")}
build=$(dirname "$prog")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=e2e/lib.sh
. "$here/../lib.sh"
# shellcheck source=e2e/show/lib.sh
. "$here/../show/lib.sh"
# shellcheck source=e2e/wayland_lib.sh
. "$here/../wayland_lib.sh"
begin_wayland_run "${2:?work folder}" 800x600 -- convert Xwayland

# The program and its decoder library where the desktop's user can read them; the saver
# made by the tool, as the README tells authors.
installed=$(wl_install "$prog" "$build"/libmpegdll.so)
red=C81E28 green=1EA03C blue=0000FF
photos="$wl_home/Photos"
mkdir -p "$photos"
# Red left, green right, a 10 x 10 blue corner: one device pixel per picture pixel puts
# the corner's edge at (9, 9) / (10, 10).
convert -size 400x600 xc:"#$red" -size 400x600 xc:"#$green" +append \
    -fill "#$blue" -draw 'rectangle 0,0 9,9' "$photos/halves.png"
# Still (--no-motion): the checks below find each picture pixel on its own device pixel.
"$build/imagesaver-tool" new "$wl_home" --name Holidays --pictures "$photos" --program "$installed" --no-motion \
    >"$work/new.log" 2>&1 || fail "imagesaver-tool new: $(cat "$work/new.log")"
chmod -R a+rX "$wl_home/Photos" "$wl_home/Holidays.002"
saver="$wl_home/Holidays"

# picture_at <png> <x offset>: the photo fills an 800 x 600 area from that x, one device
# pixel per picture pixel.
picture_at() {
    local x=$2
    pixels_are "$1" "$blue" "$x,0" "$((x + 9)),9" &&
        pixels_are "$1" "$red" "$((x + 10)),10" "$((x + 10)),0" "$x,599" "$((x + 399)),300" &&
        pixels_are "$1" "$green" "$((x + 400)),0" "$((x + 799)),599" "$((x + 600)),300"
}

# shows_photo <output x offset...>: within 20 s (a sanitized build on a busy machine
# starts slowly) a screenshot shows the photo at each offset.
shows_photo() {
    local offsets=("$@") _ x ok
    for _ in $(seq 40); do
        ok=1
        wl_screenshot "$work/shot.png" || ok=0
        for x in "${offsets[@]}"; do
            [ "$ok" -eq 1 ] && picture_at "$work/shot.png" "$x" 2>/dev/null || ok=0
        done
        [ "$ok" -eq 1 ] && return 0
        sleep 0.5
    done
    for x in "${offsets[@]}"; do picture_at "$work/shot.png" "$x" || return 1; done
}

# key_ends_show: one wtype key press; the show's window is gone within 0.5 s of it (its
# time is printed, and kept in key_times), and the program ends with 0 (a sanitized build
# checks for leaks on its way out: given 10 s).
key_times=()
key_ends_show() {
    local began gone ms
    began=$(date +%s%N)
    wl_key x || return 1
    wl_window_gone 5 Holidays || return 1
    gone=$(date +%s%N)
    ms=$(((gone - began) / 1000000))
    key_times+=("$ms")
    echo "    key to the show's end: $ms ms"
    [ "$ms" -le 500 ] && wait_exit 10 0
}

# --- Wayland without X -----------------------------------------------------------------
for round in 1 2 3; do
    start_saver "${as_user[@]}" "$saver" /s
    if [ "$round" -eq 1 ]; then
        check "without X the show draws its photo full screen on Wayland" shows_photo 0
        sleep 1.5
        check "a seat without pointer does not end the show by itself" still_running
    else
        check "start $round: the photo shows" shows_photo 0
    fi
    check "start $round: one key ends the show within 0.5 s, exit code 0" key_ends_show
    stop_saver
done

no_display() {
    local out code=0
    out=$(env -u WAYLAND_DISPLAY -u DISPLAY -u QT_QPA_PLATFORM timeout 20 "${as_user[@]}" "$saver" /s 2>&1) || code=$?
    echo "    exit $code: $out"
    [ "$code" -eq 1 ] && [ "$(printf '%s\n' "$out" | grep -c .)" -eq 1 ] &&
        [[ "$out" == *WAYLAND_DISPLAY* ]] && [[ "$out" == *" DISPLAY "* ]]
}
check "with neither WAYLAND_DISPLAY nor DISPLAY: one line naming both, exit code 1" no_display

preview_needs_x11() {
    local out code=0
    out=$(timeout 20 "${as_user[@]}" "$saver" /p 12345 2>&1) || code=$?
    echo "    exit $code: $out"
    [ "$code" -eq 1 ] && [ "$(printf '%s\n' "$out" | grep -c .)" -eq 1 ] && [[ "$out" == *"X11 window"* ]]
}
check "/p on Wayland without X says it needs X11, exit code 1" preview_needs_x11

xscreensaver_needs_x11() {
    saver_log="$work/xscreensaver.log"
    XSCREENSAVER_WINDOW=0x400007 start_saver "${as_user[@]}" "$saver" /s
    saver_log=""
    shows_photo 0 || return 1
    wl_key Escape
    wait_exit 10 0 || return 1
    grep -v '^\(\[\|---\|Supp\| *count\| *[0-9]\|$\)' "$work/xscreensaver.log" >"$work/xscreensaver.lines"
    [ "$(grep -c 'X11 window' "$work/xscreensaver.lines")" -eq 1 ]
}
check "XSCREENSAVER_WINDOW on Wayland without X: one line, and the show opens its own window" \
    xscreensaver_needs_x11
stop_saver

start_saver "${as_user[@]}" "$saver" /c
check "without X the settings dialog opens on Wayland" wl_wait_for 20 wl_window_of "Image Saver Setting"
stop_saver
stop_sway

# --- Xwayland offered, two outputs at scale 2 --------------------------------------------
start_sway 800x600 --xwayland --outputs 2 --scale 2 || fail "no Wayland compositor with Xwayland"
start_saver "${as_user[@]}" "$saver" /s
# Known fault, not yet understood: now and then (1 run in about 15 on a loaded machine) the
# first output keeps showing the photo 32 device pixels to the left, while the copy on the
# second output is right. That is the last frame but one of "Push right" (one 4 % step of
# 800 pixels): the window painted the transition's end (the copy shows it) but the output
# never showed it, nor anything the window drew after. The start is tried once more,
# saying so and keeping the screenshot (misplaced.png), so that the rest of this run still
# tests.
shows_photo_or_again() {
    shows_photo 0 800 && return 0
    cp "$work/shot.png" "$work/misplaced.png"
    echo "    the photo was misplaced (known fault, screenshot misplaced.png): the show starts once more" >&2
    stop_saver
    start_saver "${as_user[@]}" "$saver" /s
    shows_photo 0 800
}
check "with Xwayland the show still draws on Wayland: the photo on one output, its copy on the other, in device pixels" \
    shows_photo_or_again
check "the show did not start Xwayland" eval '! wl_xwayland_running'
check "with Xwayland one key ends the show within 0.5 s, exit code 0" key_ends_show
stop_saver

stop_sway

# --- every monitor its own show (EveryMonitor=1, as new writes it): two photos, two outputs,
# each output shows a photo of its own ------------------------------------------------------
mkdir -p "$wl_home/Two"
convert -size 800x600 xc:"#$red" "$wl_home/Two/red.png"
convert -size 800x600 xc:"#$green" "$wl_home/Two/green.png"
"$build/imagesaver-tool" new "$wl_home" --name Monitors --pictures "$wl_home/Two" --program "$installed" \
    >"$work/new-monitors.log" 2>&1 || fail "imagesaver-tool new: $(cat "$work/new-monitors.log")"
chmod -R a+rX "$wl_home/Two" "$wl_home/Monitors.002"
# each_output_its_own_photo: within 20 s each output shows one of the two photos whole (its
# corners and middle, not a transition half-way), and the two outputs different ones.
each_output_its_own_photo() {
    local _ shown=""
    for _ in $(seq 40); do
        if wl_screenshot "$work/monitors.png"; then
            shown=$(pixels "$work/monitors.png" 0,0 799,599 400,300 800,0 1599,599 1200,300)
            case "$shown" in
            "$red $red $red $green $green $green" | "$green $green $green $red $red $red")
                echo "    the outputs show $shown"
                return 0
                ;;
            esac
        fi
        sleep 0.5
    done
    echo "    the outputs show $shown" >&2
    return 1
}
start_sway 800x600 --outputs 2 || fail "no Wayland compositor with two outputs"
start_saver "${as_user[@]}" "$wl_home/Monitors" /s
check "EveryMonitor: each of two outputs shows a photo of its own" each_output_its_own_photo
check "EveryMonitor: one key ends both shows, exit code 0" eval 'wl_key x && wait_exit 10 0'
stop_saver
stop_sway

# --- a portrait on a 1920 x 1080 screen, on Wayland and on X11 (Xwayland, sway managing the
# X11 window) ---------------------------------------------------------------------------
# 3024 x 4032 fits as 810 x 1080, centred: x 555..1364, every row from 0 to 1079. A window
# not at (0, 0) or short of the screen's size (maximised rather than full screen) shows it
# 810 x 1079 at y = 1.
mkdir -p "$wl_home/Portrait"
convert -size 3024x4032 xc:"#$red" "$wl_home/Portrait/upright.png"
chmod -R a+rX "$wl_home/Portrait"
printf '%s\n' "[Set]" ImageInterval=30 EffectSpeed2=1 SmoothScaling=1 MouseMove=1 MousePress=1 KeyboardPress=1 \
    "[Pictures]" \
    "$wl_home/Portrait/upright.png=1" >"$wl_home/Portrait/Portrait.002"
ln -s "$installed" "$wl_home/Portrait/Portrait"
portrait_fills_the_height() {
    local _
    for _ in $(seq 40); do
        wl_screenshot "$work/portrait.png" &&
            pixels_are "$work/portrait.png" "$red" 555,0 1364,0 555,1079 1364,1079 960,540 2>/dev/null &&
            pixels_are "$work/portrait.png" 000000 554,0 1365,0 554,1079 1365,1079 2>/dev/null && return 0
        sleep 0.5
    done
    pixels_are "$work/portrait.png" "$red" 555,0 1364,0 555,1079 1364,1079 960,540 &&
        pixels_are "$work/portrait.png" 000000 554,0 1365,0 554,1079 1365,1079
}
start_sway 1920x1080 --xwayland || fail "no Wayland compositor for the portrait"
# A pointer on the seat from here on: the pixels under it (at 1000, 500, over the portrait)
# show whether the compositor draws a cursor there.
pointer_at_1000_500() {
    wl_pointer "to 1000 500 1920 1080" "move 1 1" "move -1 -1" || return 1
    sleep 0.3
    wl_screenshot "$work/pointer.png"
}
cursor_drawn() {
    [ "$(convert "$work/pointer.png" -crop 16x24+1000+500 -format %k info:)" -gt 1 ]
}
pointer_held=0
if [ -n "$pointer_tool" ] && wl_hold_pointer "$(wl_install "$pointer_tool")"; then
    pointer_held=1
    pointer_at_1000_500
    check "with a pointer on the seat the desktop shows its cursor (so that the next check means something)" cursor_drawn
fi
start_saver "${as_user[@]}" "$wl_home/Portrait/Portrait" /s
check "Wayland: a portrait is 810 x 1080 at (555, 0) on a 1920 x 1080 screen" portrait_fills_the_height
if [ "$pointer_held" -eq 1 ]; then
    sleep 1
    check "with a pointer on the seat the show stays without input" still_running
    pointer_at_1000_500
    check "the cursor is hidden over the show" eval '! cursor_drawn'
    click_ends_show() {
        local began gone ms
        began=$(date +%s%N)
        wl_pointer "click left" || return 1
        wl_window_gone 5 Portrait || return 1
        gone=$(date +%s%N)
        ms=$(((gone - began) / 1000000))
        echo "    click to the show's end: $ms ms"
        [ "$ms" -le 500 ] && wait_exit 10 0
    }
    check "a click ends the show within 0.5 s (MousePress), exit code 0" click_ends_show
    stop_saver
    # 15 moves, then more than 20 within one 3 s period of the tolerance.
    moves() {
        local i commands=()
        for i in $(seq "$1"); do commands+=("move $((i % 2 * 2 - 1)) 1"); done
        wl_pointer "${commands[@]}"
    }
    start_saver "${as_user[@]}" "$wl_home/Portrait/Portrait" /s
    if portrait_fills_the_height; then
        moves 15
        sleep 0.5
        check "15 pointer moves do not end the show (MouseMove)" still_running
        moves 30
        check "more than 20 moves in 3 s end it" wait_exit 10 0
    else
        check "the show for the moves" false
    fi
else
    echo "    (no virtual pointer: the cursor and the mouse's ending rules are not checked)"
fi
stop_saver
QT_QPA_PLATFORM=xcb DISPLAY=$wl_x_display start_saver "${as_user[@]}" "$wl_home/Portrait/Portrait" /s
check "X11: the same portrait, the same place" portrait_fills_the_height
check "X11: that show went through Xwayland" wl_xwayland_running
stop_saver

echo "key to the show's end (ms): ${key_times[*]}"
check "the sanitizers report nothing" no_sanitizer_reports "$work/saver.log" "$work/xscreensaver.log"
finish
