#!/usr/bin/env bash
# The show (/s) as a user meets it, under Xvfb: the program is copied into saver folders
# beside their settings files, started, looked at (screenshots) and ended with the keys and
# the mouse.
#
#   run.sh <imagesaver program> <work folder> [server_saver_state program]
#
# Exit 0 when every check holds, 1 when one fails, 77 when Xvfb or the X tools are missing.
set -u

prog=$(realpath "${1:?program}")
work=${2:?work folder}
saver_state=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=e2e/show/lib.sh
. "$here/lib.sh"

require_tools || exit 77
rm -rf "$work"
mkdir -p "$work"
start_xvfb 800x600 || exit 77
trap stop_all EXIT

# The first picture: red on the left, green on the right, the size of the screen.
convert -size 400x600 xc:'rgb(200,30,40)' -size 400x600 xc:'rgb(30,160,60)' +append "$work/first.png"
convert -size 800x600 xc:'rgb(20,40,220)' "$work/second.png"

pictures="[Pictures]
$work/first.png=1
$work/second.png=1"

# --- /s fills the screen with the first picture --------------------------------------
saver=$(make_saver "$work/fills" "Sunset Saver" "[Set]
ImageInterval=30
EffectSpeed2=1
ImageSequence=0
PlayMusic=0
$pictures")
start_saver "$saver" /s
if wait_for_window "Sunset Saver"; then
    # Without input for 1.5 s the server's own saver, set to start after 1 s, would run.
    [ -n "$saver_state" ] && "$saver_state" >"$work/server_saver" 2>&1 &
    sleep 1
    screenshot "$work/fills.png"
    check "the first picture fills the screen" \
        pixels_are "$work/fills.png" "rgb(200,30,40)" 0,0 399,0 0,599 200,300 399,599 \
        && pixels_are "$work/fills.png" "rgb(30,160,60)" 400,0 799,0 600,300 400,599 799,599
    if [ -n "$saver_state" ]; then
        wait $!
        check "the X server's own saver is held off while the show runs" grep -qx off "$work/server_saver"
    fi
    xdotool key x
    check "a key ends the show (KeyboardPress), exit code 0" wait_exit 3 0
else
    check "the show's window appears" false
fi
stop_saver

# --- mouse moves within the tolerance ------------------------------------------------
saver=$(make_saver "$work/mouse" "Mouse Saver" "[Set]
ImageInterval=30
EffectSpeed2=1
ImageSequence=0
PlayMusic=0
MouseMove=1
MousePress=0
KeyboardPress=0
$pictures")
start_saver "$saver" /s
if wait_for_window "Mouse Saver"; then
    sleep 0.5
    move_mouse 15 0.02
    sleep 0.5
    check "15 mouse moves in 3 s do not end the show (MouseMove)" still_running
    move_mouse 40 0.01
    check "more than 20 mouse moves in 3 s end it" wait_exit 3 0
else
    check "the show's window appears" false
fi
stop_saver

# --- Escape only ---------------------------------------------------------------------
saver=$(make_saver "$work/escape" "Escape Saver" "[Set]
ImageInterval=30
EffectSpeed2=1
ImageSequence=0
PlayMusic=0
OnlyEscKeyExit=1
MouseMove=1
MousePress=1
KeyboardPress=1
$pictures")
start_saver "$saver" /s
if wait_for_window "Escape Saver"; then
    sleep 0.5
    xdotool key a key space key Return
    xdotool click 1
    xdotool click 3
    move_mouse 30 0.01
    sleep 0.5
    check "with OnlyEscKeyExit other keys, clicks and moves pass" still_running
    xdotool key Escape
    check "with OnlyEscKeyExit the Escape key ends the show" wait_exit 3 0
else
    check "the show's window appears" false
fi
stop_saver

# --- a second start -------------------------------------------------------------------
saver=$(make_saver "$work/twice" "Twice Saver" "[Set]
ImageInterval=30
EffectSpeed2=1
ImageSequence=0
PlayMusic=0
$pictures")
start_saver "$saver" /s
if wait_for_window "Twice Saver"; then
    second_start() {
        local began ended
        began=$(date +%s%N)
        timeout 5 "$saver" /s || return 1
        ended=$(date +%s%N)
        (( (ended - began) / 1000000 < 1500 ))
    }
    check "a second start ends at once with exit code 0" second_start
    check "the first show goes on" still_running
    check "only one show window" test "$(xdotool search --onlyvisible --name '^Twice Saver$' | wc -l)" -eq 1
else
    check "the show's window appears" false
fi
stop_saver

# --- inside xscreensaver's window -------------------------------------------------------
saver=$(make_saver "$work/hack" "Hack Saver" "[Set]
ImageInterval=30
EffectSpeed2=1
ImageSequence=0
PlayMusic=0
$pictures")
start_host_window 320x240+100+100
if [ -n "$host_id" ]; then
    XSCREENSAVER_WINDOW=$host_id start_saver "$saver" /s
    sleep 1.5
    screenshot "$work/hack.png"
    check "XSCREENSAVER_WINDOW: the show fills that window and nothing else" \
        pixels_are "$work/hack.png" "rgb(200,30,40)" 102,102 261,341 180,220 \
        && pixels_are "$work/hack.png" "rgb(30,160,60)" 262,102 421,341 \
        && pixels_are "$work/hack.png" "rgb(255,255,255)" 90,90 430,220 600,500
    stop_host_window
    check "the show ends when xscreensaver's window goes away" wait_exit 3 0
else
    check "a host window for the xscreensaver case" false
fi
stop_saver

finish
