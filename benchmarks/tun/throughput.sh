#!/usr/bin/env bash
# TUN mode throughput, as root, in the network namespaces of the TUN
# end-to-end test (tests/integration/tun/netns_lib.sh). One run measures the
# same bulk TCP transfers three ways from the client namespace:
#
#   direct   no tunnel (the server namespace forwards IPv4 for this run)
#   socks    through the core's SOCKS5 inbound, addressed directly (curl --socks5)
#   tunnel   through TUN mode: burrow, the core, the Xray server
#
# with iperf3 (direct and tunnel; iperf3 cannot speak SOCKS) and an HTTP
# download with curl (all three), and burrow's CPU time and peak resident
# memory over the tunnel transfers.
#
#   benchmarks/tun/throughput.sh [BUILD_DIR] [SECONDS] [MIB] [ROUNDS]
#
# Defaults: build, 5 s per iperf3 run, 1024 MiB per download, 3 rounds; each
# figure is the median of its rounds (SOCKS and tunnel downloads alternate,
# so that both see the same moments of the machine).
set -u
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
seconds="${2:-5}"
mib="${3:-1024}"
rounds="${4:-3}"
here="$root/tests/integration/tun"

if [ "$(id -u)" != 0 ]; then echo "throughput: needs root (network namespaces)"; exit 77; fi
for tool in ip iperf3 curl python3; do
    command -v "$tool" >/dev/null 2>&1 || { echo "throughput: $tool is missing (scripts/packages.txt)"; exit 77; }
done

source "$here/netns_lib.sh"
start_peers
ip netns exec "$I" iperf3 -s -B 10.10.2.2 -p 5201 >/dev/null 2>&1 & peer_pids+=($!)
until_true 100 ip netns exec "$I" bash -c 'exec 3<>/dev/tcp/10.10.2.2/5201' || { echo "iperf3 did not start"; exit 1; }
ip netns exec "$S" sysctl -qw net.ipv4.ip_forward=1

# Mbit/s of one iperf3 run (receiver side).
iperf() { inc iperf3 -c 10.10.2.2 -p 5201 -t "$seconds" -J "$@" | python3 -c '
import json, sys
print("%.0f" % (json.load(sys.stdin)["end"]["sum_received"]["bits_per_second"] / 1e6))'; }
# Mbit/s of one download.
download() { inc curl -s -o /dev/null -w '%{speed_download}' "$@" "http://10.10.2.2:8080/blob/$mib" | python3 -c '
import sys; print("%.0f" % (float(sys.stdin.read()) * 8 / 1e6))'; }

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

median() { python3 -c 'import statistics, sys; print("%.0f" % statistics.median(map(float, sys.argv[1:])))' "$@"; }

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
runs=(); for _ in $(seq "$rounds"); do runs+=("$(iperf)"); done; direct_iperf="$(median "${runs[@]}")"
runs=(); for _ in $(seq "$rounds"); do runs+=("$(download)"); done; direct_curl="$(median "${runs[@]}")"

start_client || exit 1
socks_port="$(sed -n 's|^listening: socks5://127.0.0.1:\([0-9]*\).*|\1|p' "$out")"
helper="$(pgrep -P "$client_pid" -x burrow)"
socks=(); tunnel=(); tunnel_runs=(); cpu_ticks=0; busy=0
for _ in $(seq "$rounds"); do
    socks+=("$(download --socks5 "127.0.0.1:$socks_port")")
    a="$(ticks "$helper")"; b="$(date +%s.%N)"
    tunnel_runs+=("$(iperf)")
    tunnel+=("$(download)")
    cpu_ticks=$((cpu_ticks + $(ticks "$helper") - a))
    busy="$(python3 -c "print($busy + $(date +%s.%N) - $b)")"
done
socks_curl="$(median "${socks[@]}")"
tunnel_iperf="$(median "${tunnel_runs[@]}")"
tunnel_curl="$(median "${tunnel[@]}")"

hwm="$(awk '/VmHWM/ {print $2}' "/proc/$helper/status")"
rss="$(awk '/VmRSS/ {print $2}' "/proc/$helper/status")"
stop_client

hz="$(getconf CLK_TCK)"
cpu="$(python3 -c "print('%.0f' % (100 * $cpu_ticks / $hz / $busy))")"
ratio="$(python3 -c "print('%.0f' % (100 * $tunnel_curl / $socks_curl))")"
echo "load average after:  $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-28s %10s %10s\n' "" "iperf3" "download"
printf '%-28s %10s %10s\n' "direct (no tunnel), Mbit/s" "$direct_iperf" "$direct_curl"
printf '%-28s %10s %10s\n' "SOCKS inbound, Mbit/s" "-" "$socks_curl"
printf '%-28s %10s %10s\n' "tunnel, Mbit/s" "$tunnel_iperf" "$tunnel_curl"
echo "tunnel / SOCKS (download, medians of $rounds): $ratio %   (target >= 80 %)"
echo "rounds: SOCKS ${socks[*]}; tunnel ${tunnel[*]} Mbit/s"
echo "burrow: CPU ${cpu} % of one core over the tunnel transfers; resident ${rss} kB, peak ${hwm} kB   (target <= 40 MB)"
