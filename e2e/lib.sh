# shellcheck shell=bash disable=SC2154  # $prog is the caller's
# Helpers of the end-to-end runs (the dialog, the preview, the show) and of the show's
# benchmark: an X server of the run's own, saver folders, one saver process at a time,
# windows and exits waited for, screenshots and pixel checks, sanitizer reports.
# Sourced; the caller sets $prog (the program), begin_run sets $work (the work folder).
# The functions work on the globals below and stay safe under `set -euo pipefail`.

# shellcheck disable=SC2034  # the callers read host_id and ended_with
xvfb_pid=""
saver_pid=""
saver_log=""   # where start_saver writes; empty: $work/saver.log
host_pid=""
host_id=""
ended_with=""

# fail <message>: ends the run as failed.
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# require_tools <tool...>: false, with a word on the first missing one, when any is missing.
require_tools() {
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "skip: $tool is not installed" >&2
            return 1
        fi
    done
}

# start_xvfb <width>x<height>: Xvfb on a display it picks itself (white root: an uncovered
# screen shows; no reset between two clients, when a saver starting then could not
# connect), and the programs' environment: their own lock folder and registry, real
# windows on that display and the sanitizers' view of the desktop libraries.
start_xvfb() {
    local size=$1 fifo display=""
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -wr -noreset -nolisten tcp 3>"$fifo" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    read -r -t 10 display <"$fifo" || true
    rm -f "$fifo"
    if [ -z "$display" ]; then
        echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2
        return 1
    fi
    export DISPLAY=:$display
    # The lock is shared by every saver of this kind: keep ours away from other runs.
    export XDG_RUNTIME_DIR="$work/runtime"
    mkdir -p "$XDG_RUNTIME_DIR"
    chmod 700 "$XDG_RUNTIME_DIR"
    export IMAGESAVER_REGISTRY="$work/registry.ini"
    : >"$IMAGESAVER_REGISTRY"
    export SDL_AUDIODRIVER=dummy
    # No session bus here: without an address libdbus would start one through the X server,
    # forking from a thread of the sanitized program, and a child forked while another thread
    # holds the sanitizer's allocator lock hangs before it can exec, and the saver with it.
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"
    # Real windows on that display, whatever the test run chose for the unit tests.
    export QT_QPA_PLATFORM=xcb
    unset XSCREENSAVER_WINDOW
    # A sanitized build reports on its own code: the desktop libraries' own leaks at exit
    # (the session bus, fonts) are not ours.
    printf 'leak:libdbus-1.so\nleak:libfontconfig.so\n' >"$work/lsan.supp"
    export LSAN_OPTIONS="suppressions=$work/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
}

# begin_run <work folder> <width>x<height> <tool...>: a run in a fresh work folder with an
# X server of its own, all of it ended at exit; exit code 77 when a tool is missing.
begin_run() {
    work=$1
    local size=$2
    shift 2
    require_tools "$@" || exit 77
    rm -rf "$work"
    mkdir -p "$work"
    start_xvfb "$size" || fail "no X server"
    trap stop_all EXIT
}

# The EXIT trap: nothing of the run outlives it, and its exit code stays the run's.
stop_all() {
    stop_saver
    stop_host_window
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    xvfb_pid=""
}

# make_saver <folder> <program name> <settings lines...>: a saver installed as the README
# says: a link to the program, named after the saver, in a folder of its own beside its
# settings file (the name without ".scr", then ".002"); the program and its decoder
# library stay where they are. Prints the link's path.
make_saver() {
    local folder=$1 name=$2
    shift 2
    mkdir -p "$folder"
    ln -sf "$prog" "$folder/$name"
    printf '%s\n' "$@" >"$folder/${name%.scr}.002"
    printf '%s\n' "$folder/$name"
}

# start_saver <command...>: in the background, its output added to $saver_log.
start_saver() {
    "$@" >>"${saver_log:-$work/saver.log}" 2>&1 &
    saver_pid=$!
}

# stop_saver: SIGTERM, and SIGKILL when the saver is still there 5 s later.
stop_saver() {
    if [ -n "$saver_pid" ] && kill -0 "$saver_pid" 2>/dev/null; then
        kill "$saver_pid" 2>/dev/null || true
        ended_within "$saver_pid" 5 || kill -9 "$saver_pid" 2>/dev/null || true
        wait "$saver_pid" 2>/dev/null || true
    fi
    saver_pid=""
}

still_running() {
    [ -n "$saver_pid" ] && kill -0 "$saver_pid" 2>/dev/null
}

stop_host_window() {
    if [ -n "$host_pid" ]; then
        kill "$host_pid" 2>/dev/null || true
        wait "$host_pid" 2>/dev/null || true
    fi
    host_pid=""
}

# ended_within <pid> <seconds>: true once the process has ended within the time; its
# exit code goes to ended_with.
ended_within() {
    local pid=$1 seconds=$2 _
    for _ in $(seq $((seconds * 20))); do
        if ! kill -0 "$pid" 2>/dev/null; then
            ended_with=0
            wait "$pid" || ended_with=$?
            return 0
        fi
        sleep 0.05
    done
    return 1
}

# wait_exit <seconds> <code>: the saver ends within the time, with that exit code.
wait_exit() {
    ended_within "$saver_pid" "$1" || return 1
    saver_pid=""
    [ "$ended_with" -eq "$2" ]
}

# find_window <name> [seconds]: prints the id of a visible window of that exact name
# (a regular expression), once there is one (5 s at most).
find_window() {
    local ids
    ids=$(timeout "${2:-5}" xdotool search --sync --onlyvisible --name "^$1\$") || return 1
    printf '%s\n' "${ids%%$'\n'*}"
}

# screenshot <png> [window]: the screen, or only the window's part of it.
screenshot() {
    # shellcheck disable=SC2034  # all that xdotool's geometry sets, kept local
    local png=$1 window=${2:-} WINDOW X Y WIDTH HEIGHT SCREEN
    if [ -z "$window" ]; then
        import -window root "$png"
        return
    fi
    eval "$(xdotool getwindowgeometry --shell "$window")"
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$png"
}

# pixels <png> x,y...: the colours (RRGGBB) at the points, on one line.
pixels() {
    local png=$1 format="" point
    shift
    for point in "$@"; do format+="%[hex:p{$point}] "; done
    convert "$png" -format "${format% }" info:
}

# pixels_are <png> <RRGGBB> x,y...: every listed pixel has the colour.
pixels_are() {
    local png=$1 want=$2 got expected="" point
    shift 2
    got=$(pixels "$png" "$@")
    for point in "$@"; do expected+="$want "; done
    if [ "$got" != "${expected% }" ]; then
        echo "    at $* the screen shows $got, not $want" >&2
        return 1
    fi
}

# no_sanitizer_reports <log...>: true when no log holds a report of the sanitizers; the
# logs that do are shown.
no_sanitizer_reports() {
    local log clean=0
    for log in "$@"; do
        if grep -q "ERROR: AddressSanitizer\|ERROR: LeakSanitizer\|runtime error:" "$log" 2>/dev/null; then
            echo "--- the sanitizers in $log:" >&2
            cat "$log" >&2
            clean=1
        fi
    done
    return "$clean"
}
