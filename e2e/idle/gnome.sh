#!/usr/bin/env bash
# imagesaver-idle on GNOME, against a stand-in of GNOME's idle monitor and session manager
# (mutter_idle_monitor.py) on a private session bus, with the show on an X server of its
# own (Xvfb): the starter takes the idle monitor before the X server's counter, the show
# starts when the monitor's watch fires and again after the user came back and left, an
# idle inhibitor holds it back, and the monitor leaving the bus ends the starter.
#
#   gnome.sh <imagesaver program> <work folder>
#
# Exit 0 when every check holds, 1 when one fails, 77 when a tool is missing.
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
begin_run "${2:?work folder}" 800x600 Xvfb xdotool import convert dbus-daemon dbus-send pgrep
/usr/bin/python3 -c "import dbus, gi" 2>/dev/null || { echo "skip: python3-dbus or python3-gi is missing" >&2; exit 77; }
export IMAGESAVER_MPEG_OUTPUT=dummy

bus_pid=""
monitor_pid=""
stop_bus() {
    stop_all
    [ -n "$monitor_pid" ] && kill "$monitor_pid" 2>/dev/null
    [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null
    wait 2>/dev/null
}
trap stop_bus EXIT

# A session bus of the run's own, and the stand-in on it.
bus_info=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || fail "no session bus"
DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus_info")
bus_pid=$(sed -n 2p <<<"$bus_info")
export DBUS_SESSION_BUS_ADDRESS
/usr/bin/python3 "$here/mutter_idle_monitor.py" >"$work/monitor.log" 2>&1 &
monitor_pid=$!
for _ in $(seq 100); do grep -q '^ready' "$work/monitor.log" && break; sleep 0.05; done
grep -q '^ready' "$work/monitor.log" || fail "the stand-in did not start: $(cat "$work/monitor.log")"

# tell <method> [args...]: a call to the stand-in's control object.
tell() {
    dbus-send --session --print-reply --dest=org.gnome.Mutter.IdleMonitor /org/imagesaver/Test \
        "org.imagesaver.Test.$1" "${@:2}" >/dev/null
}

red=C81E28
saver=$(make_photo_saver "$work/savers" "Gnome Photos" "$red") || fail "no saver"

tell Input
since=$(ms_now)
saver_log="$work/idle.log"
start_saver "$idle" --timeout 2 "$saver"
uses_the_monitor() {
    for _ in $(seq 40); do grep -q "tells the idle time" "$work/idle.log" && break; sleep 0.05; done
    grep -q "^imagesaver-idle: org.gnome.Mutter.IdleMonitor (GNOME, D-Bus) tells the idle time" "$work/idle.log" &&
        grep -q "^AddIdleWatch 2000 " "$work/monitor.log"
}
check "it takes GNOME's idle monitor, with a 2000 ms watch" uses_the_monitor
check "the show starts when the watch fires" show_starts_within 10 "$since" 1800
the_photo_shows() {
    find_window "Gnome Photos" 8 >/dev/null || return 1
    sleep 1
    screenshot "$work/show.png"
    pixels_are "$work/show.png" "$red" 10,10 400,300 790,590
}
check "it shows the photo" the_photo_shows

# A key: the show ends, and the monitor sees the input as GNOME's would.
xdotool key x
tell Input
since=$(ms_now)
check "a key ends it" show_ends_within 5
check "the user-active watch fired" grep -q "^fire active" "$work/monitor.log"
check "it starts again after another 2 s without input" show_starts_within 10 "$since" 1800

# A show ended from outside, without input: none again until the user comes back.
kill "$(show_pid)"
check "SIGTERM ends the show" show_ends_within 5
check "a show ended without input is not started again" no_show_for 4

# A film plays: the session manager reports an idle inhibitor.
tell SetInhibited boolean:true
tell Input
check "no show while an idle inhibitor holds" no_show_for 5
check "the session manager was asked" grep -q "^IsInhibited 8 -> True" "$work/monitor.log"
tell SetInhibited boolean:false
since=$(ms_now)
check "once it is released, the show after 2 s more" show_starts_within 10 "$since" 1500

monitor_leaves() {
    local show
    show=$(show_pid) || return 1
    tell Quit
    idle_ends_with 8 1 && ! kill -0 "$show" 2>/dev/null &&
        grep -q "GNOME's idle monitor left the session bus" "$work/idle.log"
}
check "the monitor leaving the bus ends the starter (exit 1) and its show" monitor_leaves

check "the sanitizers report nothing" no_sanitizer_reports "$work/idle.log" "$work/new.log"
finish
