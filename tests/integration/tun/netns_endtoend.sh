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
#                                           device-taken, no-gateway, kill-switch,
#                                           gateway-change
#   TOVANA_TEST_VERBOSE=1                   also print what the client printed
#
# Exit 0: passed; 1: failed; 77: skipped (not root, or a tool is missing).
set -u

build="${1:?usage: netns_endtoend.sh BUILD_DIR [CASE...]}"
shift
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(connect killed helper-dies device-taken no-gateway kill-switch gateway-change)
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

source "$here/netns_lib.sh"
start_peers

fetch4() { inc curl -s -m 5 http://10.10.2.2:8080/; }
fetch6() { inc curl -s -m 3 "http://[2001:db8:2::2]:8080/"; }
routes() { { inc ip -4 route show table all; inc ip -6 route show table all | grep -v "^local\|^multicast\|fe80::"; inc ip -br link; } 2>&1; }

before="$(routes)"
# Without the tunnel: no IPv4 way to the internet; IPv6 goes around.
fetch4 >/dev/null && fail "IPv4 reaches the internet without the tunnel (the test network is wrong)"
[ "$(fetch6)" = "tovana netns page" ] || fail "IPv6 does not reach the internet without the tunnel (the test network is wrong)"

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
    gateway-change)
        # The client's network moves to another router (a second address of
        # the server namespace): the server's host route follows the new
        # default gateway while connected, and traffic still passes.
        start_client || continue
        ip -n "$S" addr add 10.10.1.3/24 dev s0
        inc ip -4 route replace default via 10.10.1.3 dev c0
        until_true 150 bash -c "ip -n $C -4 route show 10.10.1.1/32 | grep -q 'via 10.10.1.3'" \
            || fail "the server's route did not follow the new gateway: $(inc ip -4 route show 10.10.1.1/32)"
        check_through_tunnel
        stop_client
        inc ip -4 route replace default via 10.10.1.1 dev c0
        ip -n "$S" addr del 10.10.1.3/24 dev s0
        check_restored "after the gateway changed while connected"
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
