# shellcheck shell=bash disable=SC2154  # $work and $prog are the caller's
# A Wayland desktop for the end-to-end runs: sway on its headless backend, started as an
# unprivileged user (sway refuses to run as root, and CI runs as root), with or without
# Xwayland; screenshots with grim, keys with wtype, and everything ended at exit.
# Sourced after e2e/lib.sh, whose helpers (fail, require_tools, start_saver, stop_saver,
# pixels, ...) it uses; begin_wayland_run takes the place of begin_run.
#
# The desktop's user must read what it runs: wl_install copies a program (and the decoder
# library beside it) into $wl_home, a folder under /tmp that the user can read, and the
# savers go there too (wl_home/...). Commands meant to run as the desktop's user are
# started through "${as_user[@]}" (empty when the run is not root):
#
#     begin_wayland_run "$work" 800x600 [--xwayland] [--outputs N] [--scale S] -- <more tools>
#     start_saver "${as_user[@]}" "$wl_home/Saver" /s
#     wl_screenshot "$work/shot.png"; wl_key Escape
#     stop_sway; start_sway 1920x1080 --xwayland     # another desktop in the same run
#
# The seat always has a keyboard (wl_hold_keyboard); wl_hold_pointer adds a pointer,
# driven by wl_pointer. Globals: wl_user, wl_home, sway_pid, as_user, WAYLAND_DISPLAY,
# SWAYSOCK and XDG_RUNTIME_DIR (exported), wl_x_display (Xwayland's DISPLAY when asked
# for, else empty).

# shellcheck disable=SC2034  # the callers read these
wl_user=""
wl_home=""
sway_pid=""
wl_x_display=""
as_user=()
wl_background=()   # other processes of the run (the held keyboard and pointer), ended with sway

# wl_choose_user: the user the desktop runs as. Ourselves when we are not root; else
# imagesaver-e2e, made as a system user without a home when missing, or nobody when it
# cannot be made.
wl_choose_user() {
    if [ "$(id -u)" -ne 0 ]; then
        wl_user=$(id -un)
        as_user=()
        return
    fi
    wl_user=imagesaver-e2e
    if ! id "$wl_user" >/dev/null 2>&1; then
        useradd -r -M -d /nonexistent -s /usr/sbin/nologin "$wl_user" >/dev/null 2>&1 || wl_user=nobody
    fi
    as_user=(setpriv --reuid="$(id -u "$wl_user")" --regid="$(id -g "$wl_user")" --clear-groups --)
}

# wl_install <file...>: copies the files into $wl_home/bin, readable and runnable by the
# desktop's user; prints the path of the first.
wl_install() {
    local file first=""
    mkdir -p "$wl_home/bin"
    for file in "$@"; do
        cp -p "$file" "$wl_home/bin/"
        [ -n "$first" ] || first="$wl_home/bin/$(basename "$file")"
    done
    chmod -R a+rX "$wl_home/bin"
    printf '%s\n' "$first"
}

# wl_own <path...>: hands the paths (recursively) to the desktop's user.
wl_own() {
    [ "$(id -u)" -eq 0 ] || return 0
    chown -R "$wl_user:$(id -gn "$wl_user")" "$@"
}

# start_sway <width>x<height> [--xwayland] [--outputs N] [--scale S]: sway on the headless
# backend with N outputs of that size side by side (1 by default), each at scale S, and
# Xwayland started lazily (only when an X client comes) when asked for, and a keyboard on
# the seat (wl_hold_keyboard). Exports the session's environment for the programs of the
# run.
start_sway() {
    local size=$1 xwayland=disable outputs=1 scale=1 i socket=""
    shift
    while [ $# -gt 0 ]; do
        case $1 in
        --xwayland) xwayland=enable ;;
        --outputs) outputs=$2; shift ;;
        --scale) scale=$2; shift ;;
        *) echo "start_sway: $1?" >&2; return 1 ;;
        esac
        shift
    done
    export XDG_RUNTIME_DIR="$wl_home/runtime"
    rm -rf "$XDG_RUNTIME_DIR" "$wl_home/display"
    mkdir -p "$XDG_RUNTIME_DIR" "$wl_home/home"
    chmod 700 "$XDG_RUNTIME_DIR"
    wl_own "$XDG_RUNTIME_DIR" "$wl_home/home"
    export HOME="$wl_home/home"
    {
        echo "xwayland $xwayland"
        for i in $(seq "$outputs"); do
            echo "output HEADLESS-$i mode ${size} position $(( (i - 1) * ${size%x*} / scale )) 0 scale $scale"
        done
        echo "default_border none"
        echo "focus_follows_mouse no"
    } >"$wl_home/sway.config"
    chmod a+r "$wl_home/sway.config"
    unset WAYLAND_DISPLAY DISPLAY SWAYSOCK
    WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 WLR_HEADLESS_OUTPUTS=$outputs \
        "${as_user[@]}" sway --config "$wl_home/sway.config" >"$work/sway.log" 2>&1 &
    sway_pid=$!
    for i in $(seq 200); do
        socket=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name 'wayland-*' -type s -printf '%f\n' 2>/dev/null | head -n 1)
        [ -n "$socket" ] && break
        kill -0 "$sway_pid" 2>/dev/null || break
        sleep 0.05
    done
    if [ -z "$socket" ]; then
        echo "sway did not start: $(cat "$work/sway.log")" >&2
        return 1
    fi
    export WAYLAND_DISPLAY=$socket
    SWAYSOCK=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name 'sway-ipc.*.sock' -printf '%p\n' | head -n 1)
    export SWAYSOCK
    # The outputs exist once sway answers for them.
    for i in $(seq 200); do
        [ "$(wl_swaymsg -t get_outputs 2>/dev/null | grep -c '"name": "HEADLESS-')" -ge "$outputs" ] && break
        sleep 0.05
    done
    wl_hold_keyboard
    wl_x_display=""
    if [ "$xwayland" = enable ]; then
        # sway holds the X socket and starts Xwayland on the first X client; its children
        # learn the display from its environment.
        wl_swaymsg exec "printf %s \"\$DISPLAY\" >'$wl_home/display'" >/dev/null
        for i in $(seq 200); do
            [ -s "$wl_home/display" ] && break
            sleep 0.05
        done
        wl_x_display=$(cat "$wl_home/display" 2>/dev/null)
        [ -n "$wl_x_display" ] || { echo "sway gave no Xwayland display" >&2; return 1; }
    fi
}

# wl_swaymsg <args...>: swaymsg as the desktop's user.
wl_swaymsg() {
    "${as_user[@]}" swaymsg "$@"
}

# wl_xwayland_running: true when sway has started Xwayland for its display (sway starts
# it through a double fork: it is no child of sway's, but its command line names the
# display).
wl_xwayland_running() {
    [ -n "$wl_x_display" ] && pgrep -u "$wl_user" -f "^Xwayland $wl_x_display " >/dev/null
}

# begin_wayland_run <work folder> <width>x<height> [start_sway options] -- <tool...>: a run
# in a fresh work folder with a sway of its own, all of it ended at exit; exit code 77
# when a tool is missing. Sets the programs' environment as start_xvfb does (their own
# lock folder and registry, no sound card, no session bus) for a Wayland session
# without X.
begin_wayland_run() {
    work=$1
    local size=$2
    shift 2
    local options=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        options+=("$1")
        shift
    done
    [ "${1:-}" = -- ] && shift
    require_tools sway swaymsg grim wtype setpriv "$@" || exit 77
    if [[ " ${options[*]} " == *" --xwayland "* ]]; then require_tools Xwayland || exit 77; fi
    rm -rf "$work"
    mkdir -p "$work"
    wl_choose_user
    wl_home=$(mktemp -d /tmp/imagesaver-wayland.XXXXXX)
    chmod 755 "$wl_home"
    wl_own "$wl_home"
    trap stop_wayland EXIT
    export IMAGESAVER_REGISTRY="$wl_home/registry.ini"
    : >"$IMAGESAVER_REGISTRY"
    chmod a+rw "$IMAGESAVER_REGISTRY"
    export SDL_AUDIODRIVER=dummy IMAGESAVER_MPEG_OUTPUT=dummy
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$wl_home/no-session-bus"
    unset XSCREENSAVER_WINDOW QT_QPA_PLATFORM QT_SCALE_FACTOR
    # Qt's Wayland plugin leaves a few protocol objects of libwayland-client at exit.
    printf 'leak:libdbus-1.so\nleak:libfontconfig.so\nleak:libwayland-client.so\n' >"$wl_home/lsan.supp"
    chmod a+r "$wl_home/lsan.supp"
    export LSAN_OPTIONS="suppressions=$wl_home/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
    start_sway "$size" "${options[@]}" || fail "no Wayland compositor"
}

# wl_hold_keyboard: a virtual keyboard that stays on the seat for the rest of the run, as a
# real seat has one. A seat without keyboard (WLR_LIBINPUT_NO_DEVICES) gains one with each
# wtype and loses it when wtype ends. wtype presses at once, and the compositor often takes
# the press before the client has asked for its keyboard: the client's keyboard then enters
# with the key already down and gets only its release, which is rightly no key press (a key
# held as the show appears, such as the Enter that started it, must not end it). With a
# keyboard held, the client's keyboard stays, and each wtype press arrives as a press.
wl_hold_keyboard() {
    "${as_user[@]}" wtype -s 2147483 >/dev/null 2>&1 &
    wl_background+=($!)
}

# wl_hold_pointer <virtual_pointer program>: a pointer on the seat for the rest of the run
# (e2e/wayland/virtual_pointer.c, driven through wl_pointer), there before the windows
# come, as a real seat's mouse is. False when the compositor offers no virtual pointers.
wl_pointer_fd=""
wl_pointer_done=0
wl_hold_pointer() {
    local program=$1 _
    rm -f "$wl_home/pointer.in" "$wl_home/pointer.out"
    mkfifo "$wl_home/pointer.in"
    wl_own "$wl_home/pointer.in"
    "${as_user[@]}" "$program" <"$wl_home/pointer.in" >"$wl_home/pointer.out" 2>>"$work/pointer.log" &
    wl_background+=($!)
    exec {wl_pointer_fd}>"$wl_home/pointer.in"
    wl_pointer_done=1
    for _ in $(seq 100); do
        [ "$(grep -c '^ok$' "$wl_home/pointer.out" 2>/dev/null)" -ge 1 ] && return 0
        kill -0 "${wl_background[-1]}" 2>/dev/null || break
        sleep 0.05
    done
    echo "no virtual pointer: $(cat "$work/pointer.log" 2>/dev/null)" >&2
    return 1
}

# wl_pointer <command...>: sends the held pointer commands ("move DX DY", "to X Y W H",
# "click left"), one each, and returns once the compositor has taken them all.
wl_pointer() {
    local command _
    [ -n "$wl_pointer_fd" ] || return 1
    for command in "$@"; do
        printf '%s\n' "$command" >&"$wl_pointer_fd"
        wl_pointer_done=$((wl_pointer_done + 1))
    done
    for _ in $(seq 200); do
        [ "$(grep -c '^ok$' "$wl_home/pointer.out" 2>/dev/null)" -ge "$wl_pointer_done" ] && return 0
        sleep 0.025
    done
    return 1
}

# wl_key <key name...>: presses and releases the keys (xkb names: Escape, x, space).
wl_key() {
    local key args=()
    for key in "$@"; do args+=(-k "$key"); done
    "${as_user[@]}" wtype "${args[@]}"
}

# wl_screenshot <png> [output]: the whole desktop, or one output (HEADLESS-1, ...), in
# device pixels.
wl_screenshot() {
    local png=$1 output=${2:-} shot="$wl_home/shot-$$.png"
    rm -f "$shot"
    if [ -n "$output" ]; then
        "${as_user[@]}" env -C "$wl_home" grim -o "$output" "$shot" || return 1
    else
        "${as_user[@]}" env -C "$wl_home" grim "$shot" || return 1
    fi
    mv -f "$shot" "$png"
}

# wl_wait_for <seconds> <command...>: true once the command succeeds, tried every 0.1 s
# within the time.
wl_wait_for() {
    local seconds=$1 _
    shift
    for _ in $(seq $((seconds * 10))); do
        "$@" 2>/dev/null && return 0
        sleep 0.1
    done
    "$@"
}

# wl_window_of <app_id or title>: true when sway shows a window of that app id, title or
# X11 class (the tree as JSON).
wl_window_of() {
    wl_swaymsg -t get_tree | grep -q "\"\\(app_id\\|name\\|class\\)\": \"$1\""
}

# stop_sway: ends the desktop (and the processes of the run kept in wl_background), so
# that start_sway can start another.
stop_sway() {
    local pid
    if [ -n "$wl_pointer_fd" ]; then
        exec {wl_pointer_fd}>&-
        wl_pointer_fd=""
    fi
    for pid in "${wl_background[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    wl_background=()
    if [ -n "$sway_pid" ]; then
        kill "$sway_pid" 2>/dev/null || true
        ended_within "$sway_pid" 5 || kill -9 "$sway_pid" 2>/dev/null || true
        wait "$sway_pid" 2>/dev/null || true
    fi
    sway_pid=""
    wl_x_display=""
}

# wl_window_gone <seconds> <app_id or title>: true once sway shows no such window, polled
# every 20 ms within the time.
wl_window_gone() {
    local seconds=$1 name=$2 _
    for _ in $(seq $((seconds * 50))); do
        wl_window_of "$name" || return 0
        sleep 0.02
    done
    return 1
}

# The EXIT trap: nothing of the run outlives it, and its exit code stays the run's.
stop_wayland() {
    stop_saver
    stop_sway
    [ -n "$wl_home" ] && rm -rf "$wl_home"
    wl_home=""
}
