#!/usr/bin/env bash
# Sets the machine up and runs every test: formatting, the Release tree, the
# whole suite again under AddressSanitizer + UndefinedBehaviorSanitizer, the
# hand-over tests under ThreadSanitizer, and a bounded libFuzzer run of the
# user preset file's reader.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
"$BRIMLINE_ROOT/scripts/setup.sh"
cd "$BRIMLINE_ROOT"

echo "== format"
# The C++ sources: git's list where this is a checkout of its own, else (a
# copy without git history) every file outside the build trees. The tables
# that tools/ditherdesign writes keep their own layout.
cpp_sources() {
    if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$BRIMLINE_ROOT" ]; then
        git ls-files -co --exclude-standard -- '*.cpp' '*.h'
    else
        find . \( -path './build' -o -path './build-*' -o -path './.*' \) -prune -o \
            -type f \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||'
    fi
}
cpp_sources | grep -v '^tools/.*/generated/' | xargs -r clang-format --dry-run --Werror

echo "== release tree"
configure_tree build -DCMAKE_BUILD_TYPE=Release
build_tree build
# The editor's window tests need an X server: a virtual one of our own.
start_virtual_display
echo "virtual X server on $DISPLAY"
(cd build && ctest -j "$BRIMLINE_JOBS" --output-on-failure --timeout 600)

SAN_ARGS=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g" -DBRIMLINE_BENCH=OFF)

echo "== everything under address and undefined-behaviour sanitizers"
# The plug-in, its editor and their tests too: a dialog that outlives its
# editor, or a test's listener that dies before its fader, shows only here.
# The window-manager programs (label wm) stay in the Release tree: they time
# what a window shows against the window manager's loop.
configure_tree build-asan "${SAN_ARGS[@]}" -DBRIMLINE_SANITIZE=address,undefined,float-cast-overflow \
    -DBRIMLINE_PLUGIN=ON
build_tree build-asan
(cd build-asan && ctest -j "$BRIMLINE_JOBS" -LE wm --output-on-failure --timeout 900)

if compgen -G "tests/concurrency/*.cpp" >/dev/null; then
    echo "== hand-over tests under thread sanitizer"
    # The processor's and the editor's threads tests need the plug-in's shared
    # code, and the hosting test the VST3 bundle (built here with the
    # sanitizer too, so that the hosted plug-in's threads are watched), so
    # this tree has the plug-in on and builds only these tests and what they
    # load.
    configure_tree build-tsan "${SAN_ARGS[@]}" -DBRIMLINE_SANITIZE=thread -DBRIMLINE_PLUGIN=ON
    build_tree build-tsan --target concurrency_tests processor_concurrency_tests \
        product_editor_concurrency_tests product_editor_hosting_tests
    (cd build-tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
        ctest -j "$BRIMLINE_JOBS" -L concurrency --output-on-failure --timeout 900)
fi

echo "== user preset file reader under libFuzzer"
# Its own clang tree; a bounded run from the seed files (new inputs go to the
# tree's corpus, never into the repository). A crash or a broken round trip
# fails the test command; the failing input is left in build-fuzz/.
configure_tree build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g" -DBRIMLINE_PLUGIN=OFF \
    -DBRIMLINE_BENCH=OFF -DBRIMLINE_FUZZ=ON -DBRIMLINE_SANITIZE=address,undefined
build_tree build-fuzz --target preset_file_fuzz
mkdir -p build-fuzz/fuzz-corpus
build-fuzz/tests/preset_file_fuzz -runs=300000 -max_total_time=45 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix=build-fuzz/ build-fuzz/fuzz-corpus tests/fuzz/seeds

echo "test: all passed"
