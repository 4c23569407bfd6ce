# shellcheck shell=bash disable=SC2154  # $work, $saver_pid and $tool are the callers'
# The idle starter's own helpers, beside those of e2e/lib.sh and e2e/show/lib.sh: the
# starter runs as the "saver" of start_saver (so the shared stop_saver ends it), and its
# show is its child process. Sourced after those two.

# ms_now: the time in milliseconds.
ms_now() {
    echo $(($(date +%s%N) / 1000000))
}

# show_pid: the pid of the running show (the idle starter's child), or false.
show_pid() {
    [ -n "$saver_pid" ] && pgrep -P "$saver_pid"
}

# show_starts_within <seconds> <since ms> <at least ms>: the show starts within the time,
# and not before <at least> milliseconds have passed since <since>; says how long it took.
show_starts_within() {
    local seconds=$1 since=$2 least=$3 _ took
    for _ in $(seq $((seconds * 20))); do
        if show_pid >/dev/null; then
            took=$(($(ms_now) - since))
            echo "    the show started after $took ms"
            if [ "$took" -lt "$least" ]; then
                echo "    (too early: $least ms at least)" >&2
                return 1
            fi
            return 0
        fi
        sleep 0.05
    done
    echo "    no show within $seconds s" >&2
    return 1
}

# show_ends_within <seconds>: no show runs any more within the time.
show_ends_within() {
    local _
    for _ in $(seq $(($1 * 20))); do
        show_pid >/dev/null || return 0
        sleep 0.05
    done
    return 1
}

# no_show_for <seconds>: no show starts during that time.
no_show_for() {
    local _
    for _ in $(seq $(($1 * 20))); do
        if show_pid >/dev/null; then
            ps -o pid,stat,etimes,args --ppid "$saver_pid" >&2
            return 1
        fi
        sleep 0.05
    done
    return 0
}

# idle_ends_with <seconds> <code>: the idle starter ends within the time with that code.
idle_ends_with() {
    wait_exit "$@"
}

# make_photo_saver <folder> <name> <colour RRGGBB>: a saver made by `imagesaver-tool new`
# from a folder of one photo of that colour; prints its path.
make_photo_saver() {
    local folder=$1 name=$2 colour=$3
    mkdir -p "$folder/photos"
    convert -size 800x600 xc:"#$colour" "$folder/photos/photo.png"
    "$tool" new "$folder" --name "$name" --pictures "$folder/photos" >"$work/new.log" 2>&1 || {
        cat "$work/new.log" >&2
        return 1
    }
    printf '%s\n' "$folder/$name"
}
