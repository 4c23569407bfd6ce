#!/usr/bin/env bash
# The settings dialog as a user meets it: the real program on an X server of its own,
# started with /c and with no argument on a prepared saver folder. Each start shows the
# dialog, a screenshot of each page is taken, one check box is changed by keyboard, and
# a click on "&OK" must end the program with the new value in the settings file.
#
# usage: run.sh <imagesaver program> <output folder>
# The screenshots are left in the output folder. Exit 77 when Xvfb, xdotool or
# ImageMagick (import, compare) is missing.
set -euo pipefail

program=$(realpath "$1")
out=$2
for tool in Xvfb xdotool import compare; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done

rm -rf "$out"
mkdir -p "$out"
work="$out/work"
mkdir -p "$work"

xvfb_pid=""
saver_pid=""
cleanup() {
  [ -n "$saver_pid" ] && kill "$saver_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# An X server on a free display: Xvfb picks the number and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb gave no display number"
export DISPLAY=":$(head -n1 "$work/display")"

# The program's environment: its own registry file (the install folder with the readme)
# and its own runtime folder, so the single-instance lock of a saver running elsewhere
# on this machine cannot end it silently.
export QT_QPA_PLATFORM=xcb
export IMAGESAVER_REGISTRY="$work/registry.ini"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$work/install"
# A sanitized build reports on its own code: the desktop libraries' own leaks at exit
# (the session bus, fonts) are not ours.
printf 'leak:libdbus-1.so\nleak:libfontconfig.so\n' >"$work/lsan.supp"
export LSAN_OPTIONS="suppressions=$work/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
printf '[Software\\Quendal\\Sunset Saver]\n@=%s\n' "$work/install/" >"$IMAGESAVER_REGISTRY"
printf 'Sunset Saver\r\n\r\nPictures of evenings by the sea.\r\n' >"$work/install/readme.txt"

# The dialog's client area is 503 x 350 and has no frame under a bare X server, so its
# controls sit at fixed places inside the window.
readonly inert="250 20"      # inside the header frame, beside the title
readonly ok_button="356 327" # the middle of "&OK" at (319, 315), 75 x 25

shoot() {
  local window=$1 name=$2
  eval "$(xdotool getwindowgeometry --shell "$window")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out/$name.png"
}

run_dialog() {
  local name=$1
  shift
  local saver="$work/$name"
  mkdir -p "$saver"
  ln -s "$program" "$saver/Sunset Saver.scr"
  # Only a few keys: OK must write every key the dialog owns, and keep the others.
  printf '[Set]\r\nScrName=Sunset Saver\r\nAuthor=Ann Lee\r\nWebsite=http://www.sunset.example/\r\nImageInterval=7\r\nMouseMove=0\r\nMousePress=1\r\nKeyboardPress=0\r\nUnknown=kept\r\n' \
    >"$saver/Sunset Saver.002"

  "$saver/Sunset Saver.scr" "$@" >"$work/$name.log" 2>&1 &
  saver_pid=$!
  local window
  window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Image Saver Setting$' | head -n1) ||
    fail "$name: no dialog window ($(cat "$work/$name.log"))"
  sleep 0.5  # the first paint

  shoot "$window" "$name-options"
  # With no window manager a click makes the dialog the active window. It opens with the
  # focus on the tab bar, so the arrow key turns to the next page.
  xdotool mousemove --window "$window" $inert click 1
  xdotool key Right
  sleep 0.3
  # Tab leads into the page to "Mouse Move Event"; the space bar checks it.
  xdotool key Tab space
  sleep 0.3
  shoot "$window" "$name-exit-conditions"
  # From inside a page, Ctrl+Tab turns to the next one.
  xdotool key ctrl+Tab
  sleep 0.3
  shoot "$window" "$name-readme"

  # A page turned over changes thousands of pixels; a moved focus frame only a few.
  local a b
  for pair in options:exit-conditions exit-conditions:readme options:readme; do
    a=${pair%%:*} b=${pair#*:}
    changed=$(compare -metric AE "$out/$name-$a.png" "$out/$name-$b.png" null: 2>&1 || true)
    [ "${changed%% *}" -gt 2000 ] 2>/dev/null || fail "$name: the pages $a and $b look alike ($changed pixels differ)"
  done

  xdotool mousemove --window "$window" $ok_button click 1
  for _ in $(seq 100); do
    kill -0 "$saver_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$saver_pid" 2>/dev/null && fail "$name: the program did not end after OK"
  saver_pid=""
  if grep -q "ERROR: AddressSanitizer\|ERROR: LeakSanitizer\|runtime error:" "$work/$name.log"; then
    fail "$name: the sanitizers reported:
$(cat "$work/$name.log")"
  fi

  local file="$saver/Sunset Saver.002"
  local expected
  for expected in MouseMove=1 MousePress=1 KeyboardPress=0 ImageInterval=7 EffectSpeed2=3 ForceHide=1 \
    Unknown=kept; do
    grep -q "^$expected"$'\r'"\$" "$file" || fail "$name: '$expected' is not in the settings file:
$(cat "$file")"
  done
  echo "$name: dialog shown, three pages photographed, OK wrote the settings"
}

run_dialog configure /c
run_dialog no-argument
echo "screenshots in $out"
