#!/usr/bin/env bash
# The preview as the display settings meet it: the real program on an X server of its
# own, started with /p and the id of a host window made by preview-host-window.
#   - the live preview fills the host window with the saver's picture, and ends (exit
#     code 0) as soon as the host window is gone;
#   - the static preview shows its picture stretched to 152 x 112 at (4, 4) on black;
#   - a window id that names no window ends the program at once;
#   - /p without a window id opens the settings dialog; /p abc a preview of its own.
#
# usage: run.sh <imagesaver> <preview-host-window> <output folder>
# Screenshots are left in the output folder. Exit 77 when Xvfb, xwininfo or ImageMagick is
# missing (without xdotool the check of a host changing size is left out).
set -euo pipefail

prog=$(realpath "$1")
host_window=$(realpath "$2")
out=$3
# shellcheck source=e2e/lib.sh
. "$(dirname "$0")/../lib.sh"
rm -rf "$out"
begin_run "$out/work" 640x480 Xvfb xwininfo import convert

# A saver of one picture (solid red), and one whose preview is a fixed picture (solid blue).
convert -size 64x48 xc:'#FF0000' "$work/red.png"
convert -size 40x90 xc:'#0000FF' "$work/blue.png"
live=$(make_saver "$work/live" "Live Saver" "[Set]" "ImageSize=2" "EffectSpeed2=1" "BackgroundColor=0" \
  "Back_Mode_UseColor=0" "Back_Image_Filename=$work/blue.png" \
  "[Caption]" "Position=3" "[Pictures]" "$work/red.png=1")
static=$(make_saver "$work/static" "Static Saver" "[Set]" "Build_UseStaticPreview=1" \
  "Build_StaticImage=$work/blue.png" "[Pictures]" "$work/red.png=1")

# Starts a magenta host window of w x h at (x, y); sets host_pid and host_id.
start_host() {
  "$host_window" "$1" "$2" "$3" "$4" FF00FF >"$work/host.id" 2>"$work/host.err" &
  host_pid=$!
  # The id once its whole line is written.
  for _ in $(seq 100); do grep -qx '[0-9][0-9]*' "$work/host.id" 2>/dev/null && break; sleep 0.1; done
  host_id=$(cat "$work/host.id")
  [ -n "$host_id" ] || fail "the host window did not start (it said: $(cat "$work/host.err" 2>/dev/null))"
}

# Screenshots every 0.3 s, for at most 8 s, until the points show the colours expected;
# the last one stays as $out/<name>.png.
expect_screen() {  # name "x,y=RRGGBB"...
  local name=$1 points=() want=() got=""
  shift
  for pw in "$@"; do points+=("${pw%=*}"); want+=("${pw#*=}"); done
  for _ in $(seq 27); do
    screenshot "$out/$name.png"
    got=$(pixels "$out/$name.png" "${points[@]}")
    [ "$got" = "${want[*]}" ] && return 0
    sleep 0.3
  done
  fail "$name: at ${points[*]} the screen shows $got, expected ${want[*]}"
}

# Waits at most $1 seconds for the saver to end; its exit code in $ended_with.
expect_exit() {
  ended_within "$saver_pid" "$1" || fail "the saver still runs $1 s later"
  saver_pid=""
}

# Waits for a visible window of the process's display named $1 (a pattern of xwininfo's tree).
expect_window() {
  for _ in $(seq 50); do
    xwininfo -root -tree | grep -E "$1" && return 0
    sleep 0.2
  done
  xwininfo -root -tree >&2
  fail "no window $1 appeared"
}

# 1. The live preview fills a 160 x 120 host at (100, 80): the picture stretched to fit,
#    red up to the host's edges and nothing beyond them; no background picture (blue),
#    no caption.
start_host 160 120 100 80
saver_log="$work/live.err"
start_saver "$live" /p "$host_id"
expect_screen live_preview 101,81=FF0000 180,140=FF0000 258,198=FF0000 99,79=FFFFFF 260,200=FFFFFF 180,202=FFFFFF
# Nothing but the picture inside: no caption, no background picture.
colours=$(convert "$out/live_preview.png" -crop 159x119+101+81 -format %k info:)
[ "$colours" = 1 ] || fail "live_preview: $colours colours in the host, the picture alone expected"
# The host follows its owner's size, and the preview follows the host: at 240 x 160 the
# picture is fitted to the height, with black bands to the left and right.
if command -v xdotool >/dev/null; then
  xdotool windowsize "$host_id" 240 160
  expect_screen live_preview_resized 220,160=FF0000 101,81=000000 338,238=000000 340,240=FFFFFF
fi
stop_host_window
expect_exit 3
[ "$ended_with" -eq 0 ] || fail "the live preview ended with $ended_with: $(cat "$work/live.err")"

# 2. The static preview: blue at (4, 4) to (155, 115) of the host, black around it.
start_host 200 150 20 20
saver_log="$work/static.err"
start_saver "$static" /p "$host_id"
expect_screen static_preview 24,24=0000FF 175,135=0000FF 23,23=000000 176,136=000000 219,169=000000 20,20=000000 19,19=FFFFFF
stop_host_window
expect_exit 3
[ "$ended_with" -eq 0 ] || fail "the static preview ended with $ended_with: $(cat "$work/static.err")"

# 3. A window id that names no window: the program ends at once and says why.
saver_log="$work/nowindow.err"
start_saver "$live" /p 0x1fffff0
expect_exit 3
[ "$ended_with" -eq 0 ] || fail "/p with a missing window ended with $ended_with"
grep -q "no window" "$work/nowindow.err" || fail "/p with a missing window said: $(cat "$work/nowindow.err")"

# 4. /p without an id is the settings dialog; /p abc a preview window of its own.
saver_log="$work/dialog.err"
start_saver "$live" /p
expect_window 'Setting"' >/dev/null
xwininfo -root -tree | grep -q '"PreviewForm"' && fail "/p without an id opened a preview"
kill "$saver_pid"
expect_exit 3

saver_log="$work/toplevel.err"
start_saver "$live" /p abc
expect_window '"PreviewForm".*517x392' >/dev/null
screenshot "$out/toplevel_preview.png"
kill "$saver_pid"
expect_exit 3

no_sanitizer_reports "$work"/*.err || fail "the sanitizers reported"
echo "preview e2e: all checks passed; screenshots in $out"
