#!/usr/bin/env bash
# Startup benchmark of the Tovana window program.
#
#   benchmarks/startup/startup.sh [-n RUNS] [-v] [-b BUILD_DIR]
#
# Starts build/bin/Tovana RUNS times (default 5) on a private X server
# (xvfb-run -a), drawn by the CPU (QT_QUICK_BACKEND=software), with a fresh
# HOME and XDG folders in a temporary folder and no session bus, closing the
# window after 3.5 s (--close-after-ms 3500). For each run it measures:
#
#   first frame   milliseconds from the process start to the first frame of
#                 the start screen, as the program logs it on the window's
#                 first frameSwapped (category tovana.startup, info line
#                 "first frame after N ms", enabled here through
#                 QT_LOGGING_RULES; the process start comes from
#                 /proc/self/stat, in 10 ms steps);
#   seen          the same moment as this script sees it: when that line
#                 arrives on the program's standard error, from just before
#                 the exec (includes the pipe, not the program's own clock);
#   RSS @3s       VmRSS of /proc/<pid>/status 3.0 s after the exec;
#   wall          from the exec to the program's exit (3500 ms of it are the
#                 window's planned lifetime; the rest is start and shutdown).
#
# It prints the median and the maximum of each, the load average and the
# build type (from the build's CMakeCache.txt): figures from a loaded machine
# or a Debug build say little. With -v it also prints /usr/bin/time -v of one
# more run and the 15 mappings with the largest resident size at 3 s
# (from /proc/<pid>/smaps, summed per file; totals from smaps_rollup), to
# show what dominates the memory.
#
# Build first (scripts/run or cmake --build build --target Tovana). This is
# a measurement, not a test: it is not registered in CTest.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD_DIR="${TOVANA_BUILD_DIR:-$ROOT/build}"
RUNS=5
VERBOSE=0
CLOSE_AFTER_MS=3500
SAMPLE_AT_US=3000000

usage() { sed -n '2,/^set -euo/p' "$0" | sed -e '$d' -e 's/^# \{0,1\}//'; }

INNER=0
if [ "${1:-}" = "--inner" ]; then
  INNER=1
  shift
fi
while getopts "n:vb:h" opt; do
  case "$opt" in
    n) RUNS="$OPTARG" ;;
    v) VERBOSE=1 ;;
    b) BUILD_DIR="$(cd "$OPTARG" && pwd)" ;;
    h) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
  esac
done
if ! [[ "$RUNS" =~ ^[1-9][0-9]*$ ]]; then
  echo "startup.sh: -n takes a positive number" >&2
  exit 2
fi

PROGRAM="$BUILD_DIR/bin/Tovana"

# Outside: check what is needed and start the X server around the inner part.
if [ "$INNER" -eq 0 ]; then
  if [ ! -x "$PROGRAM" ]; then
    echo "startup.sh: $PROGRAM is not built (cmake --build \"$BUILD_DIR\" --target Tovana)" >&2
    exit 1
  fi
  if ! command -v xvfb-run >/dev/null; then
    echo "startup.sh: xvfb-run is missing (Debian: apt-get install xvfb xauth)" >&2
    exit 1
  fi
  if [ "$VERBOSE" -eq 1 ] && [ ! -x /usr/bin/time ]; then
    echo "startup.sh: -v needs /usr/bin/time (Debian: apt-get install time)" >&2
    exit 1
  fi
  args=(-n "$RUNS" -b "$BUILD_DIR")
  [ "$VERBOSE" -eq 1 ] && args+=(-v)
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" --inner "${args[@]}"
fi

# Inside: DISPLAY is the private X server.
WORK="$(mktemp -d "${TMPDIR:-/tmp}/tovana-startup.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT

now_us() { local t=$EPOCHREALTIME; echo "${t/./}"; }

# Prefixes every line of standard input with the milliseconds since $1 (µs).
stamp_lines() {
  local t0="$1" line t
  while IFS= read -r line; do
    t=$EPOCHREALTIME
    printf '%d %s\n' $(( (${t/./} - t0) / 1000 )) "$line"
  done
}

# A private home, XDG folders and a session bus address that leads nowhere.
prepare_home() {
  local home="$1" name
  mkdir -p "$home"
  for name in XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME XDG_RUNTIME_DIR; do
    mkdir -p "$home/$name"
  done
  chmod 700 "$home/XDG_RUNTIME_DIR"
}

# Sets ENV_ARGS to the environment of one run with its home in $1.
program_env() {
  local home="$1"
  ENV_ARGS=(HOME="$home" XDG_CONFIG_HOME="$home/XDG_CONFIG_HOME" XDG_DATA_HOME="$home/XDG_DATA_HOME" \
    XDG_CACHE_HOME="$home/XDG_CACHE_HOME" XDG_STATE_HOME="$home/XDG_STATE_HOME" \
    XDG_RUNTIME_DIR="$home/XDG_RUNTIME_DIR" DBUS_SESSION_BUS_ADDRESS="unix:path=$home/no-bus" \
    QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=software QT_FORCE_STDERR_LOGGING=1 \
    QT_LOGGING_RULES=tovana.startup.info=true)
}

# Resident size per mapped file (KiB), largest first.
top_mappings() {
  awk '
    /^[0-9a-f]+-[0-9a-f]+ / { name = (NF >= 6) ? $6 : "[anonymous]"; next }
    /^Rss:/ { rss[name] += $2 }
    END { for (n in rss) printf "%10d KiB  %s\n", rss[n], n }' "$1" | sort -rn | head -15
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "n/a"; else if (NR % 2) print v[(NR + 1) / 2]; else print int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
maximum() { sort -n | tail -1 | awk '{ print } END { if (NR == 0) print "n/a" }'; }

: > "$WORK/frame" ; : > "$WORK/seen" ; : > "$WORK/rss" ; : > "$WORK/wall"
failures=0
for ((i = 1; i <= RUNS; i++)); do
  run="$WORK/run$i"
  prepare_home "$run/home"
  mkfifo "$run/stderr.fifo"
  t0=$(now_us)
  stamp_lines "$t0" < "$run/stderr.fifo" > "$run/stderr" &
  reader=$!
  program_env "$run/home"
  env "${ENV_ARGS[@]}" "$PROGRAM" --close-after-ms "$CLOSE_AFTER_MS" \
    > "$run/stdout" 2> "$run/stderr.fifo" &
  pid=$!

  # Memory 3.0 s after the exec.
  left=$(( SAMPLE_AT_US - ($(now_us) - t0) ))
  [ "$left" -gt 0 ] && sleep "$(printf '%d.%06d' $((left / 1000000)) $((left % 1000000)))"
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
  if [ "$VERBOSE" -eq 1 ] && [ "$i" -eq 1 ]; then
    cat "/proc/$pid/smaps" > "$WORK/smaps" 2>/dev/null || true
    cat "/proc/$pid/smaps_rollup" > "$WORK/smaps_rollup" 2>/dev/null || true
  fi

  status=0
  wait "$pid" || status=$?
  end=$(now_us)
  wait "$reader" || true

  frame=$(sed -n 's/^[0-9]* .*first frame after \([0-9]*\) ms.*/\1/p' "$run/stderr" | head -1)
  seen=$(sed -n 's/^\([0-9]*\) .*first frame after [0-9]* ms.*/\1/p' "$run/stderr" | head -1)
  wall=$(( (end - t0) / 1000 ))
  printf 'run %d: first frame %s ms, seen %s ms, RSS@3s %s MiB, wall %d ms, exit %d\n' \
    "$i" "${frame:-n/a}" "${seen:-n/a}" "$([ -n "$rss" ] && echo $((rss / 1024)) || echo n/a)" "$wall" "$status"
  if [ "$status" -ne 0 ] || [ -z "$frame" ]; then
    failures=$((failures + 1))
    echo "  its standard error (ms since exec, line):" >&2
    sed 's/^/    /' "$run/stderr" | tail -20 >&2
  fi
  [ -n "$frame" ] && echo "$frame" >> "$WORK/frame"
  [ -n "$seen" ] && echo "$seen" >> "$WORK/seen"
  [ -n "$rss" ] && echo $((rss / 1024)) >> "$WORK/rss"
  echo "$wall" >> "$WORK/wall"
done

build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$BUILD_DIR/CMakeCache.txt" 2>/dev/null)
echo
echo "Tovana startup, $RUNS run(s), build type ${build_type:-unknown} ($BUILD_DIR)"
printf '  %-34s median %6s   max %6s\n' \
  "first frame, program's clock (ms)" "$(median < "$WORK/frame")" "$(maximum < "$WORK/frame")" \
  "first frame, seen on stderr (ms)" "$(median < "$WORK/seen")" "$(maximum < "$WORK/seen")" \
  "resident memory at 3 s (MiB)" "$(median < "$WORK/rss")" "$(maximum < "$WORK/rss")" \
  "wall, exec to exit (ms)" "$(median < "$WORK/wall")" "$(maximum < "$WORK/wall")"
echo "  load average: $(cat /proc/loadavg)"
echo "  cores: $(nproc 2>/dev/null || echo '?')"
if [ ! -s "$WORK/frame" ]; then
  echo "  no \"first frame after N ms\" line: the program must log it in category tovana.startup (info)."
fi

if [ "$VERBOSE" -eq 1 ]; then
  echo
  echo "Memory at 3 s of run 1, by mapped file (Rss):"
  if [ -s "$WORK/smaps" ]; then
    top_mappings "$WORK/smaps"
    echo "  totals (smaps_rollup):"
    grep -E '^(Rss|Pss|Pss_Anon|Pss_File|Anonymous|Swap):' "$WORK/smaps_rollup" | sed 's/^/    /'
  else
    echo "  (the program had ended before 3 s)"
  fi
  echo
  echo "/usr/bin/time -v of one more run:"
  home="$WORK/timed/home"
  prepare_home "$home"
  program_env "$home"
  env "${ENV_ARGS[@]}" /usr/bin/time -v "$PROGRAM" --close-after-ms "$CLOSE_AFTER_MS" \
    > /dev/null 2> "$WORK/timed.txt" || true
  grep -v 'first frame after' "$WORK/timed.txt" | sed 's/^/  /'
fi

[ "$failures" -eq 0 ]
