#!/usr/bin/env bash
# The saver on a Linux desktop, installed as the README says: each saver a link named
# after it in a folder of its own, the program and its decoder library elsewhere (in the
# build folder, or where `cmake --install` put them). Under Xvfb:
#   - MP3 music plays through the decoder library found beside the real program, and
#     through the installed one;
#   - names with dots read their own settings; a bare name is found through PATH;
#   - transparent mode leaves out only its colour; a scale factor of 2 keeps device pixels;
#   - SIGTERM, SIGINT and SIGHUP end a show with music cleanly; no display is an error,
#     and a server that resets when its last client leaves is connected to every time;
#   - --help and --version; -window-id; one copy per xscreensaver window, one music.
#
#   run.sh <imagesaver program> <work folder> [build folder, for the installed case]
#
# Exit 0 when every check holds, 1 when one fails, 77 when a tool is missing.
set -u

prog=$(realpath "${1:?program}")
build=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=e2e/lib.sh
. "$here/../lib.sh"
# shellcheck source=e2e/show/lib.sh
. "$here/../show/lib.sh"
begin_run "${2:?work folder}" 800x600 Xvfb xdotool import convert xev sox lame

red=C81E28 green=1EA03C blue=0000FF
convert -size 400x600 xc:"#$red" -size 400x600 xc:"#$green" +append "$work/first.png"
# The same halves with a 10 x 10 blue corner: shown at its own size, the corner is at the
# screen's top left, one device pixel per picture pixel.
convert "$work/first.png" -fill "#$blue" -draw 'rectangle 0,0 9,9' "$work/corner.png"
convert -size 800x600 xc:'rgb(20,40,220)' "$work/second.png"

# settings [lines...]: a still time of 30 s, fast transitions, the first picture, and the
# given lines (in section "Set", unless they open a section of their own).
settings() {
    printf '%s\n' "[Set]" ImageInterval=30 EffectSpeed2=1 ImageSequence=0 "$@" \
        "[Pictures]" "$work/first.png=1" "$work/second.png=1"
}

first_picture_in() {
    pixels_are "$1" "$red" 0,0 399,0 200,300 399,599 &&
        pixels_are "$1" "$green" 400,0 799,0 600,300 799,599
}

# shows_first_picture <window name>: the show's window appears and, a second later, the
# screen shows the first picture.
shows_first_picture() {
    find_window "$1" >/dev/null || return 1
    sleep 1
    screenshot "$work/shot.png"
    first_picture_in "$work/shot.png"
}

# --- names ------------------------------------------------------------------------------
for name in "St. Ives" "Sunset v1.2"; do
    saver=$(make_saver "$work/$name" "$name" "$(settings)")
    start_saver "$saver" /s
    check "\"$name\" reads \"$name.002\" and shows its pictures" shows_first_picture "$name"
    stop_saver
    check "\"$name\": no other settings file appears" \
        test "$(find "$work/$name" -name '*.002' | wc -l)" -eq 1
done

saver=$(make_saver "$work/path" "Path Saver" "$(settings)")
(
    cd /
    PATH="$work/path:$PATH" exec "Path Saver" /s >>"$work/saver.log" 2>&1
) &
saver_pid=$!
check "a saver started by bare name through PATH reads its own settings" shows_first_picture "Path Saver"
stop_saver

# --- drawing ----------------------------------------------------------------------------
saver=$(make_saver "$work/transparent" "Glass Saver" "$(settings TransparentMode=1 TransparentModeColor=16711935)")
start_saver "$saver" /s
check "TransparentMode leaves out only its colour: the pictures appear" shows_first_picture "Glass Saver"
stop_saver

corner_at_top_left() {
    find_window "Scaled Saver" >/dev/null || return 1
    sleep 1
    screenshot "$work/scaled.png"
    pixels_are "$work/scaled.png" "$blue" 0,0 9,9 && pixels_are "$work/scaled.png" "$red" 10,10 10,0 0,10 399,599 &&
        pixels_are "$work/scaled.png" "$green" 400,0 799,599
}
saver=$(make_saver "$work/scaled" "Scaled Saver" "[Set]" ImageInterval=30 EffectSpeed2=1 ImageSize=1 \
    "[Pictures]" "$work/corner.png=1")
QT_SCALE_FACTOR=2 start_saver "$saver" /s
check "with a scale factor of 2 \"Original Size\" shows the picture pixel for pixel" corner_at_top_left
stop_saver

# --- music ------------------------------------------------------------------------------
sox -n -r 44100 -c 1 "$work/tone.wav" synth 2 sine 440 vol 0.5
lame --quiet "$work/tone.wav" "$work/tone.mp3"

# mp3_case <saver link> <output wav>: the show with the tone as its music, ended by a key
# once the tone is over.
mp3_case() {
    IMAGESAVER_MPEG_OUTPUT="wav:$2" start_saver "$1" /s
    find_window "$(basename "$1")" >/dev/null || return 1
    sleep 3
    xdotool key x
    wait_exit 5 0 && tone_written "$2"
}
music_lines=(PlayMusic=1 LoopMusic=0 RandomMusic=0 "[Music]" "$work/tone.mp3=1")
saver=$(make_saver "$work/mp3" "Tone Saver" "$(settings "${music_lines[@]}")")
check "MP3 music plays through the library beside the real program" mp3_case "$saver" "$work/mp3.wav"

if [ -n "$build" ]; then
    if cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1; then
        saver=$(prog="$work/prefix/bin/imagesaver" make_saver "$work/installed" "Installed Saver" \
            "$(settings "${music_lines[@]}")")
        check "an installed saver plays MP3 music through the installed library" \
            mp3_case "$saver" "$work/installed.wav"
        check "cmake --install puts the man pages and the xscreensaver entry in place" \
            test -s "$work/prefix/share/man/man1/imagesaver.1" -a -s "$work/prefix/share/man/man1/imagesaver-tool.1" \
            -a -s "$work/prefix/share/xscreensaver/config/imagesaver.xml" -a -x "$work/prefix/bin/imagesaver-tool"
    else
        check "cmake --install works ($(tail -3 "$work/install.log"))" false
    fi
fi

# --- signals ----------------------------------------------------------------------------
make_wav "$work/long.wav" 100 441000
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/audio.raw"
for signal in TERM INT HUP; do
    saver=$(make_saver "$work/signal-$signal" "Signal Saver" "$(settings PlayMusic=1 LoopMusic=1 "[Music]" "$work/long.wav=1")")
    start_saver "$saver" /s
    if find_window "Signal Saver" >/dev/null; then
        sleep 1
        kill -s "$signal" "$saver_pid"
        check "SIG$signal ends a show with music, exit code 0" wait_exit 5 0
    else
        check "SIG$signal: the show's window appears" false
    fi
    stop_saver
done
export SDL_AUDIODRIVER=dummy
unset SDL_DISKAUDIOFILE

# --- the command line -------------------------------------------------------------------
no_display() {
    local out code=0
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 10 "$1" /s 2>&1) || code=$?
    echo "    exit $code: $out" >&2
    [ "$code" -eq 1 ] && [[ "$out" == *"WAYLAND_DISPLAY is not set, and DISPLAY is not set"* ]]
}
saver=$(make_saver "$work/headless" "Headless Saver" "$(settings)")
check "without a display /s says so, naming WAYLAND_DISPLAY and DISPLAY, exit code 1" no_display "$saver"
no_x_display() {
    local out code=0
    out=$(env -u DISPLAY QT_QPA_PLATFORM=xcb timeout 10 "$1" /s 2>&1) || code=$?
    echo "    exit $code: $out" >&2
    [ "$code" -eq 1 ] && [[ "$out" == *'QT_QPA_PLATFORM "xcb": DISPLAY is not set'* ]]
}
check "QT_QPA_PLATFORM=xcb without DISPLAY says so, exit code 1" no_x_display "$saver"

# An X server that resets itself when its last client leaves (Xvfb's default): the check
# for a display must not be that last client just before Qt connects. Started six times in
# a row, each start must reach its window.
on_resetting_server() {
    local fifo display="" i pid
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$fifo" >"$work/reset-xvfb.log" 2>&1 &
    local xvfb=$!
    read -r -t 10 display <"$fifo" || true
    rm -f "$fifo"
    [ -n "$display" ] || return 1
    for i in 1 2 3 4 5 6; do
        DISPLAY=:$display "$1" /s >>"$work/reset.log" 2>&1 &
        pid=$!
        sleep 1.5
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    kill "$xvfb"
    wait "$xvfb" 2>/dev/null
    ! grep -i "display" "$work/reset.log" >&2
}
check "on an X server that resets when its last client leaves, every start connects" on_resetting_server "$saver"

information() {
    local out
    out=$(timeout 10 "$saver" "$1") || return 1
    [[ "$out" == *"$2"* ]] && ! xdotool search --onlyvisible --name "Headless Saver" >/dev/null 2>&1
}
check "--help prints the usage, exit 0, no window" information --help "usage:"
check "-h prints the usage" information -h "-window-id"
check "--version prints the version" information --version "imagesaver "

# inside <png> <x0> <y0>: the first picture, shrunk into a 320 x 240 window whose inside
# starts at (x0, y0).
inside() {
    pixels_are "$1" "$red" "$(($2 + 10)),$(($3 + 10))" "$(($2 + 150)),$(($3 + 230))" &&
        pixels_are "$1" "$green" "$(($2 + 170)),$(($3 + 10))" "$(($2 + 310)),$(($3 + 230))"
}
window_id_case() {
    sleep 1.5
    screenshot "$work/window-id.png"
    inside "$work/window-id.png" 102 102 && still_running
}
saver=$(make_saver "$work/window-id" "Embedded Saver" "$(settings)")
start_host_window 320x240+100+100
if [ -n "$host_id" ]; then
    start_saver "$saver" -window-id "$host_id"
    check "-window-id <id> draws the show inside that window" window_id_case
    stop_host_window
    check "it ends when that window goes away" wait_exit 3 0
else
    check "a host window for -window-id" false
fi
stop_saver

# --- xscreensaver with two monitors: a copy per window, each drawing, one music --------
# host <geometry> <log>: an xev window; prints its id.
host() {
    local id="" _
    xev -geometry "$1" -event structure >"$2" 2>&1 &
    echo $! >>"$work/hosts.pid"
    for _ in $(seq 50); do
        id=$(sed -n 's/^Outer window is \(0x[0-9a-fA-F]*\).*/\1/p' "$2")
        [ -n "$id" ] && break
        sleep 0.1
    done
    printf '%s\n' "$id"
}
: >"$work/hosts.pid"
left=$(host 800x600+0+0 "$work/xev-left.log")
right=$(host 800x600+0+0 "$work/xev-right.log")
small=$(host 320x240+100+100 "$work/xev-small.log")
sleep 0.3
saver=$(make_saver "$work/monitors" "Monitor Saver" "$(settings "${music_lines[@]}")")
pids=()
for id in "$left" "$right" "$small"; do
    XSCREENSAVER_WINDOW=$id IMAGESAVER_MPEG_OUTPUT="wav:$work/music-$id.wav" "$saver" /s >>"$work/saver.log" 2>&1 &
    pids+=($!)
done
sleep 3
all_running() {
    local pid
    for pid in "${pids[@]}"; do kill -0 "$pid" 2>/dev/null || return 1; done
}
check "three copies in three xscreensaver windows all keep running" all_running
screenshot "$work/monitors.png"
check "the small window's copy draws its show" inside "$work/monitors.png" 102 102
for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
xargs kill <"$work/hosts.pid" 2>/dev/null
one_music() {
    local played=0 file
    for file in "$work"/music-*.wav; do
        [ -s "$file" ] && played=$((played + 1))
    done
    echo "    $played copies played music" >&2
    [ "$played" -eq 1 ] && [ ! -s "$work/music-$small.wav" ]
}
check "one copy plays the music, and never the one in a window smaller than a monitor" one_music

check "the sanitizers report nothing" no_sanitizer_reports "$work/saver.log"
finish
