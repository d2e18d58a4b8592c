#!/usr/bin/env bash
# Sets the machine up and does the main job: builds everything in build/.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
"$BRIMLINE_ROOT/scripts/setup.sh"

configure_tree build -DCMAKE_BUILD_TYPE=Release
build_tree build
echo "main: built everything in $BRIMLINE_ROOT/build"
