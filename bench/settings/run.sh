#!/usr/bin/env bash
# What reading a settings file costs, by the shape of the file: peak memory (as a multiple
# of the file's size, above the probe's own) and time, for 16 MB files of blank lines,
# comments, repeated sections, distinct sections, distinct keys and media entries.
#
#   bash bench/settings/run.sh [build folder] [megabytes]   (default: build-bench, 16)
#
# Builds settings_probe there (benchmarks on; a folder configured already keeps its other
# options), writes the files into a temporary folder and prints one line per shape.
set -eu

repo=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$repo/build-bench}
megabytes=${2:-16}
# shellcheck source=bench/build.sh
. "$repo/bench/build.sh"
bench_build "$build" settings_probe
probe=$build/settings_probe
[ -x "$probe" ] || { echo "no $probe" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
size=$((megabytes << 20))

# Repeats the output of a generator until the file has $size bytes.
shape() {
    local name=$1
    shift
    "$@" | head -c "$size" >"$work/$name.002"
}
shape blank-lines yes ''
shape crlf-blank-lines bash -c 'while :; do printf "\r\n%.0s" {1..4096}; done'
shape comments yes ';'
shape repeated-sections yes '[Set]'
shape distinct-sections awk 'BEGIN { for (i = 0;; i++) printf "[%x]\n", i }'
shape distinct-keys awk 'BEGIN { print "[Set]"; for (i = 0;; i++) printf "%x=\n", i }'
shape media-keys awk 'BEGIN { print "[Pictures]"; for (i = 0;; i++) printf "/p/%x=1\n", i }'
: >"$work/empty.002"

peak_kb() { /usr/bin/time -f '%M' "$probe" "$1" 2>&1 >/dev/null | tail -1; }
base=$(peak_kb "$work/empty.002")
printf '%-20s %10s %8s %s\n' shape 'peak MB' 'x size' time
for file in "$work"/*.002; do
    name=$(basename "$file" .002)
    [ "$name" = empty ] && continue
    took=$("$probe" "$file" | cut -d, -f1)
    kb=$(peak_kb "$file")
    awk -v n="$name" -v kb="$kb" -v base="$base" -v size="$size" -v t="$took" \
        'BEGIN { printf "%-20s %10.1f %8.2f %s\n", n, kb / 1024, (kb - base) * 1024 / size, t }'
done
