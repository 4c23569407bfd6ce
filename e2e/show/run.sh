#!/usr/bin/env bash
# The show (/s) as a user meets it, under Xvfb: the program is linked into saver folders
# beside their settings files, started, looked at (screenshots) and ended with the keys and
# the mouse.
#
#   run.sh <imagesaver program> <work folder> [server_saver_state program]
#
# Exit 0 when every check holds, 1 when one fails, 77 when Xvfb or the X tools are missing.
set -u

prog=$(realpath "${1:?program}")
saver_state=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=e2e/lib.sh
. "$here/../lib.sh"
# shellcheck source=e2e/show/lib.sh
. "$here/lib.sh"
begin_run "${2:?work folder}" 800x600 Xvfb xdotool import convert xev lame

red=C81E28 green=1EA03C white=FFFFFF
# The first picture: red on the left, green on the right, the size of the screen.
convert -size 400x600 xc:"#$red" -size 400x600 xc:"#$green" +append "$work/first.png"
convert -size 800x600 xc:'rgb(20,40,220)' "$work/second.png"

# settings [lines...]: a still time of 30 s, fast transitions, the two pictures in order,
# and the given lines (in section "Set", unless they open a section of their own).
settings() {
    printf '%s\n' "[Set]" ImageInterval=30 EffectSpeed2=1 ImageSequence=0 "$@" \
        "[Pictures]" "$work/first.png=1" "$work/second.png=1"
}

# show_case <saver name> <checks> [Set lines...]: starts the saver's show in a folder of
# its own and runs the checks function once the show's window is there.
show_case() {
    local name=$1 checks=$2 saver
    shift 2
    saver=$(make_saver "$work/$name" "$name" "$(settings "$@")")
    start_saver "$saver" /s
    if find_window "$name" >/dev/null; then
        "$checks" "$saver"
    else
        check "$name: the show's window appears" false
    fi
    stop_saver
}

# One check of a screenshot's colours, all of them tallied (check takes one command).
first_picture_in() {
    pixels_are "$1" "$red" 0,0 399,0 0,599 200,300 399,599 &&
        pixels_are "$1" "$green" 400,0 799,0 600,300 400,599 799,599
}

fills_the_screen() {
    # Without input for 1.5 s the server's own saver, set to start after 1 s, would run.
    [ -n "$saver_state" ] && "$saver_state" >"$work/server_saver" 2>&1 &
    sleep 1
    screenshot "$work/fills.png"
    check "the first picture fills the screen" first_picture_in "$work/fills.png"
    if [ -n "$saver_state" ]; then
        wait $!
        check "the X server's own saver is held off while the show runs" grep -qx off "$work/server_saver"
    fi
    xdotool key x
    check "a key ends the show (KeyboardPress), exit code 0" wait_exit 3 0
}
show_case "Sunset Saver" fills_the_screen

mouse_tolerance() {
    sleep 0.5
    move_mouse 15 0.02
    sleep 0.5
    check "15 mouse moves in 3 s do not end the show (MouseMove)" still_running
    # Enough that more than 20 fall into one 3 s period wherever its reset comes.
    move_mouse 60 0.01
    check "more than 20 mouse moves in 3 s end it" wait_exit 3 0
}
show_case "Mouse Saver" mouse_tolerance MouseMove=1 MousePress=0 KeyboardPress=0

escape_only() {
    sleep 0.5
    xdotool key a key space key Return
    xdotool click 1
    xdotool click 3
    move_mouse 30 0.01
    sleep 0.5
    check "with OnlyEscKeyExit other keys, clicks and moves pass" still_running
    xdotool key Escape
    check "with OnlyEscKeyExit the Escape key ends the show" wait_exit 3 0
}
show_case "Escape Saver" escape_only OnlyEscKeyExit=1 MouseMove=1 MousePress=1 KeyboardPress=1

second_start() {
    local saver=$1 began ended
    began=$(date +%s%N)
    timeout 5 "$saver" /s 2>"$work/second.err" || return 1
    ended=$(date +%s%N)
    (( (ended - began) / 1000000 < 1500 ))
}
started_twice() {
    check "a second start ends at once with exit code 0" second_start "$1"
    check "and says that another saver runs" grep -q "^imagesaver: another saver of this program runs" "$work/second.err"
    check "the first show goes on" still_running
    check "only one show window" test "$(xdotool search --onlyvisible --name '^Twice Saver$' | wc -l)" -eq 1
}
show_case "Twice Saver" started_twice

# The sound the show played, from SDL's disk output (16-bit samples): the first track's
# positive samples come before the second's negative ones.
played_in_order() {
    od -An -v -t d2 "$1" | awk '
        { for (i = 1; i <= NF; i++) { n++; if (!pos && $i > 8000) pos = n; if (!neg && $i < -8000) neg = n } }
        END { exit !(pos && neg && pos < neg) }'
}
music_in_order() {
    sleep 2  # two tracks of half a second each
    xdotool key x
    wait_exit 3 0
    check "the music list plays, its two tracks in order" played_in_order "$work/audio.raw"
}
make_wav "$work/one.wav" 100 22050
make_wav "$work/two.wav" 300 22050
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw"
show_case "Music Saver" music_in_order PlayMusic=1 LoopMusic=0 RandomMusic=0 \
    "[Music]" "$work/one.wav=1" "$work/two.wav=1"
export SDL_AUDIODRIVER=dummy
unset SDL_DISKAUDIOFILE

# --- a new user's show: no sound card, and nothing chosen for the sound ----------------
# MP3 music through the sound systems (libout123 unguided once died here 0.3 s after the
# start, and SDL's sound after it) and the other tracks through SDL's own choice of
# driver, on this machine without a sound card: the show goes on, silent, and one line
# on stderr ($silent_log) says why; alsa-lib's own messages stay off it.
silent_show() {
    sleep 3
    check "without a sound device the show goes on" still_running
    screenshot "$work/silent.png"
    check "and shows its picture" first_picture_in "$work/silent.png"
    xdotool key x
    check "and ends on a key with exit code 0" wait_exit 5 0
    check "one line on stderr says the music is silent" \
        grep -qx "imagesaver: no sound device, the music is silent ($silent_reason)" "$saver_log"
    check "and nothing else" test "$(wc -l <"$saver_log")" -eq 1
}
lame --quiet "$work/one.wav" "$work/one.mp3"
unset SDL_AUDIODRIVER IMAGESAVER_MPEG_OUTPUT
saver_log="$work/silent-mp3.log" silent_reason="MP3: Output device failure" \
    show_case "Silent Saver" silent_show PlayMusic=1 LoopMusic=1 RandomMusic=0 \
    "[Music]" "$work/one.mp3=1" "$work/two.wav=1"
saver_log="$work/silent-sdl.log" silent_reason="No sound device: .*" \
    show_case "Quiet Saver" silent_show PlayMusic=1 "[Music]" "$work/two.wav=1"
export SDL_AUDIODRIVER=dummy

# --- inside xscreensaver's window (no window of its own, so no show_case) --------------
# xev's window has a border of 2 pixels: its inside starts at (102, 102).
first_picture_in_host() {
    pixels_are "$work/hack.png" "$red" 102,102 261,341 180,220 &&
        pixels_are "$work/hack.png" "$green" 262,102 421,341 &&
        pixels_are "$work/hack.png" "$white" 90,90 430,220 600,500
}
# Screenshots every half second, for 6 s at most, until the window shows the first picture:
# a sanitized build on a busy machine takes its time to start.
shows_first_picture_in_host() {
    local _
    for _ in $(seq 12); do
        sleep 0.5
        screenshot "$work/hack.png"
        first_picture_in_host 2>/dev/null && return 0
    done
    first_picture_in_host
}
saver=$(make_saver "$work/hack" "Hack Saver" "$(settings)")
start_host_window 320x240+100+100
if [ -n "$host_id" ]; then
    XSCREENSAVER_WINDOW=$host_id start_saver "$saver" /s
    check "XSCREENSAVER_WINDOW: the show fills that window and nothing else" shows_first_picture_in_host
    stop_host_window
    check "the show ends when xscreensaver's window goes away" wait_exit 3 0
else
    check "a host window for the xscreensaver case" false
fi
stop_saver

check "the sanitizers report nothing" no_sanitizer_reports "$work/saver.log" "$work"/silent-*.log
finish
