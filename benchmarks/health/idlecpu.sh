#!/usr/bin/env bash
# The window program's cost while connected and idle: CPU time (utime +
# stime of /proc/<pid>/stat) and resident memory, over SECONDS with the
# window open and then over SECONDS with it hidden (as a start with
# --start-hidden leaves it until the tray's Open),
# connected to the demo in proxy mode with the health probes on at their
# stored default (every 120 s while healthy, backing off while idle). The
# core runs inside the program, so its share is counted too.
#
#   benchmarks/health/idlecpu.sh [-s SECONDS] [-b BUILD_DIR]      default: 60 s
#
# As benchmarks/startup/home.sh: tools/demo's tovana-demo runs
# build/bin/tovana-driven on a private X server (xvfb-run -a), drawn by the
# CPU, under its own session bus with an unlocked keyring; the script signs
# in to the demo, connects, waits 10 s, then measures. Prints the CPU share
# of one core and VmRSS for each phase, the probes seen in the log, the load
# average and the build type. A measurement, not a test. Build first
# (cmake --build build --target tovana-driven tovana-demo).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD_DIR="${TOVANA_BUILD_DIR:-$ROOT/build}"
SECONDS_EACH=60
INNER=0
if [ "${1:-}" = "--inner" ]; then INNER=1; shift; fi
while getopts "s:b:h" opt; do
  case "$opt" in
    s) SECONDS_EACH="$OPTARG" ;;
    b) BUILD_DIR="$(cd "$OPTARG" && pwd)" ;;
    h) sed -n '2,/^set -euo/p' "$0" | sed -e '$d' -e 's/^# \{0,1\}//'; exit 0 ;;
    *) exit 2 ;;
  esac
done
for program in tovana-driven tovana-demo; do
  if [ ! -x "$BUILD_DIR/bin/$program" ]; then
    echo "idlecpu.sh: $BUILD_DIR/bin/$program is not built" >&2
    exit 1
  fi
done
if [ "$INNER" -eq 0 ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" --inner -s "$SECONDS_EACH" -b "$BUILD_DIR"
fi

WORK="$(mktemp -d "${TMPDIR:-/tmp}/tovana-idle.XXXXXX")"
runner=""
cleanup() {
  [ -n "$runner" ] && kill "$runner" 2>/dev/null
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

source "$ROOT/benchmarks/lib/driver.sh"

# Waits (bounded) until item $2's text is $3.
wait_text() {
  local sock="$1" i
  for ((i = 0; i < 120; i++)); do
    [ "$(drive "$sock" "prop $2 text")" = "ok $3" ] && return 0
    sleep 0.5
  done
  return 1
}

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
rss() { awk '/^VmRSS:/ { printf "%.0f", $2 / 1024 }' "/proc/$1/status"; }
probes() { grep -c "Health probe" "$WORK/log" || true; }
# CPU share of one core over SECONDS_EACH, the RSS at the end, the probes meanwhile.
sample() {
  local pid="$1" a b p0 p1 hz
  hz="$(getconf CLK_TCK)"
  a="$(ticks "$pid")"; p0="$(probes)"
  sleep "$SECONDS_EACH"
  b="$(ticks "$pid")"; p1="$(probes)"
  printf '%.2f %% of one core, RSS %s MiB, %d probe(s)' "$(echo "($b - $a) * 100 / $hz / $SECONDS_EACH" | bc -l)" "$(rss "$pid")" $((p1 - p0))
}

home="$WORK/home"
mkdir -p "$home"/{config,data,cache,run}
chmod 700 "$home/run"
sock="$home/driver.sock"
env HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
  XDG_RUNTIME_DIR="$home/run" GSETTINGS_BACKEND=keyfile QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=software \
  QT_FORCE_STDERR_LOGGING=1 TOVANA_UI_DRIVER="$sock" TOVANA_CORE_LIBRARY="$BUILD_DIR/lib/libcore.so" \
  dbus-run-session -- sh -c 'printf tovana | gnome-keyring-daemon --unlock --components=secrets >/dev/null; exec "$@"' \
    sh "$BUILD_DIR/bin/tovana-demo" -- "$BUILD_DIR/bin/tovana-driven" > "$WORK/log" 2>&1 &
runner=$!
if ! { advance "$sock" continueButton onboardingScreen && advance "$sock" signInButton signInScreen \
       && advance "$sock" signInButton statusTitle; }; then
  echo "idlecpu.sh: the home screen was not reached"; tail -40 "$WORK/log"; exit 1
fi
drive "$sock" "click connectionToggle" >/dev/null
wait_text "$sock" statusTitle "Đã Kết Nối" || { echo "idlecpu.sh: not connected"; tail -40 "$WORK/log"; exit 1; }
pid=$(drive "$sock" pid | awk '{print $2}')
sleep 10
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "window open:   $(sample "$pid")"
drive "$sock" hide >/dev/null
echo "window hidden: $(sample "$pid")"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "build type: $(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$BUILD_DIR/CMakeCache.txt"), cores: $(nproc)"
drive "$sock" "tray quit" >/dev/null
for ((w = 0; w < 100; w++)); do kill -0 "$runner" 2>/dev/null || break; sleep 0.2; done
