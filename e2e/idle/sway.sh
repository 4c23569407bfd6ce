#!/usr/bin/env bash
# imagesaver-idle on sway headless without Xwayland, run as the desktop's unprivileged
# user: the show of a saver made by `imagesaver-tool new` starts after 2 s without input
# (sway 1.7 offers org_kde_kwin_idle; later ones ext-idle-notify-v1), shows its photo full
# screen, a wtype key ends it, and it starts again after another 2 s; SIGTERM ends the
# starter and its show, and a show ended without input is not started again until the user
# has been back.
#
#   sway.sh <imagesaver program> <work folder> [--xwayland]
#
# With --xwayland, sway offers Xwayland and the starter has its DISPLAY too: it still takes
# the Wayland protocol, and refuses Xwayland's idle time (which counts only the input to X11
# programs) when it has no Wayland display.
# imagesaver-tool and imagesaver-idle are the ones beside the program. Exit 0 when every
# check holds, 1 when one fails, 77 when sway, grim, wtype or ImageMagick is missing.
set -u

prog=$(realpath "${1:?program}")
build=$(dirname "$prog")
tool=$build/imagesaver-tool
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=e2e/lib.sh
. "$here/../lib.sh"
# shellcheck source=e2e/show/lib.sh
. "$here/../show/lib.sh"
# shellcheck source=e2e/idle/lib.sh
. "$here/lib.sh"
# shellcheck source=e2e/wayland_lib.sh
. "$here/../wayland_lib.sh"
xwayland=${3:-}
if [ -n "$xwayland" ]; then
    begin_wayland_run "${2:?work folder}" 800x600 --xwayland -- convert pgrep Xwayland
    export DISPLAY=$wl_x_display
else
    begin_wayland_run "${2:?work folder}" 800x600 -- convert pgrep
fi

# The programs where the desktop's user can read them, and the saver made by the tool.
installed=$(wl_install "$prog" "$build"/libmpegdll.so)
idle=$(wl_install "$build/imagesaver-idle")
red=C81E28
mkdir -p "$wl_home/Photos"
convert -size 800x600 xc:"#$red" "$wl_home/Photos/photo.png"
"$tool" new "$wl_home" --name "Idle Photos" --pictures "$wl_home/Photos" --program "$installed" \
    >"$work/new.log" 2>&1 || fail "imagesaver-tool new: $(cat "$work/new.log")"
chmod -R a+rX "$wl_home/Photos" "$wl_home/Idle Photos.002"
saver="$wl_home/Idle Photos"
wl_hold_keyboard

# the_photo_shows: within 20 s a screenshot shows the photo over the whole output.
the_photo_shows() {
    local _
    for _ in $(seq 40); do
        wl_screenshot "$work/shot.png" && pixels_are "$work/shot.png" "$red" 0,0 400,300 799,599 2>/dev/null && return 0
        sleep 0.5
    done
    pixels_are "$work/shot.png" "$red" 0,0 400,300 799,599
}

saver_log="$work/idle.log"
wl_key Shift_L  # input: the idle time counts from here
since=$(ms_now)
start_saver "${as_user[@]}" "$idle" --timeout 2 "$saver"
names_its_source() {
    grep -q "^imagesaver-idle: \(ext-idle-notify-v1\|org_kde_kwin_idle\) (Wayland) tells the idle time" "$work/idle.log"
}
check "the show starts after about 2 s without input" show_starts_within 15 "$since" 1800
check "it names the Wayland protocol it uses" names_its_source
check "it shows the photo full screen" the_photo_shows
wl_key x
since=$(ms_now)
check "a wtype key ends it" show_ends_within 10
check "it starts again after another 2 s without input" show_starts_within 15 "$since" 1800
check "the photo shows again" the_photo_shows

# A show ended from outside, without input: none again until the user has been back.
kill "$(show_pid)"
check "SIGTERM ends the show" show_ends_within 10
check "a show ended without input is not started again" no_show_for 5
wl_key Shift_L
since=$(ms_now)
check "after input, another 2 s without input start it" show_starts_within 15 "$since" 1800

stop_starter_and_show() {
    local show
    show=$(show_pid) || return 1
    kill "$saver_pid"
    wait_exit 10 0 && ! kill -0 "$show" 2>/dev/null
}
check "SIGTERM ends the starter (exit 0) and its show" stop_starter_and_show

if [ -n "$xwayland" ]; then
    refuses_xwayland() {
        start_saver env -u WAYLAND_DISPLAY "${as_user[@]}" "$idle" --timeout 2 "$saver"
        # Xwayland says what it is (the XWAYLAND extension of later versions), or offers no
        # MIT-SCREEN-SAVER (Debian 12's).
        wait_exit 10 1 &&
            grep -q "MIT-SCREEN-SAVER (X11): \(the X server is Xwayland\|the X server lacks the MIT-SCREEN-SAVER\)" \
                "$work/idle.log"
    }
    check "without the Wayland display, it refuses Xwayland's idle time (exit 1)" refuses_xwayland
fi

check "the sanitizers report nothing" no_sanitizer_reports "$work/idle.log" "$work/new.log"
finish
