package tunnel

import (
	"bytes"
	"errors"
	"fmt"
	"io"
	"net"
	"net/http"
	"net/http/httptest"
	"net/netip"
	"strconv"
	"strings"
	"syscall"
	"testing"
	"time"

	"github.com/vishvananda/netlink"
	"tovana.vn/core/internal/tunnel/netnstest"
)

// The test's world: the tunnel carries 10.99.0.0/24 and fd00:99::/64; the
// SOCKS5 server sends those to the same port on 127.0.0.1 (outside the
// tunnel) and refuses refusedHost.
var (
	tunneled4   = netip.MustParsePrefix("10.99.0.0/24")
	tunneled6   = netip.MustParsePrefix("fd00:99::/64")
	refusedHost = netip.MustParseAddr("10.99.0.9")
	loopback    = netip.MustParseAddr("127.0.0.1")
)

func testRoute(dst netip.AddrPort) (netip.AddrPort, byte) {
	switch {
	case dst.Addr() == refusedHost:
		return netip.AddrPort{}, 2 // not allowed by ruleset
	case tunneled4.Contains(dst.Addr()), tunneled6.Contains(dst.Addr()):
		return netip.AddrPortFrom(loopback, dst.Port()), socksReplyOK
	}
	return netip.AddrPort{}, 4 // host unreachable
}

func testLog(t *testing.T) Log {
	return Log{
		Info: func(f string, a ...any) { t.Logf("info: "+f, a...) },
		Warn: func(f string, a ...any) { t.Logf("warn: "+f, a...) },
	}
}

// shoutServer reads until the peer stops sending, then answers with what
// it read in upper case and closes: it needs half-close both ways.
func shoutServer(t *testing.T) int {
	ln, err := net.Listen("tcp", "127.0.0.1:0")
	if err != nil {
		t.Fatal(err)
	}
	t.Cleanup(func() { ln.Close() })
	go func() {
		for {
			c, err := ln.Accept()
			if err != nil {
				return
			}
			go func() {
				defer c.Close()
				c.SetDeadline(time.Now().Add(30 * time.Second))
				in, _ := io.ReadAll(c)
				c.Write(bytes.ToUpper(in))
			}()
		}
	}()
	return ln.Addr().(*net.TCPAddr).Port
}

// questionServer answers each datagram "Q:x" with "A:x".
func questionServer(t *testing.T) int {
	c, err := net.ListenUDP("udp4", &net.UDPAddr{IP: net.IPv4(127, 0, 0, 1)})
	if err != nil {
		t.Fatal(err)
	}
	t.Cleanup(func() { c.Close() })
	go func() {
		buf := make([]byte, 1<<16)
		for {
			n, from, err := c.ReadFromUDPAddrPort(buf)
			if err != nil {
				return
			}
			if q, ok := strings.CutPrefix(string(buf[:n]), "Q:"); ok {
				c.WriteToUDPAddrPort([]byte("A:"+q), from)
			}
		}
	}()
	return c.LocalAddr().(*net.UDPAddr).Port
}

func hostPort(a netip.Addr, port int) string { return net.JoinHostPort(a.String(), strconv.Itoa(port)) }

func TestTunnelRelaysThroughSOCKS(t *testing.T) {
	if !netnstest.Enter(t) {
		return
	}
	web := httptest.NewServer(http.HandlerFunc(func(w http.ResponseWriter, r *http.Request) {
		fmt.Fprintf(w, "page for %s", r.Host)
	}))
	defer web.Close()
	webPort := web.Listener.Addr().(*net.TCPAddr).Port
	shoutPort, questionPort := shoutServer(t), questionServer(t)
	socks := startSOCKS(t, testRoute)

	const name = "tovtest0"
	cfg := Config{
		Name:   name,
		MTU:    8500,
		IPv4:   netip.MustParseAddr("198.18.0.1"),
		IPv6:   netip.MustParseAddr("fc00::1"),
		SOCKS5: socks.addr(),
		UDP:    true,
	}
	tun, err := Open(cfg, testLog(t))
	if err != nil {
		t.Fatal(err)
	}
	closed := false
	defer func() {
		if !closed {
			tun.Close()
		}
	}()

	link, err := netlink.LinkByName(name)
	if err != nil {
		t.Fatal(err)
	}
	if attrs := link.Attrs(); attrs.MTU != 8500 || attrs.Flags&net.FlagUp == 0 || link.Type() != "tuntap" {
		t.Errorf("device %s: type %s, mtu %d, flags %v", name, link.Type(), attrs.MTU, attrs.Flags)
	}
	addrs, err := netlink.AddrList(link, netlink.FAMILY_ALL)
	if err != nil {
		t.Fatal(err)
	}
	have := map[string]bool{}
	for _, a := range addrs {
		have[a.IPNet.String()] = true
	}
	if !have["198.18.0.1/15"] {
		t.Errorf("addresses %v, want 198.18.0.1/15", have)
	}
	hosts := []netip.Addr{netip.MustParseAddr("10.99.0.7")}
	if have["fc00::1/126"] {
		hosts = append(hosts, netip.MustParseAddr("fd00:99::7"))
	} else {
		t.Logf("IPv6 is off here: addresses %v", have)
	}
	for _, p := range []netip.Prefix{tunneled4, tunneled6} {
		if p.Addr().Is6() && len(hosts) == 1 {
			continue
		}
		if err := netlink.RouteAdd(&netlink.Route{LinkIndex: link.Attrs().Index, Dst: ipNet(p)}); err != nil {
			t.Fatalf("route %s: %v", p, err)
		}
	}
	dialer := net.Dialer{Timeout: 10 * time.Second}

	t.Run("http", func(t *testing.T) {
		client := &http.Client{Timeout: 10 * time.Second, Transport: &http.Transport{DisableKeepAlives: true}}
		for _, host := range hosts {
			url := "http://" + hostPort(host, webPort) + "/"
			resp, err := client.Get(url)
			if err != nil {
				t.Fatalf("GET %s: %v", url, err)
			}
			body, err := io.ReadAll(resp.Body)
			resp.Body.Close()
			if want := "page for " + hostPort(host, webPort); err != nil || string(body) != want {
				t.Errorf("GET %s: %q, %v; want %q", url, body, err, want)
			}
			if dst := netip.AddrPortFrom(host, uint16(webPort)); !socks.saw("connect", dst) {
				t.Errorf("the SOCKS5 server was not asked to connect to %s", dst)
			}
		}
	})

	t.Run("half-close", func(t *testing.T) {
		for _, host := range hosts {
			c, err := dialer.Dial("tcp", hostPort(host, shoutPort))
			if err != nil {
				t.Fatal(err)
			}
			c.SetDeadline(time.Now().Add(10 * time.Second))
			c.Write([]byte("ping"))
			c.(*net.TCPConn).CloseWrite()
			got, err := io.ReadAll(c)
			c.Close()
			if err != nil || string(got) != "PING" {
				t.Errorf("%s: %q, %v; want \"PING\" and the end", host, got, err)
			}
		}
	})

	t.Run("udp", func(t *testing.T) {
		before := socks.count("associate")
		dst := netip.AddrPortFrom(netip.MustParseAddr("10.99.0.53"), uint16(questionPort))
		c, err := net.Dial("udp", dst.String())
		if err != nil {
			t.Fatal(err)
		}
		defer c.Close()
		c.SetDeadline(time.Now().Add(10 * time.Second))
		buf := make([]byte, 64)
		for _, q := range []string{"one", "two"} {
			if _, err := c.Write([]byte("Q:" + q)); err != nil {
				t.Fatal(err)
			}
			n, err := c.Read(buf)
			if err != nil || string(buf[:n]) != "A:"+q {
				t.Fatalf("answer %q, %v; want %q", buf[:n], err, "A:"+q)
			}
		}
		if !socks.saw("datagram", dst) {
			t.Errorf("no datagram for %s went through the SOCKS5 server", dst)
		}
		if n := socks.count("associate") - before; n != 1 {
			t.Errorf("%d UDP ASSOCIATE sessions for one flow, want 1", n)
		}
	})

	t.Run("bulk", func(t *testing.T) {
		// Large segments both ways, their checksums left to the system.
		sent := make([]byte, 6<<20)
		for i := range sent {
			sent[i] = 'a' + byte(i%26+i/4099)%26
		}
		for _, host := range hosts {
			c, err := dialer.Dial("tcp", hostPort(host, shoutPort))
			if err != nil {
				t.Fatal(err)
			}
			c.SetDeadline(time.Now().Add(30 * time.Second))
			go func() {
				c.Write(sent)
				c.(*net.TCPConn).CloseWrite()
			}()
			got, err := io.ReadAll(c)
			c.Close()
			if err != nil || !bytes.Equal(got, bytes.ToUpper(sent)) {
				t.Errorf("%s: %d bytes back (%v), want the %d sent in upper case", host, len(got), err, len(sent))
			}
		}
	})

	t.Run("udp in fragments", func(t *testing.T) {
		// Datagrams larger than the MTU, both ways: the system puts the
		// answer together only if its checksum is right.
		question := "Q:" + strings.Repeat("fragments", 2000)
		for _, host := range hosts {
			c, err := net.Dial("udp", hostPort(host, questionPort))
			if err != nil {
				t.Fatal(err)
			}
			c.SetDeadline(time.Now().Add(10 * time.Second))
			if _, err := c.Write([]byte(question)); err != nil {
				t.Fatal(err)
			}
			buf := make([]byte, 1<<16)
			n, err := c.Read(buf)
			c.Close()
			if want := "A:" + question[2:]; err != nil || string(buf[:n]) != want {
				t.Errorf("%s: answer of %d bytes, %v; want %d bytes", host, n, err, len(want))
			}
		}
	})

	t.Run("refused", func(t *testing.T) {
		dst := netip.AddrPortFrom(refusedHost, 80)
		c, err := dialer.Dial("tcp", dst.String())
		if err == nil {
			c.Close()
			t.Fatal("connected where the SOCKS5 server refuses")
		}
		if !errors.Is(err, syscall.ECONNREFUSED) {
			t.Errorf("got %v, want connection refused (reset)", err)
		}
		if !socks.saw("connect", dst) {
			t.Errorf("the SOCKS5 server was not asked for %s", dst)
		}
	})

	t.Run("close", func(t *testing.T) {
		// A connection still open when the tunnel closes ends with it.
		c, err := dialer.Dial("tcp", hostPort(hosts[0], shoutPort))
		if err != nil {
			t.Fatal(err)
		}
		defer c.Close()
		c.Write([]byte("x"))
		tun.Close()
		closed = true
		c.SetDeadline(time.Now().Add(10 * time.Second))
		_, err = c.Read(make([]byte, 1))
		var ne net.Error
		if err == nil || errors.As(err, &ne) && ne.Timeout() {
			t.Errorf("open connection after close: %v, want it ended", err)
		}
		var notFound netlink.LinkNotFoundError
		if _, err := netlink.LinkByName(name); !errors.As(err, &notFound) {
			t.Errorf("device %s after close: %v, want it gone", name, err)
		}
	})
}

func TestTunnelDeviceErrors(t *testing.T) {
	if !netnstest.Enter(t) {
		return
	}
	kind := netnstest.AddOtherLink(t, "tovtest1")
	held, err := Open(Config{Name: "tovtest2", MTU: 1500, IPv4: netip.MustParseAddr("10.0.0.1"),
		SOCKS5: netip.MustParseAddrPort("127.0.0.1:1")}, Log{})
	if err != nil {
		t.Fatal(err)
	}
	defer held.Close()

	cases := []struct {
		name    string
		trouble DeviceTrouble
		says    string
	}{
		{"tovtest1", DeviceBusy, "device tovtest1 is busy: an interface of that name exists (type " + kind + ")"},
		{"tovtest2", DeviceBusy, "device tovtest2 is busy: a tun/tap device of that name exists"},
	}
	for _, tc := range cases {
		_, err := Open(Config{Name: tc.name, MTU: 1500, IPv4: netip.MustParseAddr("10.0.0.2"),
			SOCKS5: netip.MustParseAddrPort("127.0.0.1:1")}, Log{})
		var de *DeviceError
		if !errors.As(err, &de) || de.Trouble != tc.trouble || !strings.Contains(err.Error(), tc.says) {
			t.Errorf("%s: got %v, want %q", tc.name, err, tc.says)
		}
	}
	// The one holding tovtest2 is undisturbed.
	if _, err := netlink.LinkByName("tovtest2"); err != nil {
		t.Errorf("tovtest2: %v", err)
	}
}
