#!/usr/bin/env bash
# Soak run of a connection: stays connected through a loopback node while
# traffic flows through both local inbounds, and reports what grew.
#
#   benchmarks/soak/soak.sh [-d SECONDS] [-b BUILD_DIR]      default: 600 s
#
# On 127.0.0.1 it starts an Xray server, tovana-peer (a VLESS node over TCP, the "loopback
# node") and a small HTTP server with a 1 MiB file, then runs
# `tovana-cli connect` in proxy mode with the node's link: the same engine the
# window uses (the core library in its process, the traffic sampler ticking once
# a second). For the whole run, curl fetches the file again and again, turn by
# turn through the SOCKS5 inbound and the HTTP inbound (each fetch limited to
# 4 MB/s so that the machine stays usable).
#
# It reports, for the client process and for the core's processes, the
# resident memory (VmRSS) and the open file descriptors (/proc/<pid>/fd) at
# the start (10 s after connecting, once the first fetches have run) and at
# the end; the number of fetches through each inbound and how many failed;
# whether the traffic totals of the sampler never went down; and the log
# lines written per minute of the run (the sampler writes none while it
# works). Targets: RSS growth of the client <= 5 MB, no descriptor growth,
# totals monotonic.
#
# Build first (scripts/test or scripts/run). This is a measurement, not a
# test: it is not registered in CTest.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD_DIR="${TOVANA_BUILD_DIR:-$ROOT/build}"
DURATION=600
while getopts "d:b:h" opt; do
  case "$opt" in
    d) DURATION="$OPTARG" ;;
    b) BUILD_DIR="$OPTARG" ;;
    *) sed -n '2,/^set -euo/p' "$0" | sed -e '$d' -e 's/^# \{0,1\}//'; exit 2 ;;
  esac
done
CLI="$BUILD_DIR/bin/tovana-cli"
[ -x "$CLI" ] || { echo "soak: $CLI not built" >&2; exit 1; }
for tool in curl python3; do
  command -v "$tool" >/dev/null || { echo "soak: $tool is missing" >&2; exit 1; }
done

WORK="$(mktemp -d "${TMPDIR:-/tmp}/tovana-soak-XXXXXX")"
[ -n "${SOAK_KEEP:-}" ] && echo "soak: work folder $WORK"
PIDS=()
cleanup() {
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  [ -n "${SOAK_KEEP:-}" ] || rm -rf "$WORK"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
wait_port() {
  for _ in $(seq 1 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
    sleep 0.1
  done
  echo "soak: nothing listens on port $1" >&2
  return 1
}

UUID="$(python3 -c 'import uuid; print(uuid.uuid4())')"
NODE_PORT="$(free_port)"
WEB_PORT="$(free_port)"
mkdir -p "$WORK/web" "$WORK/home"
head -c 1048576 /dev/urandom > "$WORK/web/blob"
cat > "$WORK/node.json" <<EOF
{"log": {"loglevel": "warning"},
 "inbounds": [{"listen": "127.0.0.1", "port": $NODE_PORT, "protocol": "vless",
               "settings": {"clients": [{"id": "$UUID"}], "decryption": "none"},
               "streamSettings": {"network": "tcp"}}],
 "outbounds": [{"protocol": "freedom"}]}
EOF
"$BUILD_DIR/bin/tovana-peer" "$WORK/node.json" > "$WORK/node.log" 2>&1 &
PIDS+=($!)
python3 -m http.server "$WEB_PORT" --bind 127.0.0.1 --directory "$WORK/web" > "$WORK/web.log" 2>&1 &
PIDS+=($!)
wait_port "$NODE_PORT"
wait_port "$WEB_PORT"

LINK="vless://$UUID@127.0.0.1:$NODE_PORT?encryption=none&type=tcp&security=none#soak"
# A private home: the run stores nothing in the user's settings.
HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" XDG_DATA_HOME="$WORK/home/.local/share" \
  "$CLI" connect --mode proxy "$LINK" > "$WORK/client.out" 2> "$WORK/client.err" &
CLIENT=$!
PIDS+=($CLIENT)
for _ in $(seq 1 200); do
  grep -q '^listening: ' "$WORK/client.out" && break
  kill -0 "$CLIENT" 2>/dev/null || { cat "$WORK/client.err" >&2; echo "soak: the client exited" >&2; exit 1; }
  sleep 0.1
done
LISTEN="$(grep '^listening: ' "$WORK/client.out")" || { echo "soak: the client never connected" >&2; exit 1; }
SOCKS="$(sed -E 's#.*socks5://([^ ]+).*#\1#' <<<"$LISTEN")"
HTTPP="$(sed -E 's#.*http://([^ ]+).*#\1#' <<<"$LISTEN")"
CONNECTED_AT="$(date +%s)"

# Fetch through both inbounds, turn by turn, until the run's end.
END_AT=$((CONNECTED_AT + DURATION))
(
  n=0
  while [ "$(date +%s)" -lt "$END_AT" ]; do
    if [ $((n % 2)) = 0 ]; then
      via=socks; opt=(--socks5-hostname "$SOCKS")
    else
      via=http; opt=(--proxy "http://$HTTPP")
    fi
    if curl -s -o /dev/null --max-time 20 --limit-rate 4M "${opt[@]}" "http://127.0.0.1:$WEB_PORT/blob"; then
      echo "$via ok"
    else
      echo "$via failed"
    fi
    n=$((n + 1))
  done
) > "$WORK/fetches" &
LOAD=$!
PIDS+=($LOAD)

# The client and every process below it (the core runs inside the client).
family() {
  local pids=("$1") i=0
  while [ $i -lt ${#pids[@]} ]; do
    local kids
    kids="$(cat /proc/"${pids[$i]}"/task/*/children 2>/dev/null || true)"
    for k in $kids; do pids+=("$k"); done
    i=$((i + 1))
  done
  echo "${pids[@]}"
}
snapshot() {
  for pid in $(family "$CLIENT"); do
    [ -r "/proc/$pid/status" ] || continue
    local name rss fds
    name="$(tr -d '\0' < /proc/"$pid"/comm)"
    rss="$(awk '/^VmRSS:/ {print $2}' /proc/"$pid"/status)"
    fds="$(ls /proc/"$pid"/fd 2>/dev/null | wc -l)"
    echo "$pid $name $rss $fds"
  done
}

sleep 10
START_SNAP="$(snapshot)"
wait "$LOAD" || true
END_SNAP="$(snapshot)"
END_TIME="$(date +%s)"

kill -INT "$CLIENT"
for _ in $(seq 1 150); do kill -0 "$CLIENT" 2>/dev/null || break; sleep 0.1; done

echo "soak run: $DURATION s connected, build type $(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$BUILD_DIR/CMakeCache.txt"), load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo
printf '%-8s %-16s %12s %12s %10s %8s %8s\n' pid process "RSS start" "RSS end" growth "fd start" "fd end"
while read -r pid name rss fds; do
  [ -n "$pid" ] || continue
  end="$(awk -v p="$pid" '$1 == p {print $3, $4}' <<<"$END_SNAP")"
  erss="${end% *}"; efds="${end#* }"
  [ -n "$end" ] || { erss="-"; efds="-"; }
  growth="-"
  [ "$erss" != "-" ] && growth="$(( (erss - rss) ))"
  printf '%-8s %-16s %9s kB %9s kB %7s kB %8s %8s\n' "$pid" "$name" "$rss" "$erss" "$growth" "$fds" "$efds"
done <<<"$START_SNAP"
echo
for via in socks http; do
  printf 'fetches through %-5s %6d ok, %d failed\n' "$via" \
    "$(grep -c "^$via ok" "$WORK/fetches" || true)" "$(grep -c "^$via failed" "$WORK/fetches" || true)"
done
python3 - "$WORK/client.out" "$((END_TIME - CONNECTED_AT))" <<'EOF'
import re, sys
lines = open(sys.argv[1], encoding="utf-8", errors="replace").read().splitlines()
seconds = max(1, int(sys.argv[2]))
totals = [(int(m.group(1)), int(m.group(2))) for m in
          (re.search(r"totalDownload: (\d+), totalUpload: (\d+)", l) for l in lines
           if l.startswith("status: ") and "state: ConnectionState.connected" in l) if m]
monotonic = all(b[0] >= a[0] and b[1] >= a[1] for a, b in zip(totals, totals[1:]))
logs = [l for l in lines if l.startswith("log: ")]
print(f"sampler records while connected: {len(totals)} ({len(totals) / seconds:.2f} per second); totals "
      f"{'never went down' if monotonic else 'WENT DOWN'}; last: download {totals[-1][0] if totals else 0} B, "
      f"upload {totals[-1][1] if totals else 0} B")
print(f"log lines: {len(logs)} in {seconds} s ({60 * len(logs) / seconds:.2f} per minute)")
for l in logs[:5]:
    print("  " + l[:160])
EOF
