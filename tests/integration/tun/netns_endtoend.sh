#!/usr/bin/env bash
# TUN mode end to end, as root, in three network namespaces this test makes
# and removes itself:
#
#   client (10.10.1.2) ── server (10.10.1.1 | 10.10.2.1) ── internet (10.10.2.2)
#
# The server namespace does not forward IPv4, so the client's only way to the
# internet's web server and resolver is the Xray server (tovana-peer) there.
# It does forward IPv6, so that an IPv6 packet would reach the internet
# around the tunnel unless TUN mode stops it. The client is `tovana-cli
# connect --mode vpn` with the real core library and the real burrow.
#
#   netns_endtoend.sh BUILD_DIR [CASE...]   cases: connect, killed, helper-dies,
#                                           device-taken, no-gateway, kill-switch
#   TOVANA_TEST_VERBOSE=1                   also print what the client printed
#
# Exit 0: passed; 1: failed; 77: skipped (not root, or a tool is missing).
set -u

build="${1:?usage: netns_endtoend.sh BUILD_DIR [CASE...]}"
shift
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(connect killed helper-dies device-taken no-gateway kill-switch)
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

if [ "$(id -u)" != 0 ]; then
    echo "netns_endtoend: skipped: making network namespaces needs root"
    exit 77
fi
for tool in ip python3 curl timeout; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "netns_endtoend: skipped: $tool is missing"
        exit 77
    fi
done
if [ ! -c /dev/net/tun ]; then
    echo "netns_endtoend: skipped: no /dev/net/tun"
    exit 77
fi
for program in bin/tovana-cli bin/tovana-peer bin/burrow lib/libcore.so; do
    if [ ! -e "$build/$program" ]; then
        echo "netns_endtoend: $build/$program is not built"
        exit 1
    fi
done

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

fetch4() { inc curl -s -m 5 http://10.10.2.2:8080/; }
fetch6() { inc curl -s -m 3 "http://[2001:db8:2::2]:8080/"; }
routes() { { inc ip -4 route show table all; inc ip -6 route show table all | grep -v "^local\|^multicast\|fe80::"; inc ip -br link; } 2>&1; }

before="$(routes)"
# Without the tunnel: no IPv4 way to the internet; IPv6 goes around.
fetch4 >/dev/null && fail "IPv4 reaches the internet without the tunnel (the test network is wrong)"
[ "$(fetch6)" = "tovana netns page" ] || fail "IPv6 does not reach the internet without the tunnel (the test network is wrong)"

# ------------------------------------------------------------------ the client
run=0
launch_client() {
    local extra=("$@")
    run=$((run + 1))
    out="$work/client$run.out"
    mkdir -p "$work/home"
    ip netns exec "$C" env -u DBUS_SESSION_BUS_ADDRESS HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
        XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache" QT_QPA_PLATFORM=offscreen \
        "$build/bin/tovana-cli" connect --mode vpn "${extra[@]}" "$link" >"$out" 2>&1 &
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

last_peer() { tail -n 1 "$1" 2>/dev/null; }

check_through_tunnel() {
    local page
    page="$(fetch4)"
    [ "$page" = "tovana netns page" ] || fail "TCP: no page through the tunnel (got '$page')"
    [ "$(last_peer "$work/http.log")" = "10.10.2.1" ] || fail "TCP: the web server saw $(last_peer "$work/http.log"), not the Xray server"
    local answer
    answer="$(inc python3 "$here/netpeers.py" query 10.10.2.2 53 example.test)"
    [ "$answer" = "192.0.2.53" ] || fail "UDP: no DNS answer through the tunnel (got '$answer')"
    [ "$(last_peer "$work/dns.log")" = "10.10.2.1" ] || fail "UDP: the resolver saw $(last_peer "$work/dns.log"), not the Xray server"
    inc ip -4 route get 10.10.1.1 | grep -q "dev c0" || fail "the server's own address does not go straight to it: $(inc ip -4 route get 10.10.1.1)"
    inc ip -4 route get 10.10.2.2 | grep -q "dev tovana0" || fail "the internet is not routed into the tunnel: $(inc ip -4 route get 10.10.2.2)"
    local before6 after6
    before6="$(wc -l <"$work/http6.log" 2>/dev/null || echo 0)"
    fetch6 >/dev/null && fail "IPv6 reaches the internet around the tunnel"
    after6="$(wc -l <"$work/http6.log" 2>/dev/null || echo 0)"
    [ "$before6" = "$after6" ] || fail "an IPv6 request arrived at the internet while connected"
}

check_restored() {
    local what="$1" after
    after="$(routes)"
    if [ "$after" != "$before" ]; then
        fail "$what: the client namespace's routes and links differ from before"
        diff <(echo "$before") <(echo "$after") | sed 's/^/  /'
    fi
    [ "$(fetch6)" = "tovana netns page" ] || fail "$what: IPv6 does not work again"
}

for case in "${cases[@]}"; do
    echo "== $case"
    case "$case" in
    connect)
        start_client || continue
        check_through_tunnel
        stop_client
        check_restored "after SIGTERM"
        ;;
    killed)
        # Killed outright: the helper follows (its input ends), and the next
        # start undoes what the killed run left before it connects again.
        start_client || continue
        kill -9 "$client_pid"; wait "$client_pid" 2>/dev/null; client_pid=""
        until_true 100 bash -c "! ip -n $C link show tovana0" || fail "the TUN device outlived the killed client"
        start_client || continue
        check_through_tunnel
        stop_client
        check_restored "after SIGKILL and a new run"
        ;;
    helper-dies)
        start_client || continue
        helper="$(pgrep -P "$client_pid" -x burrow)"
        [ -n "$helper" ] || { fail "no burrow under the client"; stop_client; continue; }
        kill -9 "$helper"
        until_true 300 grep -q "TUN helper stopped" "$out" || fail "the client did not notice the helper's death"
        until_true 100 bash -c "! ip -n $C route show 128.0.0.0/1 | grep -q ." || fail "routes into the tunnel stayed after the helper died"
        stop_client
        check_restored "after the helper died"
        ;;
    device-taken | no-gateway)
        # A start that cannot work says why, in the client's words, and
        # leaves nothing applied.
        if [ "$case" = device-taken ]; then
            ip -n "$C" link add tovana0 type bridge
            before="$(routes)"
            expected="the TUN helper failed: burrow: device tovana0 is busy"
        else
            ip -n "$C" route del default
            before="$(routes)"
            expected="no IPv4 default gateway"
        fi
        launch_client
        if ! until_true 600 bash -c "! kill -0 $client_pid"; then
            fail "$case: the client kept running"
            stop_client
        fi
        wait "$client_pid" 2>/dev/null
        client_pid=""
        grep -q "startVPN error: XrayTun did not start: $expected" "$out" || {
            fail "$case: the client did not say '$expected'"
            sed 's/^/  client: /' "$out" | tail -20
        }
        after="$(routes)"
        [ "$after" = "$before" ] || { fail "$case: something stayed applied"; diff <(echo "$before") <(echo "$after") | sed 's/^/  /'; }
        if [ "$case" = device-taken ]; then
            ip -n "$C" link del tovana0
        else
            ip -n "$C" route add default via 10.10.1.1
        fi
        before="$(routes)"
        ;;
    kill-switch)
        # The server forwards IPv4 for this case: without the tunnel the
        # client reaches the internet directly, so a block is a real block.
        ip netns exec "$S" sysctl -qw net.ipv4.ip_forward=1
        [ "$(fetch4)" = "tovana netns page" ] && [ "$(last_peer "$work/http.log")" = "10.10.1.2" ] \
            || fail "kill switch: the direct way does not work (the test network is wrong)"
        start_client --kill-switch || continue
        check_through_tunnel
        kill -9 "$(pgrep -P "$client_pid" -x burrow)"
        until_true 300 grep -q "Kill switch: the Internet stays blocked" "$out" || fail "kill switch: the client did not hold the block"
        fetch4 >/dev/null && fail "kill switch: IPv4 reached the internet after the tunnel dropped"
        fetch6 >/dev/null && fail "kill switch: IPv6 reached the internet after the tunnel dropped"
        inc bash -c 'exec 3<>/dev/tcp/10.10.1.1/8443' || fail "kill switch: the server's address (and the LAN) is not reachable"
        stop_client
        check_restored "kill switch, after a deliberate quit"
        [ "$(fetch4)" = "tovana netns page" ] || fail "kill switch: the direct way does not work after the quit"

        # Killed outright with the kill switch on: still blocked, and the
        # next start lifts it.
        start_client --kill-switch || continue
        kill -9 "$client_pid"; wait "$client_pid" 2>/dev/null; client_pid=""
        until_true 100 bash -c "! ip -n $C link show tovana0" || fail "the TUN device outlived the killed client"
        fetch4 >/dev/null && fail "kill switch: IPv4 reached the internet after the client was killed"
        start_client || continue
        stop_client
        check_restored "kill switch, after SIGKILL and a new run"
        ip netns exec "$S" sysctl -qw net.ipv4.ip_forward=0
        ;;
    *)
        fail "unknown case $case"
        ;;
    esac
done

if [ "$failures" -gt 0 ]; then
    echo "netns_endtoend: $failures failure(s)"
    exit 1
fi
echo "netns_endtoend: passed"
exit 0
