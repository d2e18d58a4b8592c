#!/usr/bin/env bash
# Sets the machine up and does the main job: builds everything in build/,
# installs the plug-in where Linux hosts look for it, and runs audio through
# the installed plug-in with the project's own host, loading it as a DAW does.
# Arguments go to that host (see README), e.g.
#   ./scripts/main.sh --format lv2 --in song.wav --out song-limited.wav \
#       --set Threshold=-12 --set "Dither Enable=On" --set Bits=16
# Without arguments it runs the built-in loud test signal through the
# installed VST3 and then the installed LV2, then prints the speed table of
# the whole plug-in (bench/HostedPluginBench.cpp).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
BRIMLINE_YARDSTICK=1 "$BRIMLINE_ROOT/scripts/setup.sh"

configure_tree build -DCMAKE_BUILD_TYPE=Release
build_tree build
echo "main: built everything in $BRIMLINE_ROOT/build"

"$BRIMLINE_ROOT/scripts/install.sh" build

host="$BRIMLINE_ROOT/build/tools/testhost/brimline-host"
if (($#)); then
    "$host" "$@"
else
    for format in vst3 lv2; do
        echo "main: the installed $format plug-in at work"
        "$host" --format "$format" --out "$BRIMLINE_ROOT/build/brimline-out-$format.wav"
    done
    echo "main: the speed of the audio path, the built VST3 through JUCE's hosting"
    "$BRIMLINE_ROOT/build/bench/bench_HostedPlugin" --table-only
fi
