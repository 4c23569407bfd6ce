# shellcheck shell=bash disable=SC2154  # $work is e2e/lib.sh's
# The show's own helpers, beside the shared ones of e2e/lib.sh: a window of another
# program for the saver to show in, pointer moves, WAV tracks, and a tally of the checks.
# Sourced by run.sh after e2e/lib.sh.

passed=0
failed=0

# start_host_window <geometry>: a window of another program, standing in for
# xscreensaver's; its id goes to host_id (empty when it did not appear).
start_host_window() {
    local geometry=$1 i
    host_id=""
    xev -geometry "$geometry" -event structure >"$work/xev.log" 2>&1 &
    # shellcheck disable=SC2034  # stop_host_window ends it
    host_pid=$!
    for i in $(seq 50); do
        host_id=$(sed -n 's/^Outer window is \(0x[0-9a-fA-F]*\).*/\1/p' "$work/xev.log")
        [ -n "$host_id" ] && break
        sleep 0.1
    done
    sleep 0.3  # mapped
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

# tone_written <wav> [seconds]: at least that long (default 1.5 s) of a 440 Hz tone.
tone_written() {
    local length frequency
    [ -s "$1" ] || return 1
    length=$(soxi -D "$1") || return 1
    frequency=$(sox "$1" -n stat 2>&1 | awk '/Rough +frequency/ { print $3 }')
    echo "    $1: $length s, about $frequency Hz" >&2
    awk -v l="$length" -v m="${2:-1.5}" -v f="$frequency" 'BEGIN { exit !(l >= m && f > 400 && f < 480) }'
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
