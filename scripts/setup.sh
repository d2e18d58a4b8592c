#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing,
# so that a second run costs nothing. Sourced or run by main.sh and test.sh.
set -euo pipefail

BRIMLINE_PACKAGES=(
    build-essential cmake git pkg-config
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    clang-format
    clang libclang-rt-14-dev
    juce-modules-source juce-tools
    xvfb xauth x11-utils fonts-dejavu-core
    # Clicks and key presses on the X server in the window tests that drive a
    # hosted plug-in's menus.
    libxtst-dev
    # The window manager of the window tests that stack windows (their own Xvfb).
    openbox
    locales
    # A preset test saves onto a small ext2 image (whole-second file times).
    e2fsprogs
    # The user manual: groff's PDF output builds it, pdftotext reads it back.
    groff poppler-utils
)

# The main command's speed table measures the plug-in against a free
# look-ahead limiter, x42-dpl: only that command asks for it (the tests and CI
# never need a third-party plug-in).
if [ "${BRIMLINE_YARDSTICK:-0}" = 1 ]; then
    BRIMLINE_PACKAGES+=(x42-plugins)
fi

missing=()
for pkg in "${BRIMLINE_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$pkg")
    fi
done

if ((${#missing[@]})); then
    echo "setup: installing ${missing[*]}"
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -q
    $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
else
    echo "setup: all packages present"
fi
