# Shared by the TUN end-to-end test and the TUN throughput benchmark:
# three network namespaces and their peers, removed again on exit.
#
#   client (10.10.1.2) ── server (10.10.1.1 | 10.10.2.1) ── internet (10.10.2.2)
#
# The caller sets `build` (the build folder) and `here` (this folder), then
# sources this file; it gets $C $S $I (the namespaces), $work (a temporary
# folder), $link (the client's share link for the Xray server), inc (run in
# the client namespace), until_true, fail/$failures, start_peers, and
# cleanup on exit of whatever it started and recorded in client_pid and
# peer_pids. The server namespace forwards IPv6, not IPv4.

tag="tv$$"
C="${tag}c" S="${tag}s" I="${tag}i"
work="$(mktemp -d "${TMPDIR:-/tmp}/tovana-netns.XXXXXX")"
failures=0
client_pid=""
peer_pids=()

cleanup() {
    [ -n "$client_pid" ] && kill -9 "$client_pid" 2>/dev/null
    for pid in "${peer_pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    for ns in "$C" "$S" "$I"; do ip netns pids "$ns" 2>/dev/null | xargs -r kill -9 2>/dev/null; ip netns del "$ns" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

inc() { ip netns exec "$C" "$@"; }

# Waits (at most $1 tenths of a second) until the command after it succeeds.
until_true() {
    local limit="$1" tries=0
    shift
    until "$@" >/dev/null 2>&1; do
        tries=$((tries + 1))
        [ "$tries" -ge "$limit" ] && return 1
        sleep 0.1
    done
}

# ------------------------------------------------------------------ the networks
ip netns add "$C" && ip netns add "$S" && ip netns add "$I" || { echo "cannot make namespaces"; exit 1; }
ip link add c0 netns "$C" type veth peer name s0 netns "$S"
ip link add s1 netns "$S" type veth peer name i0 netns "$I"
for ns in "$C" "$S" "$I"; do ip -n "$ns" link set lo up; done
ip -n "$C" addr add 10.10.1.2/24 dev c0
ip -n "$C" addr add 2001:db8:1::2/64 dev c0 nodad
ip -n "$S" addr add 10.10.1.1/24 dev s0
ip -n "$S" addr add 2001:db8:1::1/64 dev s0 nodad
ip -n "$S" addr add 10.10.2.1/24 dev s1
ip -n "$S" addr add 2001:db8:2::1/64 dev s1 nodad
ip -n "$I" addr add 10.10.2.2/24 dev i0
ip -n "$I" addr add 2001:db8:2::2/64 dev i0 nodad
for pair in "$C c0" "$S s0" "$S s1" "$I i0"; do set -- $pair; ip -n "$1" link set "$2" up; done
ip -n "$C" route add default via 10.10.1.1
ip -n "$C" -6 route add default via 2001:db8:1::1
ip -n "$I" route add default via 10.10.2.1
ip -n "$I" -6 route add default via 2001:db8:2::1
ip netns exec "$S" sysctl -qw net.ipv4.ip_forward=0 net.ipv6.conf.all.forwarding=1

# ------------------------------------------------------------------ the peers
start_peers() {
    uuid="6a1f0e52-3c4b-4d8a-9e7f-2b5c8d1e0a93"
cat >"$work/server.json" <<EOF
{
  "inbounds": [{"listen": "10.10.1.1", "port": 8443, "protocol": "vless",
                "settings": {"clients": [{"id": "$uuid"}], "decryption": "none"},
                "streamSettings": {"network": "tcp"}}],
  "outbounds": [{"protocol": "freedom"}]
}
EOF
    link="vless://$uuid@10.10.1.1:8443?encryption=none&type=tcp&security=none#netns"

    ip netns exec "$I" python3 "$here/netpeers.py" http 10.10.2.2 8080 "$work/http.log" & peer_pids+=($!)
    ip netns exec "$I" python3 "$here/netpeers.py" http 2001:db8:2::2 8080 "$work/http6.log" & peer_pids+=($!)
    ip netns exec "$I" python3 "$here/netpeers.py" dns 10.10.2.2 53 "$work/dns.log" & peer_pids+=($!)
    ip netns exec "$S" "$build/bin/tovana-peer" "$work/server.json" >"$work/peer.out" 2>&1 & peer_pids+=($!)
    until_true 100 ip netns exec "$S" bash -c 'exec 3<>/dev/tcp/10.10.1.1/8443' || { echo "the Xray server did not start"; cat "$work/peer.out"; exit 1; }
    until_true 100 ip netns exec "$I" bash -c 'exec 3<>/dev/tcp/10.10.2.2/8080' || { echo "the web server did not start"; exit 1; }
    until_true 100 ip netns exec "$I" bash -c 'exec 3<>/dev/tcp/2001:db8:2::2/8080' || { echo "the IPv6 web server did not start"; exit 1; }
}

# ------------------------------------------------------------------ the client
run=0
launch_client() {
    local extra=("$@")
    run=$((run + 1))
    out="$work/client$run.out"
    mkdir -p "$work/home"
    ip netns exec "$C" env -u DBUS_SESSION_BUS_ADDRESS HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
        XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache" QT_QPA_PLATFORM=offscreen \
        "$build/bin/tovana-cli" --verbose connect --mode vpn "${extra[@]}" "$link" >"$out" 2>&1 &
    client_pid=$!
}

start_client() {
    launch_client "$@"
    if ! until_true 600 grep -q "^listening:" "$out"; then
        fail "the client did not connect (run $run)"
        sed 's/^/  client: /' "$out" | tail -40
        return 1
    fi
}

stop_client() {
    kill -TERM "$client_pid" 2>/dev/null
    local tries=0
    while kill -0 "$client_pid" 2>/dev/null; do
        tries=$((tries + 1))
        if [ "$tries" -ge 300 ]; then
            fail "the client did not end within 30 s of SIGTERM"
            kill -9 "$client_pid"
            break
        fi
        sleep 0.1
    done
    wait "$client_pid" 2>/dev/null
    client_pid=""
    [ -n "${TOVANA_TEST_VERBOSE:-}" ] && sed 's/^/  client: /' "$out"
    return 0
}

