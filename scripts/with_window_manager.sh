#!/usr/bin/env bash
# Runs a command on a virtual X server of its own with a window manager
# (openbox) managing it, for the window tests that need one: the stacking and
# focus of windows as a desktop decides them. The other window tests keep the
# bare server of the test command. The server and the window manager stop
# when the command ends; the command's exit status is this script's.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
if ! command -v openbox >/dev/null; then
    echo "openbox is missing: scripts/setup.sh installs it" >&2
    exit 1
fi
start_virtual_display
# The window manager's own files go to a folder of ours, never the user's.
wm_home="$(mktemp -d)"
wm_pid=""
trap 'kill $wm_pid "$BRIMLINE_XVFB_PID" 2>/dev/null || true; rm -rf "$wm_home"' EXIT
HOME="$wm_home" XDG_CONFIG_HOME="$wm_home/.config" XDG_CACHE_HOME="$wm_home/.cache" \
    XDG_DATA_HOME="$wm_home/.local/share" XDG_STATE_HOME="$wm_home/.local/state" \
    openbox --sm-disable >"$wm_home/openbox.log" 2>&1 &
wm_pid=$!
# The window manager announces itself on the root window once it manages it.
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
    echo "openbox did not start:" >&2
    cat "$wm_home/openbox.log" >&2
    exit 1
fi
"$@"
