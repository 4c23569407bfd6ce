# Helpers of the show's end-to-end checks: one Xvfb display, saver folders, one saver
# process at a time, screenshots and pixel checks, and a tally of the checks.
# Sourced by run.sh (and by the benchmark); every function works on the globals below.

passed=0
failed=0
xvfb_pid=""
saver_pid=""
host_pid=""
host_id=""

require_tools() {
    local tool
    for tool in Xvfb xdotool import convert xev; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "skip: $tool is not installed" >&2
            return 1
        fi
    done
}

# Starts Xvfb on a display it picks itself (white root: an uncovered screen shows; no
# reset between two clients, when a saver starting then could not connect), and
# gives the savers a lock folder and a registry of their own.
start_xvfb() {
    local size=$1 fifo display
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -wr -noreset -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    xvfb_pid=$!
    read -r -t 10 display <"$fifo"
    rm -f "$fifo"
    if [ -z "$display" ]; then
        echo "skip: Xvfb did not start" >&2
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
    # Real windows on that display, whatever the test run chose for the unit tests.
    export QT_QPA_PLATFORM=xcb
    unset XSCREENSAVER_WINDOW
    # A sanitized build reports on its own code: the desktop libraries' own leaks at exit
    # (the session bus, fonts) are not ours.
    printf 'leak:libdbus-1.so\nleak:libfontconfig.so\n' >"$work/lsan.supp"
    export LSAN_OPTIONS="suppressions=$work/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
}

stop_all() {
    stop_saver
    stop_host_window
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
}

# make_saver <folder> <saver name> <settings text>: the program linked under the saver's
# name beside its settings file "<name>.002"; prints the program's path.
make_saver() {
    local folder=$1 name=$2 settings=$3
    mkdir -p "$folder"
    ln -sf "$prog" "$folder/$name"
    [ -e "$(dirname "$prog")/libmpegdll.so" ] && ln -sf "$(dirname "$prog")/libmpegdll.so" "$folder/"
    printf '%s\n' "$settings" >"$folder/$name.002"
    printf '%s\n' "$folder/$name"
}

start_saver() {
    "$@" >>"$work/saver.log" 2>&1 &
    saver_pid=$!
}

stop_saver() {
    if [ -n "$saver_pid" ] && kill -0 "$saver_pid" 2>/dev/null; then
        kill "$saver_pid" 2>/dev/null
        wait "$saver_pid" 2>/dev/null
    fi
    saver_pid=""
}

# start_host_window <geometry>: a window of another program, standing in for
# xscreensaver's; its id goes to host_id (empty when it did not appear).
start_host_window() {
    local geometry=$1 i
    host_id=""
    xev -geometry "$geometry" -event structure >"$work/xev.log" 2>&1 &
    host_pid=$!
    for i in $(seq 50); do
        host_id=$(sed -n 's/^Outer window is \(0x[0-9a-fA-F]*\).*/\1/p' "$work/xev.log")
        [ -n "$host_id" ] && break
        sleep 0.1
    done
    sleep 0.3  # mapped
}

stop_host_window() {
    if [ -n "$host_pid" ]; then
        kill "$host_pid" 2>/dev/null
        wait "$host_pid" 2>/dev/null
    fi
    host_pid=""
}

# wait_for_window <name>: true once a visible window of that exact name exists (5 s at most).
wait_for_window() {
    local i
    for i in $(seq 50); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

still_running() {
    [ -n "$saver_pid" ] && kill -0 "$saver_pid" 2>/dev/null
}

# wait_exit <seconds> <code>: the saver ends within the time, with that exit code.
wait_exit() {
    local limit=$1 code=$2 i status
    for i in $(seq $((limit * 20))); do
        if ! kill -0 "$saver_pid" 2>/dev/null; then
            wait "$saver_pid"
            status=$?
            saver_pid=""
            [ "$status" -eq "$code" ]
            return
        fi
        sleep 0.05
    done
    return 1
}

# move_mouse <count> <pause>: that many pointer moves, each to a new place, from one
# xdotool (a process per move would be slowed by a busy machine more than the moves).
move_mouse() {
    local n=$1 pause=$2 i chain=()
    for i in $(seq "$n"); do
        chain+=(mousemove $((200 + (i % 2) * 7 + i)) $((300 + (i % 3) * 5)) sleep "$pause")
    done
    xdotool "${chain[@]}"
}

# le <value> <bytes>: printf escapes of the value's little-endian bytes.
le() {
    local v=$1 n=$2 i
    for ((i = 0; i < n; i++)); do
        printf '\\x%02x' $(((v >> (8 * i)) & 255))
    done
}

# make_wav <file> <byte> <count>: a mono 16-bit 44.1 kHz WAV file of count samples, each
# sample two bytes of the given octal value ("100" gives 0x4040, positive; "300" gives
# 0xc0c0, negative).
make_wav() {
    local file=$1 byte=$2 count=$3
    {
        # shellcheck disable=SC2059  # the format is made of escapes only
        printf "RIFF$(le $((36 + 2 * count)) 4)WAVEfmt $(le 16 4)$(le 1 2)$(le 1 2)$(le 44100 4)$(le 88200 4)$(le 2 2)$(le 16 2)data$(le $((2 * count)) 4)"
        head -c $((2 * count)) /dev/zero | tr '\0' "\\$byte"
    } >"$file"
}

screenshot() {
    import -window root "$1"
}

# pixels_are <png> <colour> x,y...: every listed pixel has the colour ("rgb(r,g,b)").
pixels_are() {
    local png=$1 want=$2 point got
    shift 2
    for point in "$@"; do
        got=$(convert "$png" -format "%[pixel:p{$point}]" info: | sed 's/^srgb/rgb/')
        if [ "$got" != "$want" ]; then
            echo "    pixel $point is $got, not $want" >&2
            return 1
        fi
    done
}

# check <description> <command...>: runs the command and tallies its result.
check() {
    local what=$1
    shift
    if "$@"; then
        echo "ok - $what"
        passed=$((passed + 1))
    else
        echo "not ok - $what"
        failed=$((failed + 1))
    fi
}

finish() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}
