#!/usr/bin/env bash
# imagesaver-idle's Wayland sources against a compositor of idle notifications only
# (fake_idle_compositor.cpp) and a stand-in saver that notes its starts: each protocol is
# found, asked for the timeout in milliseconds, and its idle and resumed events start the
# show once per idle period; ext-idle-notify-v1 is preferred where both are offered; the
# compositor going away ends the starter and its show.
#
#   wayland_protocols.sh <imagesaver-idle> <fake-idle-compositor> <work folder>
#
# Exit 0 when every check holds, 1 when one fails.
set -u

idle=$(realpath "${1:?imagesaver-idle}")
compositor=$(realpath "${2:?fake-idle-compositor}")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=e2e/lib.sh
. "$here/../lib.sh"
# shellcheck source=e2e/show/lib.sh
. "$here/../show/lib.sh"
# shellcheck source=e2e/idle/lib.sh
. "$here/lib.sh"
work=${3:?work folder}
rm -rf "$work"
mkdir -p "$work/runtime"
chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"
unset DISPLAY WAYLAND_SOCKET

# The stand-in saver: a line when it starts and when it ends, which it does on SIGTERM or
# when the file "end" appears (as on a key).
saver="$work/Stand-in Saver"
cat >"$saver" <<SAVER
#!/bin/sh
echo "start \$*" >>"$work/shows"
trap 'echo term >>"$work/shows"; exit 0' TERM
while [ ! -e "$work/end" ]; do sleep 0.05; done
rm -f "$work/end"
echo end >>"$work/shows"
SAVER
chmod +x "$saver"

compositor_pid=""
stop_compositor() {
    stop_saver
    if [ -n "$compositor_pid" ]; then
        exec 3>&-
        kill "$compositor_pid" 2>/dev/null
        wait "$compositor_pid" 2>/dev/null
    fi
    compositor_pid=""
}
trap stop_compositor EXIT

# start_compositor <protocol flags...>: the compositor, its input on descriptor 3.
start_compositor() {
    rm -f "$work/compositor.log" "$work/to-compositor"
    mkfifo "$work/to-compositor"
    "$compositor" "$@" <"$work/to-compositor" >"$work/compositor.log" 2>&1 &
    compositor_pid=$!
    exec 3>"$work/to-compositor"
    for _ in $(seq 100); do [ -s "$work/compositor.log" ] && break; sleep 0.05; done
    WAYLAND_DISPLAY=$(head -n 1 "$work/compositor.log")
    export WAYLAND_DISPLAY
}

# compositor_says <pattern>: a line of the compositor's log matches, within 5 s.
compositor_says() {
    for _ in $(seq 100); do grep -q "$1" "$work/compositor.log" && return 0; sleep 0.05; done
    return 1
}

shows_are() {
    local want=$1 _
    for _ in $(seq 60); do [ "$(cat "$work/shows" 2>/dev/null)" = "$want" ] && return 0; sleep 0.05; done
    echo "    shows: $(tr '\n' '|' <"$work/shows" 2>/dev/null), not $(tr '\n' '|' <<<"$want")" >&2
    return 1
}

# run_protocol <flags> <request pattern> <source name>
run_protocol() {
    local flags=$1 request=$2 name=$3
    local -a offered
    read -ra offered <<<"$flags"
    rm -f "$work/shows"
    start_compositor "${offered[@]}"
    saver_log="$work/idle-${flags// /}.log"
    start_saver "$idle" --timeout 2 "$saver"
    check "$name: taken, asked for 2000 ms" compositor_says "^$request 2000$"
    check "$name: named on stderr" grep -q "^imagesaver-idle: $name tells the idle time" "$saver_log"
    echo idle >&3
    check "$name: idle starts the show" shows_are "start /s"
    # A key: the compositor says the user is back, the show ends.
    echo active >&3
    touch "$work/end"
    check "$name: the show ends" shows_are "start /s"$'\n'"end"
    sleep 0.3  # reaped
    echo idle >&3
    check "$name: idle again, the show again" shows_are "start /s"$'\n'"end"$'\n'"start /s"
    # The show ends without input (an error): no show until the user has been back.
    touch "$work/end"
    check "$name: the show ends by itself" shows_are "start /s"$'\n'"end"$'\n'"start /s"$'\n'"end"
    sleep 0.3
    echo idle >&3  # a repeated idle (no resumed between), which a compositor should not send
    sleep 0.5
    check "$name: no show without the user's return" shows_are "start /s"$'\n'"end"$'\n'"start /s"$'\n'"end"
    echo active >&3
    echo idle >&3
    local three="start /s"$'\n'"end"$'\n'"start /s"$'\n'"end"$'\n'"start /s"
    check "$name: back and idle: the show" shows_are "$three"
    exec 3>&-
    kill "$compositor_pid"
    wait "$compositor_pid" 2>/dev/null
    compositor_pid=""
    check "$name: the compositor gone, the starter ends (exit 1)" wait_exit 5 1
    check "$name: ...and its show" shows_are "$three"$'\n'"term"
}

run_protocol "--ext" ext_idle_notification "ext-idle-notify-v1 (Wayland)"
run_protocol "--kde" org_kde_kwin_idle_timeout "org_kde_kwin_idle (Wayland)"
run_protocol "--ext --kde" ext_idle_notification "ext-idle-notify-v1 (Wayland)"
kde_not_asked() {
    ! grep -q org_kde "$work/compositor.log"
}
check "of the two, only ext-idle-notify-v1 was asked" kde_not_asked

check "the sanitizers report nothing" no_sanitizer_reports "$work"/idle-*.log
finish
