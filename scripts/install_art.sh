#!/usr/bin/env bash
# Installs the editor's images, drawn by the build into <build-dir>/art/gui,
# into the "gui" folder of the product's shared folder. The folder is
# replaced whole, so that no picture of an older build stays behind.
# Usage: install_art.sh [build-dir] (relative to the checkout, or absolute)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

tree="${1:-build}"
case "$tree" in
    /*) ;;
    *) tree="$BRIMLINE_ROOT/$tree" ;;
esac
art="$tree/art/gui"
gui="${XDG_DATA_HOME:-$HOME/.local/share}/Kovaro/Brimline 6/gui"

if ! compgen -G "$art/*.png" >/dev/null; then
    echo "install: no images in $art; build the tree first" >&2
    exit 1
fi
rm -rf "$gui"
mkdir -p "$gui"
cp "$art"/*.png "$gui/"
echo "install: $gui"
