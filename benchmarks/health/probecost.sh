#!/usr/bin/env bash
# What the health probes cost on the wire, as root, in the network namespaces
# of the TUN end-to-end test (tests/integration/tun/netns_lib.sh):
#
#   client (10.10.1.2) ── server (10.10.1.1 | 10.10.2.1) ── internet (10.10.2.2)
#
# The client is `tovana-cli connect` in proxy mode (nothing else runs in its
# namespace) through the Xray server (VLESS over TCP) and probes every 10 s
# while healthy (--health-interval 10; the same backoff as at the default
# 120 s). The probe's address is the internet namespace's web server, once
# over plain HTTP and once over HTTPS with a chain shaped like a public
# site's (an RSA 2048 intermediate and an ECDSA P-256 leaf; the client trusts
# the root through SSL_CERT_FILE), as the product's default address is.
#
# For each, the bytes on the client's only link (c0, both directions, whole
# frames) are counted for SECONDS, less what the same link carries in the
# same time with no client (measured first), and divided by the probes the
# client made (its "Health probe" lines). The hourly figures follow from the
# schedule at the default interval: while healthy, probes at 2, 6, 14, 30
# and 46 minutes, then every 16 (5 in the first hour, 3.75 an hour after);
# traffic coming in only postpones them, so no hour has more.
#
#   benchmarks/health/probecost.sh [BUILD_DIR] [SECONDS]     default: build, 120
#
# A measurement, not a test: not registered in CTest.
set -u
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
seconds="${2:-120}"
here="$root/tests/integration/tun"

if [ "$(id -u)" != 0 ]; then echo "probecost: needs root (network namespaces)"; exit 77; fi
for tool in ip openssl python3; do
    command -v "$tool" >/dev/null 2>&1 || { echo "probecost: $tool is missing"; exit 77; }
done
for program in bin/tovana-cli bin/tovana-peer lib/libcore.so; do
    [ -e "$build/$program" ] || { echo "probecost: $build/$program is not built"; exit 1; }
done

source "$here/netns_lib.sh"
start_peers

# The chain: root (trusted by the client), intermediate, leaf for 10.10.2.2.
pki="$work/pki"; mkdir -p "$pki"
openssl req -x509 -newkey rsa:4096 -nodes -days 2 -subj "/CN=Probe Root" -keyout "$pki/root.key" -out "$pki/root.pem" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -subj "/CN=Probe Intermediate" -keyout "$pki/int.key" -out "$pki/int.csr" 2>/dev/null
printf 'basicConstraints=critical,CA:true,pathlen:0\nkeyUsage=critical,keyCertSign,cRLSign\n' >"$pki/int.ext"
openssl x509 -req -in "$pki/int.csr" -CA "$pki/root.pem" -CAkey "$pki/root.key" -CAcreateserial -days 2 \
    -extfile "$pki/int.ext" -out "$pki/int.pem" 2>/dev/null
openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -subj "/CN=10.10.2.2" -keyout "$pki/leaf.key" -out "$pki/leaf.csr" 2>/dev/null
printf 'subjectAltName=IP:10.10.2.2\nextendedKeyUsage=serverAuth\n' >"$pki/leaf.ext"
openssl x509 -req -in "$pki/leaf.csr" -CA "$pki/int.pem" -CAkey "$pki/int.key" -CAcreateserial -days 2 \
    -extfile "$pki/leaf.ext" -out "$pki/leaf.pem" 2>/dev/null
cat "$pki/leaf.pem" "$pki/int.pem" >"$pki/chain.pem"
ip netns exec "$I" python3 "$here/netpeers.py" https 10.10.2.2 8443 "$work/https.log" "$pki/chain.pem" "$pki/leaf.key" & peer_pids+=($!)
until_true 100 ip netns exec "$I" bash -c 'exec 3<>/dev/tcp/10.10.2.2/8443' || { echo "probecost: the HTTPS server did not start"; exit 1; }

link_bytes() { inc cat /sys/class/net/c0/statistics/rx_bytes /sys/class/net/c0/statistics/tx_bytes | awk '{ s += $1 } END { print s }'; }

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
a="$(link_bytes)"; sleep "$seconds"; b="$(link_bytes)"
noise=$((b - a))
echo "the link with no client: $noise bytes in $seconds s"

measure() {
    local name="$1" url="$2" start end probes_before probes per
    run=$((run + 1)); out="$work/client$run.out"
    mkdir -p "$work/home"
    ip netns exec "$C" env -u DBUS_SESSION_BUS_ADDRESS HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
        XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache" QT_QPA_PLATFORM=offscreen \
        SSL_CERT_FILE="$pki/root.pem" TOVANA_CONNECTIVITY_CHECK_URL="$url" \
        "$build/bin/tovana-cli" --verbose connect --mode proxy --health-interval 10 "$link" >"$out" 2>&1 &
    client_pid=$!
    until_true 300 grep -q "^listening:" "$out" || { echo "probecost: the client did not connect"; tail -20 "$out"; exit 1; }
    probes_before="$(grep -c "Health probe" "$out")"
    start="$(link_bytes)"; sleep "$seconds"; end="$(link_bytes)"
    probes=$(($(grep -c "Health probe" "$out") - probes_before))
    failed="$(grep -c "Health probe failed" "$out")"
    kill -TERM "$client_pid"; wait "$client_pid" 2>/dev/null; client_pid=""
    [ "$probes" -gt 0 ] || { echo "$name: no probe in $seconds s"; return; }
    per=$(((end - start - noise) / probes))
    printf '%-6s %d probes (%d failed), %d bytes on the link: %d bytes a probe; %.1f KB the first hour (the most), %.1f KB an hour after\n' \
        "$name" "$probes" "$failed" $((end - start)) "$per" \
        "$(echo "$per * 5 / 1000" | bc -l)" "$(echo "$per * 3.75 / 1000" | bc -l)"
}
measure http "http://10.10.2.2:8080/generate_204"
measure https "https://10.10.2.2:8443/generate_204"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "build type: $(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt")"
