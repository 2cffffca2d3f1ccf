# shellcheck shell=bash
# Shared helpers for scripts/play, scripts/test and scripts/bench.
# Source it from bash; it sets CONVOY_ROOT to the repository root.

CONVOY_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
CONVOY_LIB="$CONVOY_ROOT/scripts/lib"
# shellcheck disable=SC2034 # used by the scripts that source this file
CONVOY_JOBS="$(nproc 2>/dev/null || echo 2)"

say() { printf '==> %s\n' "$*"; }
warn() { printf 'warning: %s\n' "$*" >&2; }
die() { printf 'error: %s\n' "$*" >&2; exit 1; }

# Prints the package names from packages.txt, one per line.
convoy_packages() {
    sed -e 's/#.*//' -e 's/[[:space:]]//g' "$CONVOY_LIB/packages.txt" | grep -v '^$'
}

# Prints the packages from packages.txt that are not installed.
convoy_missing_packages() {
    local pkg status
    while read -r pkg; do
        status="$(dpkg-query -W -f='${db:Status-Status}\n' "$pkg" 2>/dev/null | head -n 1 || true)"
        [[ "$status" == installed ]] || printf '%s\n' "$pkg"
    done < <(convoy_packages)
}

# Installs the missing packages. As root this runs apt-get without asking
# anything; otherwise it prints the command to run and exits 1.
# With "check-only" it only warns about what is missing.
convoy_ensure_packages() {
    local mode="${1:-install}"
    if ! command -v dpkg-query >/dev/null 2>&1; then
        warn "dpkg-query not found: not a Debian system, cannot check the required packages"
        return 0
    fi
    local -a missing
    mapfile -t missing < <(convoy_missing_packages)
    if ((${#missing[@]} == 0)); then
        return 0
    fi
    if [[ "$mode" == check-only ]]; then
        warn "missing packages (not installing them): ${missing[*]}"
        return 0
    fi
    if [[ "$(id -u)" != 0 ]]; then
        printf 'sudo apt-get install -y --no-install-recommends %s\n' "${missing[*]}"
        exit 1
    fi
    say "installing missing packages: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    local -a apt_opts=(-o Dpkg::Options::=--force-confdef -o Dpkg::Options::=--force-confold)
    apt-get update </dev/null || die "apt-get update failed"
    apt-get install -y --no-install-recommends "${apt_opts[@]}" "${missing[@]}" </dev/null \
        || die "apt-get install failed for: ${missing[*]}"
}

# convoy_configure BUILD_DIR [cmake args...]: configures BUILD_DIR with Ninja.
convoy_configure() {
    local dir="$1"
    shift
    cmake -S "$CONVOY_ROOT" -B "$dir" -G Ninja "$@" </dev/null
}

# True when BUILD_DIR already holds a configured Ninja build.
convoy_configured() {
    [[ -f "$1/build.ninja" && -f "$1/CMakeCache.txt" ]]
}

# True when a graphical display is available.
convoy_has_display() {
    [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]
}
