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

program=$(realpath "$1")
host_window=$(realpath "$2")
out=$3
for tool in Xvfb xwininfo import convert; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done

rm -rf "$out"
mkdir -p "$out/work"
work="$out/work"

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# An X server on a free display with a white root: Xvfb picks the number, writes it to fd 3.
Xvfb -displayfd 3 -screen 0 640x480x24 -wr -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"
# A lock and a registry of this run's own, so nothing outside disturbs it or is disturbed.
export XDG_RUNTIME_DIR="$work/runtime" IMAGESAVER_REGISTRY="$work/registry.ini"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset XSCREENSAVER_WINDOW
# The test runner may ask Qt for its offscreen platform; a host window needs the X server.
export QT_QPA_PLATFORM=xcb
# A sanitized build reports on its own code: the desktop libraries' own leaks at exit
# (the session bus, fonts) are not ours.
printf 'leak:libdbus-1.so\nleak:libfontconfig.so\n' >"$work/lsan.supp"
export LSAN_OPTIONS="suppressions=$work/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

# A saver of one picture (solid red), and one whose preview is a fixed picture (solid blue).
make_saver() {  # folder name settings...
  local folder=$1 name=$2
  shift 2
  mkdir -p "$folder"
  ln -sf "$program" "$folder/$name"
  printf '%s\n' "$@" >"$folder/$name.002"
}
convert -size 64x48 xc:'#FF0000' "$work/red.png"
convert -size 40x90 xc:'#0000FF' "$work/blue.png"
make_saver "$work/live" "Live Saver" "[Set]" "ImageSize=2" "EffectSpeed2=1" "BackgroundColor=0" \
  "Back_Mode_UseColor=0" "Back_Image_Filename=$work/blue.png" \
  "[Caption]" "Position=3" "[Pictures]" "$work/red.png=1"
make_saver "$work/static" "Static Saver" "[Set]" "Build_UseStaticPreview=1" \
  "Build_StaticImage=$work/blue.png" "[Pictures]" "$work/red.png=1"
live="$work/live/Live Saver"
static="$work/static/Static Saver"

# Starts a magenta host window of w x h at (x, y); sets host_pid and host_id.
start_host() {
  "$host_window" "$1" "$2" "$3" "$4" FF00FF >"$work/host.id" &
  host_pid=$!
  pids+=("$host_pid")
  for _ in $(seq 50); do [ -s "$work/host.id" ] && break; sleep 0.1; done
  host_id=$(cat "$work/host.id")
  [ -n "$host_id" ] || fail "the host window did not start"
}

# The colours (RRGGBB) of the screen at the points "x,y" given, one line.
pixels() {
  local shot=$1 format=""
  shift
  for p in "$@"; do format+="%[hex:p{$p}] "; done
  convert "$shot" -format "${format% }" info:
}

# Screenshots every 0.3 s, for at most 8 s, until the points show the colours expected;
# the last one stays as $out/<name>.png.
expect_screen() {  # name "x,y=RRGGBB"...
  local name=$1 points=() want=() got=""
  shift
  for pw in "$@"; do points+=("${pw%=*}"); want+=("${pw#*=}"); done
  for _ in $(seq 27); do
    import -window root "$out/$name.png"
    got=$(pixels "$out/$name.png" "${points[@]}")
    [ "$got" = "${want[*]}" ] && return 0
    sleep 0.3
  done
  fail "$name: at ${points[*]} the screen shows $got, expected ${want[*]}"
}

# Waits at most $2 seconds for process $1 to end; its exit code in $ended_with.
expect_exit() {
  local pid=$1 seconds=$2
  for _ in $(seq $((seconds * 10))); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "process $pid still runs $seconds s later"
  ended_with=0
  wait "$pid" || ended_with=$?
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
"$live" /p "$host_id" 2>"$work/live.err" &
saver=$!
pids+=("$saver")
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
kill "$host_pid"
expect_exit "$saver" 3
[ "$ended_with" -eq 0 ] || fail "the live preview ended with $ended_with: $(cat "$work/live.err")"

# 2. The static preview: blue at (4, 4) to (155, 115) of the host, black around it.
start_host 200 150 20 20
"$static" /p "$host_id" 2>"$work/static.err" &
saver=$!
pids+=("$saver")
expect_screen static_preview 24,24=0000FF 175,135=0000FF 23,23=000000 176,136=000000 219,169=000000 20,20=000000 19,19=FFFFFF
kill "$host_pid"
expect_exit "$saver" 3
[ "$ended_with" -eq 0 ] || fail "the static preview ended with $ended_with: $(cat "$work/static.err")"

# 3. A window id that names no window: the program ends at once and says why.
"$live" /p 0x1fffff0 2>"$work/nowindow.err" &
saver=$!
expect_exit "$saver" 3
[ "$ended_with" -eq 0 ] || fail "/p with a missing window ended with $ended_with"
grep -q "no window" "$work/nowindow.err" || fail "/p with a missing window said: $(cat "$work/nowindow.err")"

# 4. /p without an id is the settings dialog; /p abc a preview window of its own.
"$live" /p 2>"$work/dialog.err" &
saver=$!
pids+=("$saver")
expect_window 'Setting"' >/dev/null
xwininfo -root -tree | grep -q '"PreviewForm"' && fail "/p without an id opened a preview"
kill "$saver"
expect_exit "$saver" 3

"$live" /p abc 2>"$work/toplevel.err" &
saver=$!
pids+=("$saver")
expect_window '"PreviewForm".*517x392' >/dev/null
import -window root "$out/toplevel_preview.png"
kill "$saver"
expect_exit "$saver" 3

if grep -l "ERROR: AddressSanitizer\|ERROR: LeakSanitizer\|runtime error:" "$work"/*.err; then
  fail "the sanitizers reported: $(cat "$work"/*.err)"
fi
echo "preview e2e: all checks passed; screenshots in $out"
