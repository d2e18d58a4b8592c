# Shared by main.sh and test.sh: where the trees live and how to configure one.
BRIMLINE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BRIMLINE_JOBS="${BRIMLINE_JOBS:-$(nproc)}"

# configure_tree <dir> [cmake args...]
configure_tree() {
    local dir="$1"
    shift
    cmake -S "$BRIMLINE_ROOT" -B "$BRIMLINE_ROOT/$dir" "$@" >/dev/null
}

build_tree() {
    local dir="$1"
    shift
    cmake --build "$BRIMLINE_ROOT/$dir" -j "$BRIMLINE_JOBS" "$@"
}

# Starts a virtual X server (Xvfb) on a free display number for the tests that
# show a window, exports DISPLAY, and stops the server when the calling shell
# exits. A bare Xvfb has no window manager; the tests create what JUCE needs
# of one themselves.
start_virtual_display() {
    local numfile
    numfile="$(mktemp)"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$numfile" 2>/dev/null &
    BRIMLINE_XVFB_PID=$!
    trap 'kill "$BRIMLINE_XVFB_PID" 2>/dev/null || true' EXIT
    for _ in $(seq 100); do
        [ -s "$numfile" ] && break
        sleep 0.1
    done
    if [ ! -s "$numfile" ]; then
        echo "Xvfb did not start" >&2
        rm -f "$numfile"
        return 1
    fi
    export DISPLAY=":$(head -n 1 "$numfile")"
    rm -f "$numfile"
}
