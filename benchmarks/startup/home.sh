#!/usr/bin/env bash
# Memory of the window program with the home screen shown, signed in to the demo.
#
#   benchmarks/startup/home.sh [-n RUNS] [-b BUILD_DIR]
#
# Each run: a fresh home and XDG folders; tools/demo's tovana-demo starts the
# demo's peers and runs build/bin/tovana-driven (the window program with its
# test driver, src/shell/uidriver.h) on a private X server (xvfb-run -a),
# drawn by the CPU (QT_QUICK_BACKEND=software), under its own session bus
# with an unlocked keyring. The script works the window through the driver:
# language, onboarding, sign-in with the filled-in demo account, then waits
# for the home screen's status line and 3 s more, and reads VmRSS of the
# program (/proc/<pid>/status). It also reports the start screen's first
# frame (the program's "first frame after N ms" line). An X server without a
# tray host shows no tray icon: the tray's model is there, its icon is not.
#
# Prints the median and maximum of each, the load average and the build type.
# A measurement, not a test: not registered in CTest. Build first
# (cmake --build build --target tovana-driven tovana-demo).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD_DIR="${TOVANA_BUILD_DIR:-$ROOT/build}"
RUNS=3
INNER=0
if [ "${1:-}" = "--inner" ]; then INNER=1; shift; fi
while getopts "n:b:h" opt; do
  case "$opt" in
    n) RUNS="$OPTARG" ;;
    b) BUILD_DIR="$(cd "$OPTARG" && pwd)" ;;
    h) sed -n '2,/^set -euo/p' "$0" | sed -e '$d' -e 's/^# \{0,1\}//'; exit 0 ;;
    *) exit 2 ;;
  esac
done
for program in tovana-driven tovana-demo; do
  if [ ! -x "$BUILD_DIR/bin/$program" ]; then
    echo "home.sh: $BUILD_DIR/bin/$program is not built" >&2
    exit 1
  fi
done
if [ "$INNER" -eq 0 ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" --inner -n "$RUNS" -b "$BUILD_DIR"
fi

WORK="$(mktemp -d "${TMPDIR:-/tmp}/tovana-home.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT

source "$ROOT/benchmarks/lib/driver.sh"

: > "$WORK/rss"; : > "$WORK/frame"
for ((i = 1; i <= RUNS; i++)); do
  home="$WORK/run$i"
  mkdir -p "$home"/{config,data,cache,run}
  chmod 700 "$home/run"
  sock="$home/driver.sock"
  env HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
    XDG_RUNTIME_DIR="$home/run" GSETTINGS_BACKEND=keyfile QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=software \
    QT_FORCE_STDERR_LOGGING=1 QT_LOGGING_RULES=tovana.startup.info=true TOVANA_UI_DRIVER="$sock" \
    TOVANA_CORE_LIBRARY="$BUILD_DIR/lib/libcore.so" \
    dbus-run-session -- sh -c 'printf tovana | gnome-keyring-daemon --unlock --components=secrets >/dev/null; exec "$@"' \
      sh "$BUILD_DIR/bin/tovana-demo" -- "$BUILD_DIR/bin/tovana-driven" > "$home/log" 2>&1 &
  runner=$!
  ok=0
  if advance "$sock" continueButton onboardingScreen && advance "$sock" signInButton signInScreen \
     && advance "$sock" signInButton statusTitle; then
    sleep 3
    pid=$(drive "$sock" pid | awk '{print $2}')
    if [ -n "$pid" ] && [ -r "/proc/$pid/status" ]; then
      awk '/^VmRSS:/ { print int($2 / 1024) }' "/proc/$pid/status" >> "$WORK/rss"
      ok=1
    fi
    frame=$(sed -n 's/.*first frame after \([0-9]*\) ms.*/\1/p' "$home/log" | head -1)
    [ -n "$frame" ] && echo "$frame" >> "$WORK/frame"
    echo "run $i: first frame ${frame:-?} ms, RSS with the home screen $(tail -1 "$WORK/rss") MiB"
    drive "$sock" "tray quit" >/dev/null
  fi
  [ "$ok" -eq 1 ] || { echo "run $i: the home screen was not reached (log: $home/log)"; cat "$home/log" >&2; }
  for ((w = 0; w < 100; w++)); do kill -0 "$runner" 2>/dev/null || break; sleep 0.2; done
  kill "$runner" 2>/dev/null || true
  wait "$runner" 2>/dev/null || true
done

stat() { sort -n "$1" | awk '{ v[NR] = $1 } END { if (!NR) { print "n/a n/a"; exit } m = (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2); print m, v[NR] }'; }
read -r fm fx < <(stat "$WORK/frame")
read -r rm rx < <(stat "$WORK/rss")
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$BUILD_DIR/CMakeCache.txt")
echo
echo "Tovana with the home screen (demo, signed in), $RUNS run(s), build type $build_type ($BUILD_DIR)"
printf '  first frame of the start screen (ms)   median %6s   max %6s\n' "$fm" "$fx"
printf '  resident memory, home screen (MiB)     median %6s   max %6s\n' "$rm" "$rx"
echo "  load average: $(cat /proc/loadavg)"
echo "  cores: $(nproc)"
