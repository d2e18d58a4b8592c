#!/usr/bin/env bash
# Installs the built plug-in for the current user where Linux hosts look:
# the VST3 bundle in ~/.vst3, the LV2 bundle in ~/.lv2, the Standalone
# program as ~/.local/bin/brimline6 with an entry in the desktop's
# application menu, and the product's shared folder (images, user manual)
# under the XDG data folder, which is where the plug-in looks for it first.
# Usage: install.sh [build-dir]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

tree="$BRIMLINE_ROOT/${1:-build}"
artefacts="$tree/processor/Brimline6_artefacts/Release"
product="Brimline 6"
data="${XDG_DATA_HOME:-$HOME/.local/share}"
shared="$data/Kovaro/$product"
standalone="$artefacts/Standalone/$product"

for bundle in "$artefacts/VST3/$product.vst3" "$artefacts/LV2/$product.lv2"; do
    if [ ! -d "$bundle" ]; then
        echo "install: $bundle is missing; build the Release tree first" >&2
        exit 1
    fi
done
if [ ! -x "$standalone" ]; then
    echo "install: $standalone is missing; build the Release tree first" >&2
    exit 1
fi

# Replace whole bundles: a file left over from an older build must not stay.
install_bundle() {
    local src="$1" dest_dir="$2"
    mkdir -p "$dest_dir"
    rm -rf "$dest_dir/$(basename "$src")"
    cp -R "$src" "$dest_dir/"
    echo "install: $dest_dir/$(basename "$src")"
}
install_bundle "$artefacts/VST3/$product.vst3" "$HOME/.vst3"
install_bundle "$artefacts/LV2/$product.lv2" "$HOME/.lv2"

# The Standalone under a name without a blank, where a login shell finds
# programs (Debian's ~/.profile puts ~/.local/bin on PATH once it exists),
# and in the application menu of the desktop.
bin="$HOME/.local/bin"
mkdir -p "$bin"
install -m 755 "$standalone" "$bin/brimline6"
echo "install: $bin/brimline6"
apps="$data/applications"
mkdir -p "$apps"
cat >"$apps/brimline6.desktop" <<EOF
[Desktop Entry]
Type=Application
Name=$product
GenericName=Mastering limiter and dither
Comment=Limits and dithers the input of an audio device
Exec="$bin/brimline6"
Terminal=false
Categories=AudioVideo;Audio;
EOF
echo "install: $apps/brimline6.desktop"

# The editor's images, drawn by the build, and the user manual beside them.
"$BRIMLINE_ROOT/scripts/install_art.sh" "$tree"
manual="$tree/manual/Tidewell 6 Manual.pdf"
if [ ! -f "$manual" ]; then
    echo "install: $manual is missing; build the Release tree first" >&2
    exit 1
fi
cp "$manual" "$shared/"
if [ -d "$BRIMLINE_ROOT/share" ]; then
    cp -R "$BRIMLINE_ROOT/share/." "$shared/"
fi
echo "install: $shared"
