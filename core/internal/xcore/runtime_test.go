package xcore

import (
	"fmt"
	"io"
	"net"
	"net/http"
	"net/url"
	"strconv"
	"strings"
	"testing"
	"time"
)

func freePort(t *testing.T) int {
	t.Helper()
	l, err := net.Listen("tcp", "127.0.0.1:0")
	if err != nil {
		t.Fatal(err)
	}
	defer l.Close()
	return l.Addr().(*net.TCPAddr).Port
}

func localWebServer(t *testing.T, body string) string {
	t.Helper()
	l, err := net.Listen("tcp", "127.0.0.1:0")
	if err != nil {
		t.Fatal(err)
	}
	server := &http.Server{Handler: http.HandlerFunc(func(w http.ResponseWriter, r *http.Request) {
		if r.URL.Path == "/generate_204" {
			w.WriteHeader(http.StatusNoContent)
			return
		}
		io.WriteString(w, body)
	})}
	go server.Serve(l)
	t.Cleanup(func() { server.Close() })
	return "http://" + l.Addr().String()
}

func directConfig(socks, httpPort int) string {
	return fmt.Sprintf(`{"inbounds":[
	  {"tag":"socks-in","listen":"127.0.0.1","port":%d,"protocol":"socks","settings":{"udp":true}},
	  {"listen":"127.0.0.1","port":%d,"protocol":"http"}],
	 "outbounds":[{"protocol":"freedom","tag":"direct"}]}`, socks, httpPort)
}

func fetchThrough(t *testing.T, proxy, target string) string {
	t.Helper()
	p, _ := url.Parse(proxy)
	// One connection per fetch: a connection the core splices (raw TCP to a
	// direct route) is counted when it ends.
	client := &http.Client{Transport: &http.Transport{Proxy: http.ProxyURL(p), DisableKeepAlives: true}}
	resp, err := client.Get(target)
	if err != nil {
		t.Fatalf("GET %s through %s: %v", target, proxy, err)
	}
	defer resp.Body.Close()
	b, _ := io.ReadAll(resp.Body)
	return string(b)
}

func traffic(t *testing.T, r *Runtime) (down, up int64) {
	t.Helper()
	parts := strings.Split(r.Traffic(), ",")
	if len(parts) != 2 {
		t.Fatalf("traffic %q", r.Traffic())
	}
	down, _ = strconv.ParseInt(parts[0], 10, 64)
	up, _ = strconv.ParseInt(parts[1], 10, 64)
	return
}

func TestBothInboundsCarryTrafficAndEveryInboundIsCounted(t *testing.T) {
	web := localWebServer(t, strings.Repeat("x", 5000))
	socks, httpPort := freePort(t), freePort(t)
	var r Runtime
	if reason := r.Start([]byte(directConfig(socks, httpPort))); reason != "" {
		t.Fatalf("start: %s", reason)
	}
	defer r.Stop()

	if got := fetchThrough(t, "socks5://127.0.0.1:"+strconv.Itoa(socks), web); len(got) != 5000 {
		t.Fatalf("through SOCKS: %d bytes", len(got))
	}
	if got := fetchThrough(t, "http://127.0.0.1:"+strconv.Itoa(httpPort), web); len(got) != 5000 {
		t.Fatalf("through HTTP (untagged inbound): %d bytes", len(got))
	}
	var down, up int64
	for i := 0; i < 100; i++ {
		if down, up = traffic(t, &r); down >= 10000 && up > 0 {
			break
		}
		time.Sleep(20 * time.Millisecond)
	}
	if down < 10000 || up == 0 {
		t.Fatalf("traffic %d,%d: both fetches should be counted", down, up)
	}
	if ms := r.MeasureDelay(web + "/generate_204"); ms < 1 {
		t.Fatalf("delay through the running core: %d", ms)
	}

	r.Stop()
	if r.Traffic() != "0,0" || r.MeasureDelay(web+"/generate_204") != -1 {
		t.Fatalf("after stop: traffic %q", r.Traffic())
	}
	if l, err := net.Listen("tcp", "127.0.0.1:"+strconv.Itoa(socks)); err != nil {
		t.Fatalf("the SOCKS port is still held after stop: %v", err)
	} else {
		l.Close()
	}
}

func TestRefusedConfigurationsGiveTheCoresReasonAndLeaveNothingRunning(t *testing.T) {
	held, err := net.Listen("tcp", "127.0.0.1:0")
	if err != nil {
		t.Fatal(err)
	}
	defer held.Close()
	heldPort := held.Addr().(*net.TCPAddr).Port
	free := freePort(t)

	cases := []struct {
		name, config, reason string
	}{
		{"not JSON", `{"inbounds": [`, "failed to read config file"},
		{"empty", ``, "empty configuration"},
		{"unknown protocol", `{"outbounds":[{"protocol":"carrier-pigeon"}]}`, "carrier-pigeon"},
		{"port taken", directConfig(heldPort, free), "address already in use"},
		{"QUIC transport", `{"outbounds":[{"protocol":"vless","settings":{"vnext":[{"address":"127.0.0.1","port":1,"users":[{"id":"5783a3e7-e373-51cd-8642-c83782b807c5","encryption":"none"}]}]},"streamSettings":{"network":"quic"}}]}`, "QUIC"},
		{"bad REALITY key", `{"outbounds":[{"protocol":"vless","settings":{"vnext":[{"address":"127.0.0.1","port":1,"users":[{"id":"5783a3e7-e373-51cd-8642-c83782b807c5","encryption":"none"}]}]},"streamSettings":{"network":"tcp","security":"reality","realitySettings":{"serverName":"a.example","publicKey":"not-a-key","fingerprint":"chrome"}}}]}`, `invalid "password": not-a-key`},
		{"inbound port above 65535", `{"inbounds":[{"tag":"in","listen":"127.0.0.1","port":70000,"protocol":"socks"}],"outbounds":[{"protocol":"freedom"}]}`, "inbound in: port 70000 is out of range"},
		{"port list above 65535", `{"inbounds":[{"listen":"127.0.0.1","port":"1080,65536","protocol":"socks"}],"outbounds":[{"protocol":"freedom"}]}`, "invalid port range: 65536"},
		{"the core's TUN inbound", `{"inbounds":[{"protocol":"tun","settings":{"name":"xtest0"}}],"outbounds":[{"protocol":"freedom"}]}`, "tun inbound is not supported"},
		{"Hysteria version 1", `{"outbounds":[{"protocol":"hysteria","settings":{"version":1,"address":"127.0.0.1","port":1}}]}`, "version != 2"},
	}
	var r Runtime
	for _, c := range cases {
		t.Run(c.name, func(t *testing.T) {
			reason := r.Start([]byte(c.config))
			if !strings.Contains(reason, c.reason) {
				t.Fatalf("reason %q, want it to mention %q", reason, c.reason)
			}
			if r.Running() {
				t.Fatal("a refused configuration left a core running")
			}
			if check := Check([]byte(c.config)); c.name != "port taken" && !strings.Contains(check, c.reason) {
				t.Fatalf("check %q, want it to mention %q", check, c.reason)
			}
		})
	}
	// Still usable, and the port of the refused start is free again.
	if reason := r.Start([]byte(directConfig(free, freePort(t)))); reason != "" {
		t.Fatalf("a good start after refusals: %s", reason)
	}
	r.Stop()
}

func TestASecondStartReplacesTheFirst(t *testing.T) {
	var r Runtime
	first, second := freePort(t), freePort(t)
	if reason := r.Start([]byte(directConfig(first, freePort(t)))); reason != "" {
		t.Fatal(reason)
	}
	if reason := r.Start([]byte(directConfig(second, freePort(t)))); reason != "" {
		t.Fatal(reason)
	}
	defer r.Stop()
	if l, err := net.Listen("tcp", "127.0.0.1:"+strconv.Itoa(first)); err != nil {
		t.Fatalf("the first core still listens: %v", err)
	} else {
		l.Close()
	}
}

func TestAnInstanceClosedBehindTheRuntimesBackIsNotRunning(t *testing.T) {
	var r Runtime
	if reason := r.Start([]byte(directConfig(freePort(t), freePort(t)))); reason != "" {
		t.Fatal(reason)
	}
	defer r.Stop()
	if !r.Running() {
		t.Fatal("a started core does not run")
	}
	r.current.Load().instance.Close()
	if r.Running() {
		t.Fatal("a closed instance still counts as running")
	}
}

func TestOutboundDelayNeedsAWebURLAndAWorkingPath(t *testing.T) {
	web := localWebServer(t, "")
	direct := []byte(`{"outbounds":[{"protocol":"freedom"}]}`)
	dead := []byte(fmt.Sprintf(`{"outbounds":[{"protocol":"socks","settings":{"servers":[{"address":"127.0.0.1","port":%d}]}}]}`, freePort(t)))
	cases := []struct {
		name   string
		config []byte
		url    string
		ok     bool
	}{
		{"direct", direct, web + "/generate_204", true},
		{"dead server", dead, web + "/generate_204", false},
		{"file URL", direct, "file:///etc/passwd", false},
		{"no URL", direct, "", false},
		{"not JSON", []byte("{"), web + "/generate_204", false},
	}
	for _, c := range cases {
		t.Run(c.name, func(t *testing.T) {
			if ms := MeasureOutboundDelay(c.config, c.url); (ms > 0) != c.ok {
				t.Fatalf("delay %d", ms)
			}
		})
	}
}

func TestEightProbesAtOnceBesideARunningCore(t *testing.T) {
	web := localWebServer(t, strings.Repeat("y", 3000))
	socks := freePort(t)
	var r Runtime
	if reason := r.Start([]byte(directConfig(socks, freePort(t)))); reason != "" {
		t.Fatal(reason)
	}
	defer r.Stop()

	results := make(chan int64, 9)
	for i := 0; i < 8; i++ {
		go func() {
			results <- MeasureOutboundDelay([]byte(`{"outbounds":[{"protocol":"freedom"}]}`), web+"/generate_204")
		}()
	}
	go func() { results <- r.MeasureDelay(web + "/generate_204") }()
	for i := 0; i < 9; i++ {
		if ms := <-results; ms < 1 {
			t.Fatalf("probe %d failed: %d", i, ms)
		}
	}
	// The running core still carries traffic.
	if got := fetchThrough(t, "socks5://127.0.0.1:"+strconv.Itoa(socks), web); len(got) != 3000 {
		t.Fatalf("through SOCKS after the probes: %d bytes", len(got))
	}
}

func TestAnAPISectionIsLeftOutSoAQuickStopIsSafe(t *testing.T) {
	var r Runtime
	config := fmt.Sprintf(`{"api":{"tag":"api","services":["StatsService"]},
	  "inbounds":[{"listen":"127.0.0.1","port":%d,"protocol":"socks"}],
	  "outbounds":[{"protocol":"freedom"}]}`, freePort(t))
	for i := 0; i < 50; i++ {
		if reason := r.Start([]byte(config)); reason != "" {
			t.Fatal(reason)
		}
		r.Stop()
	}
}
