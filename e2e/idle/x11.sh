#!/usr/bin/env bash
# imagesaver-idle on an X server without xscreensaver (Xvfb): the show of a saver made by
# `imagesaver-tool new` starts after 2 s without input, a key ends it, and it starts again
# after another 2 s; the X server's saver switched off (`xset s off`) holds it back; the
# starter refuses where xscreensaver runs; SIGTERM ends the starter and its show.
#
#   x11.sh <imagesaver program> <work folder>
#
# imagesaver-tool and imagesaver-idle are the ones beside the program. Exit 0 when every
# check holds, 1 when one fails, 77 when a tool is missing.
set -u

prog=$(realpath "${1:?program}")
tool=$(dirname "$prog")/imagesaver-tool
idle=$(dirname "$prog")/imagesaver-idle
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=e2e/lib.sh
. "$here/../lib.sh"
# shellcheck source=e2e/show/lib.sh
. "$here/../show/lib.sh"
# shellcheck source=e2e/idle/lib.sh
. "$here/lib.sh"
begin_run "${2:?work folder}" 800x600 Xvfb xdotool import convert xprop xset pgrep
export IMAGESAVER_MPEG_OUTPUT=dummy

red=C81E28
saver=$(make_photo_saver "$work/My Savers" "Idle Photos" "$red") || fail "no saver"

the_photo_shows() {
    find_window "Idle Photos" 8 >/dev/null || return 1
    sleep 1
    screenshot "$work/show.png"
    pixels_are "$work/show.png" "$red" 10,10 400,300 790,590
}

xdotool mousemove_relative 5 5  # input (a warp of the pointer would be none)
since=$(ms_now)
saver_log="$work/idle.log"
start_saver "$idle" --timeout 2 "$saver"
check "the show starts after about 2 s without input" show_starts_within 10 "$since" 1800
check "it shows the photo full screen" the_photo_shows
xdotool key x
since=$(ms_now)
check "a key ends it" show_ends_within 5
# At least 2 s after the key, although the show took a while to end.
check "it starts again after another 2 s without input" show_starts_within 10 "$since" 1800
check "the photo shows again" the_photo_shows

# A show ended from outside, without input: the user has not come back, so no new show
# (nor one a timeout later) until there is input. The show's start must not look like
# input to the X server's idle time.
kill "$(show_pid)"
check "SIGTERM ends the show" show_ends_within 5
check "a show ended without input is not started again" no_show_for 5
xdotool mousemove_relative 5 5
since=$(ms_now)
check "after input, another 2 s without input start it" show_starts_within 10 "$since" 1800

stop_saver_and_show() {
    local show
    show=$(show_pid) || return 1
    kill "$saver_pid"
    idle_ends_with 8 0 && ! kill -0 "$show" 2>/dev/null
}
check "SIGTERM ends the starter (exit 0) and its show" stop_saver_and_show

# The X server's own saver switched off, as xdg-screensaver does while a film plays.
xset s off
xdotool mousemove_relative -- -5 -5
start_saver "$idle" --timeout 2 "$saver"
check "no show while the X server's saver is off" no_show_for 4
xset s on
since=$(ms_now)
check "once it is on again, the show after 2 s more" show_starts_within 12 "$since" 1500
stop_saver

xprop -root -f _SCREENSAVER_VERSION 8s -set _SCREENSAVER_VERSION 6.06
refuses_beside_xscreensaver() {
    start_saver "$idle" --timeout 2 "$saver"
    idle_ends_with 5 1 && grep -q "xscreensaver runs on this display" "$work/idle.log"
}
check "where xscreensaver runs it says so and ends (exit 1)" refuses_beside_xscreensaver
xprop -root -remove _SCREENSAVER_VERSION

check "the sanitizers report nothing" no_sanitizer_reports "$work/idle.log" "$work/new.log"
finish
