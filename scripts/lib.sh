# Shared set-up for scripts/run and scripts/test: install what is missing, then build.
# Sourced, not run.
set -euo pipefail

TOVANA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${TOVANA_BUILD_DIR:-$TOVANA_ROOT/build}"

log() { printf '\033[1m[tovana]\033[0m %s\n' "$*" >&2; }

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs the Debian packages of scripts/packages.txt that are not installed yet.
# Quick when everything is there: one dpkg-query, no apt call.
install_packages() {
  local wanted missing
  wanted=$(grep -v -E '^\s*(#|$)' "$TOVANA_ROOT/scripts/packages.txt")
  missing=$(for p in $wanted; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q 'install ok installed' || echo "$p"
  done)
  if [ -n "$missing" ]; then
    log "installing: $(echo $missing | tr '\n' ' ')"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
  fi
}

# The core library and the test peers are built with Go (core/go.mod says
# which version). Finds a Go toolchain that new enough, on the PATH or in
# /usr/local/go, and puts it first on the PATH; otherwise says what to install.
TOVANA_GO_MINIMUM="1.26"
check_go() {
  local go_bin="" candidate version
  for candidate in "$(command -v go 2>/dev/null || true)" /usr/local/go/bin/go "$HOME/go/bin/go"; do
    [ -n "$candidate" ] && [ -x "$candidate" ] || continue
    version=$("$candidate" env GOVERSION 2>/dev/null | sed -n 's/^go\([0-9][0-9]*\.[0-9][0-9]*\).*/\1/p')
    [ -n "$version" ] || continue
    if [ "$(printf '%s\n%s\n' "$TOVANA_GO_MINIMUM" "$version" | sort -V | head -n1)" = "$TOVANA_GO_MINIMUM" ]; then
      go_bin="$candidate"
      break
    fi
  done
  if [ -z "$go_bin" ]; then
    log "Go $TOVANA_GO_MINIMUM or newer is needed to build the core library (core/), and none was found."
    log "Install it from https://go.dev/dl/ (for example go$TOVANA_GO_MINIMUM.linux-amd64.tar.gz unpacked"
    log "into /usr/local, giving /usr/local/go/bin/go), then run this script again."
    exit 1
  fi
  export PATH="$(dirname "$go_bin"):$PATH"
  # The versions go.mod and go.sum pin, from the module proxy; never a newer toolchain behind our back.
  export GOTOOLCHAIN=local GOFLAGS="${GOFLAGS:-} -mod=readonly"
}

# Installs the typefaces, flags and icons pinned in package-lock.json into
# node_modules/ when they are missing or older than the lock. Brings Debian's
# nodejs and npm first when there is no npm at all.
install_assets() {
  local marker="$TOVANA_ROOT/node_modules/.package-lock.json"
  if [ -f "$marker" ] && [ ! "$TOVANA_ROOT/package-lock.json" -nt "$marker" ]; then
    return
  fi
  if ! command -v npm >/dev/null; then
    log "installing: nodejs npm"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends nodejs npm
  fi
  log "installing the bundled artwork and typefaces (npm ci)"
  (cd "$TOVANA_ROOT" && npm ci --no-audit --no-fund --ignore-scripts)
}

# Configures $BUILD_DIR the first time (arguments go to cmake).
configure_build_dir() {
  check_go
  # Paths relative to the checkout, so that another clone of the project hits the same cache.
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$TOVANA_ROOT}"
  export CCACHE_NOHASHDIR=1
  # Qt's test library adds the test's absolute source and build folders as
  # macros; nothing here reads them (no QFINDTESTDATA), so they do not split the cache.
  export CCACHE_IGNOREOPTIONS="-DQT_TESTCASE_SOURCEDIR=* -DQT_TESTCASE_BUILDDIR=*"
  if [ ! -f "$BUILD_DIR/build.ninja" ]; then
    log "configuring $BUILD_DIR"
    cmake -S "$TOVANA_ROOT" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  fi
}

# Builds the given targets of $BUILD_DIR, everything when none is given.
build_targets() {
  local jobs
  jobs=$(nproc 2>/dev/null || echo 2)
  log "building"
  if [ "$#" -gt 0 ]; then
    cmake --build "$BUILD_DIR" -j "$jobs" --target "$@"
  else
    cmake --build "$BUILD_DIR" -j "$jobs"
  fi
}

configure_and_build() {
  configure_build_dir "$@"
  build_targets
}
