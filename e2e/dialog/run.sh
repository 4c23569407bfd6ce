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

prog=$(realpath "$1")
out=$2
# shellcheck source=e2e/lib.sh
. "$(dirname "$0")/../lib.sh"
rm -rf "$out"
begin_run "$out/work" 1024x768 Xvfb xdotool import compare

# The program's registry names the install folder with the readme.
mkdir -p "$work/install"
printf '[Software\\Quendal\\Sunset Saver]\n@=%s\n' "$work/install/" >"$IMAGESAVER_REGISTRY"
printf 'Sunset Saver\r\n\r\nPictures of evenings by the sea.\r\n' >"$work/install/readme.txt"

# The dialog's client area is 503 x 350 and has no frame under a bare X server, so its
# controls sit at fixed places inside the window.
readonly inert="250 20"      # inside the header frame, beside the title
readonly ok_button="356 327" # the middle of "&OK" at (319, 315), 75 x 25

run_dialog() {
  local name=$1
  shift
  local saver
  # Only a few keys: OK must write every key the dialog owns, and keep the others.
  saver=$(make_saver "$work/$name" "Sunset Saver.scr" $'[Set]\r\nScrName=Sunset Saver\r\nAuthor=Ann Lee\r\nWebsite=http://www.sunset.example/\r\nImageInterval=7\r\nMouseMove=0\r\nMousePress=1\r\nKeyboardPress=0\r\nUnknown=kept\r')

  saver_log="$work/$name.log"
  start_saver "$saver" "$@"
  local window
  window=$(find_window 'Image Saver Setting' 20) || fail "$name: no dialog window ($(cat "$saver_log"))"
  sleep 0.5  # the first paint

  screenshot "$out/$name-options.png" "$window"
  # With no window manager a click makes the dialog the active window. It opens with the
  # focus on the tab bar, so the arrow key turns to the next page.
  xdotool mousemove --window "$window" $inert click 1
  xdotool key Right
  sleep 0.3
  # Tab leads into the page to "Mouse Move Event"; the space bar checks it.
  xdotool key Tab space
  sleep 0.3
  screenshot "$out/$name-exit-conditions.png" "$window"
  # From inside a page, Ctrl+Tab turns to the next one.
  xdotool key ctrl+Tab
  sleep 0.3
  screenshot "$out/$name-readme.png" "$window"

  # A page turned over changes thousands of pixels; a moved focus frame only a few.
  local a b
  for pair in options:exit-conditions exit-conditions:readme options:readme; do
    a=${pair%%:*} b=${pair#*:}
    changed=$(compare -metric AE "$out/$name-$a.png" "$out/$name-$b.png" null: 2>&1 || true)
    [ "${changed%% *}" -gt 2000 ] 2>/dev/null || fail "$name: the pages $a and $b look alike ($changed pixels differ)"
  done

  xdotool mousemove --window "$window" $ok_button click 1
  ended_within "$saver_pid" 10 || fail "$name: the program did not end after OK"
  saver_pid=""
  no_sanitizer_reports "$saver_log" || fail "$name: the sanitizers reported"
  [ "$ended_with" -eq 0 ] || fail "$name: OK ended the program with exit code $ended_with"

  local file="$work/$name/Sunset Saver.002"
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
