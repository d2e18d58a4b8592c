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
