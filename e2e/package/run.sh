#!/usr/bin/env bash
# The Debian package as a user gets it: built by scripts/package, checked by lintian (no
# error, no warning), unpacked into a scratch root whose programs then run as installed
# ones do: `new` makes a saver from a photo folder and lists it in ~/.xscreensaver, the
# show runs under Xvfb with its MP3 music (through the library in the scratch root's
# library folder) written to a file, and shows a WebP photo through the decoder module
# there; the settings tool reads the saver. As root, the
# package is also installed with apt and purged again, leaving nothing behind.
#
#   run.sh <work folder>
#
# Exit 0 when every check holds, 1 when one fails, 77 when a tool is missing.
# IMAGESAVER_PACKAGE_APT=0 leaves the system's packages alone even as root.
set -u

here=$(cd "$(dirname "$0")" && pwd)
source_root=$(cd "$here/../.." && pwd)
# shellcheck source=e2e/lib.sh
. "$here/../lib.sh"
# shellcheck source=e2e/show/lib.sh
. "$here/../show/lib.sh"
begin_run "${1:?work folder}" 800x600 dpkg-buildpackage dh lintian dpkg-deb fakeroot Xvfb xdotool import convert sox lame
passed=0 failed=0

version=$(sed -n 's/^project(imagesaver VERSION \([0-9.]*\).*/\1/p' "$source_root/CMakeLists.txt")
arch=$(dpkg --print-architecture)
triplet=$(dpkg-architecture -qDEB_HOST_MULTIARCH)

# --- the package ------------------------------------------------------------------------
started=$(date +%s)
deb=$(bash "$source_root/scripts/package" "$work/package" 2>"$work/package.log" | tail -n 1)
echo "    the package built in $(($(date +%s) - started)) s" >&2
if [ "$deb" != "$work/package/imagesaver_${version}_$arch.deb" ] || [ ! -f "$deb" ]; then
    cat "$work/package.log" >&2
    fail "scripts/package made no imagesaver_${version}_$arch.deb"
fi

lintian_clean() {
    lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1
    local status=$?
    grep -v "running with root privileges" "$work/lintian.log" >&2
    [ "$status" -eq 0 ] && ! grep -q "^[EW]: " "$work/lintian.log"
}
check "lintian reports no error and no warning" lintian_clean

root="$work/root"
dpkg-deb -x "$deb" "$root"
in_layout() {
    local path
    for path in usr/bin/imagesaver usr/bin/imagesaver-tool usr/bin/imagesaver-idle \
        "usr/lib/$triplet/imagesaver/libmpegdll.so" "usr/lib/$triplet/imagesaver/imagesaver-decoders.so" \
        "usr/lib/$triplet/imagesaver/imagesaver-sound.so" \
        usr/share/man/man1/imagesaver.1.gz usr/share/man/man1/imagesaver-tool.1.gz \
        usr/share/xscreensaver/config/imagesaver.xml usr/share/applications/screensavers/imagesaver.desktop; do
        [ -e "$root/$path" ] || { echo "    no /$path" >&2; return 1; }
    done
    # Every program has its man page.
    for path in "$root"/usr/bin/*; do
        [ -e "$root/usr/share/man/man1/$(basename "$path").1.gz" ] || { echo "    no man page for $path" >&2; return 1; }
    done
    grep -qx "TryExec=imagesaver" "$root/usr/share/applications/screensavers/imagesaver.desktop"
}
check "the package puts programs, library, man pages and entries in Debian's places" in_layout

depends=$(dpkg-deb -f "$deb" Depends)
runtime_depends() {
    local p
    for p in libqt6widgets6 libmpg123-0 libsdl2-mixer-2.0-0 qt6-qpa-plugins qt6-wayland mpg123 fonts-dejavu-core timgm6mb-soundfont; do
        [[ ", $depends," == *", $p"[\ ,]* ]] || { echo "    Depends lacks $p: $depends" >&2; return 1; }
    done
}
check "Depends names the shared libraries and what is loaded at run time" runtime_depends

versions() {
    local program
    for program in imagesaver imagesaver-tool imagesaver-idle; do
        [ "$("$root/usr/bin/$program" --version)" = "$program $version" ] ||
            { echo "    $program --version: $("$root/usr/bin/$program" --version 2>&1)" >&2; return 1; }
    done
}
check "every program prints the project's version" versions

# Every command of the tool, and every option its usage names, is in its man page.
man_documents_commands() {
    local page command
    page=$(MANWIDTH=200 man -l "$root/usr/share/man/man1/imagesaver-tool.1.gz" 2>/dev/null) || return 1
    for command in $("$root/usr/bin/imagesaver-tool" help | awk '/^  [a-z]/ { print $1 }'); do
        grep -qE "^ {7}$command( |$)" <<<"$page" || { echo "    man imagesaver-tool lacks $command" >&2; return 1; }
    done
    for command in $("$root/usr/bin/imagesaver-tool" help | grep -oE -- '--[a-z-]+' | sort -u); do
        grep -q -- "$command" <<<"$page" || { echo "    man imagesaver-tool lacks $command" >&2; return 1; }
    done
}
check "man imagesaver-tool documents every command and every option" man_documents_commands

# --- the unpacked programs, run as installed ones ---------------------------------------
export HOME="$work/home"
mkdir -p "$HOME/Pictures/2024" "$HOME/Music"
convert -size 640x480 xc:'#FF0000' -quality 95 "$HOME/Pictures/2024/red.jpg"
sox -n -r 44100 -c 1 "$work/tone.wav" synth 4 sine 440 vol 0.5
lame --quiet "$work/tone.wav" "$HOME/Music/tone.mp3"

tool="$root/usr/bin/imagesaver-tool"
saver="$HOME/s/Holidays"
made() {
    "$tool" new "$HOME/s" --name Holidays --pictures "$HOME/Pictures" --music "$HOME/Music" --xscreensaver \
        >"$work/new.log" 2>&1 &&
        [ "$(readlink "$saver")" = "$root/usr/bin/imagesaver" ] &&
        grep -q "\"Holidays\"  $saver -root" "$HOME/.xscreensaver" &&
        "$tool" xscreensaver "$saver" >>"$work/new.log" 2>&1 &&
        [ "$(grep -c "$saver" "$HOME/.xscreensaver")" -eq 1 ]
}
check "new makes the saver and lists it in ~/.xscreensaver once" made

show_with_music() {
    IMAGESAVER_MPEG_OUTPUT="wav:$work/music.wav" start_saver "$saver" /s
    find_window Holidays 10 >/dev/null || return 1
    sleep 3
    screenshot "$work/show.png"
    # The library loaded is the scratch root's, found from the real program's folder.
    grep -q " $root/usr/lib/$triplet/imagesaver/libmpegdll.so$" "/proc/$saver_pid/maps" ||
        { echo "    the show did not load the package's MP3 library" >&2; return 1; }
    sleep 1
    stop_saver
    # The photo, full screen (a JPEG keeps its red only nearly).
    local colour
    colour=$(pixels "$work/show.png" 400,300)
    (( 16#${colour:0:2} > 0xE0 && 16#${colour:2:2} < 0x20 && 16#${colour:4:2} < 0x20 )) ||
        { echo "    the screen shows $colour, not the red photo" >&2; return 1; }
    tone_written "$work/music.wav" 1
}
check "the show shows the photo and plays the MP3 music" show_with_music

# A photo in one of today's formats, read through the decoder module in the scratch root's
# library folder (the program starts without those libraries and loads the module then).
modern_photo() {
    local folder="$HOME/Modern" colour loaded=0
    mkdir -p "$folder"
    convert -size 640x480 xc:'#0000FF' -define webp:lossless=true "$folder/blue.webp" &&
        "$tool" new "$HOME/s" --name Modern --pictures "$folder" >>"$work/new.log" 2>&1 || return 1
    start_saver "$HOME/s/Modern" /s
    find_window Modern 10 >/dev/null || return 1
    sleep 2
    screenshot "$work/modern.png"
    grep -q " $root/usr/lib/$triplet/imagesaver/imagesaver-decoders.so$" "/proc/$saver_pid/maps" && loaded=1
    stop_saver
    [ "$loaded" = 1 ] || { echo "    the show did not load the package's decoder module" >&2; return 1; }
    colour=$(pixels "$work/modern.png" 400,300)
    [ "$colour" = 0000FF ] || { echo "    the screen shows $colour, not the blue WebP photo" >&2; return 1; }
}
check "the show reads a WebP photo through the package's decoder module" modern_photo

settings_read() {
    "$tool" settings "$saver" >"$work/settings.json" 2>"$work/settings.log" &&
        grep -q "$HOME/Pictures/" "$work/settings.json" && grep -q "tone.mp3" "$work/settings.json"
}
check "the settings tool reads the saver" settings_read

removed() {
    "$tool" xscreensaver "$saver" --remove >>"$work/new.log" 2>&1 && ! grep -q "$saver" "$HOME/.xscreensaver"
}
check "xscreensaver --remove takes it out again" removed

# --- installed with apt, and purged -----------------------------------------------------
if [ "$(id -u)" -eq 0 ] && [ "${IMAGESAVER_PACKAGE_APT:-1}" != 0 ] && command -v apt-get >/dev/null &&
    ! dpkg-query -W -f='${Status}' imagesaver 2>/dev/null | grep -q "ok installed"; then
    apt_get() { DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=120 -y -q "$@" >>"$work/apt.log" 2>&1; }
    installed() {
        apt_get install "$deb" || { tail -20 "$work/apt.log" >&2; return 1; }
        dpkg -L imagesaver >"$work/files.txt" &&
            [ "$(/usr/bin/imagesaver-tool --version)" = "imagesaver-tool $version" ] &&
            [ "$(man -w imagesaver-tool)" = /usr/share/man/man1/imagesaver-tool.1.gz ]
    }
    check "apt-get installs the package" installed
    purged() {
        local path left=0
        apt_get purge imagesaver || { tail -20 "$work/apt.log" >&2; return 1; }
        while read -r path; do
            [ -e "$path" ] || [ -L "$path" ] || continue
            if [ -d "$path" ] && [ ! -L "$path" ]; then
                # A folder others share stays: it holds their files, or is another package's.
                [ -n "$(ls -A "$path")" ] && continue
                dpkg -S "$path" >/dev/null 2>&1 && continue
            fi
            echo "    left behind: $path" >&2
            left=1
        done <"$work/files.txt"
        ! dpkg-query -W imagesaver >/dev/null 2>&1 && [ "$left" -eq 0 ]
    }
    check "apt-get purge leaves nothing of it behind" purged
else
    echo "skip: installing with apt (needs root, apt-get and no imagesaver installed already)" >&2
fi

finish
