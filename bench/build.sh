# shellcheck shell=bash
# Sourced by the benchmark scripts: bench_build <build folder> <target...> configures the
# folder for benchmarks when it is new (a release build, tests off; a folder configured
# already keeps its other options) and builds the targets there.
bench_build() {
    local build=$1 repo
    shift
    repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    if [ -f "$build/CMakeCache.txt" ]; then
        cmake -B "$build" -DIMAGESAVER_BENCH=ON >/dev/null
    else
        cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DIMAGESAVER_BENCH=ON \
            -DIMAGESAVER_TESTS=OFF >/dev/null
    fi
    cmake --build "$build" --target "$@" -j2 >/dev/null
}
