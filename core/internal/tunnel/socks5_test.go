package tunnel

import (
	"bytes"
	"context"
	"errors"
	"io"
	"net"
	"net/netip"
	"strings"
	"testing"
	"time"
)

// scriptedSOCKS answers each connection with method (after reading the
// greeting) and, when method accepts, reply (after reading the request).
// It hands what the client sent to got.
func scriptedSOCKS(t *testing.T, method, reply []byte, got chan<- []byte) netip.AddrPort {
	t.Helper()
	ln, err := net.Listen("tcp", "127.0.0.1:0")
	if err != nil {
		t.Fatal(err)
	}
	t.Cleanup(func() { ln.Close() })
	go func() {
		c, err := ln.Accept()
		if err != nil {
			return
		}
		defer c.Close()
		c.SetDeadline(time.Now().Add(10 * time.Second))
		var sent bytes.Buffer
		defer func() { got <- sent.Bytes() }()
		greeting := make([]byte, 3)
		if _, err := io.ReadFull(c, greeting); err != nil {
			return
		}
		sent.Write(greeting)
		c.Write(method)
		if len(method) < 2 || method[1] != socksNoAuth {
			return
		}
		head := make([]byte, 4)
		if _, err := io.ReadFull(c, head); err != nil {
			return
		}
		rest := make([]byte, map[byte]int{socksAtypIPv4: 6, socksAtypIPv6: 18}[head[3]])
		io.ReadFull(c, rest)
		sent.Write(head)
		sent.Write(rest)
		c.Write(reply)
		c.(*net.TCPConn).CloseWrite()
		io.Copy(io.Discard, c)
	}()
	return ln.Addr().(*net.TCPAddr).AddrPort()
}

func testContext(t *testing.T) context.Context {
	ctx, cancel := context.WithTimeout(context.Background(), 10*time.Second)
	t.Cleanup(cancel)
	return ctx
}

func TestSOCKSConnect(t *testing.T) {
	ok := []byte{5, 0}
	v4 := netip.MustParseAddrPort("10.99.0.7:80")
	v6 := netip.MustParseAddrPort("[fd00::7]:443")
	cases := []struct {
		name   string
		dst    netip.AddrPort
		method []byte
		reply  []byte
		sent   []byte // what the client must send
		err    string // "" for success, then the bytes after the reply must reach the caller
	}{
		{"IPv4", v4, ok, []byte{5, 0, 0, 1, 127, 0, 0, 1, 0x1f, 0x90, 'h', 'i'},
			[]byte{5, 1, 0, 5, 1, 0, 1, 10, 99, 0, 7, 0, 80}, ""},
		{"IPv6", v6, ok, []byte{5, 0, 0, 1, 127, 0, 0, 1, 0x1f, 0x90, 'h', 'i'},
			[]byte{5, 1, 0, 5, 1, 0, 4, 0xfd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 1, 187}, ""},
		{"bound to an IPv6 address", v4, ok, append([]byte{5, 0, 0, 4}, append(make([]byte, 18), 'h', 'i')...), nil, ""},
		{"bound to a name", v4, ok, []byte{5, 0, 0, 3, 4, 'h', 'o', 's', 't', 0, 80, 'h', 'i'}, nil, ""},
		{"refused", v4, ok, []byte{5, 5, 0, 1, 0, 0, 0, 0, 0, 0}, nil, "socks5: connection refused"},
		{"not allowed", v4, ok, []byte{5, 2, 0, 1, 0, 0, 0, 0, 0, 0}, nil, "socks5: connection not allowed by ruleset"},
		{"unknown reply code", v4, ok, []byte{5, 0x42, 0, 1, 0, 0, 0, 0, 0, 0}, nil, "reply code 0x42"},
		{"authentication wanted", v4, []byte{5, 0xff}, nil, []byte{5, 1, 0}, "wants authentication"},
		{"method not offered", v4, []byte{5, 2}, nil, nil, "chose method 0x02"},
		{"not SOCKS5", v4, []byte{4, 0}, nil, nil, "version 4"},
		{"reply of another version", v4, ok, []byte{4, 0, 0, 1, 0, 0, 0, 0, 0, 0}, nil, "reply of version 4"},
		{"unknown address type", v4, ok, []byte{5, 0, 0, 9, 0, 0}, nil, "address type 0x09"},
		{"reply cut short", v4, ok, []byte{5, 0, 0, 1, 127, 0}, nil, "reading the reply"},
		{"closed after the greeting", v4, []byte{5}, nil, nil, "reading the method"},
	}
	for _, tc := range cases {
		t.Run(tc.name, func(t *testing.T) {
			got := make(chan []byte, 1)
			c := socksClient{server: scriptedSOCKS(t, tc.method, tc.reply, got)}
			conn, err := c.connect(testContext(t), tc.dst)
			if tc.err != "" {
				if err == nil || !strings.Contains(err.Error(), tc.err) {
					t.Fatalf("got %v, want an error saying %q", err, tc.err)
				}
			} else {
				if err != nil {
					t.Fatal(err)
				}
				conn.SetDeadline(time.Now().Add(10 * time.Second))
				rest, err := io.ReadAll(conn)
				conn.Close()
				if err != nil || string(rest) != "hi" {
					t.Errorf("after the reply: %q, %v; want \"hi\"", rest, err)
				}
			}
			if sent := <-got; tc.sent != nil && !bytes.Equal(sent, tc.sent) {
				t.Errorf("client sent % x\nwant        % x", sent, tc.sent)
			}
		})
	}
}

func TestSOCKSReplyErrorIsTyped(t *testing.T) {
	got := make(chan []byte, 1)
	c := socksClient{server: scriptedSOCKS(t, []byte{5, 0}, []byte{5, 4, 0, 1, 0, 0, 0, 0, 0, 0}, got)}
	_, err := c.connect(testContext(t), netip.MustParseAddrPort("10.0.0.1:1"))
	var reply SOCKSReplyError
	if !errors.As(err, &reply) || reply != 4 {
		t.Fatalf("got %v, want SOCKSReplyError(4)", err)
	}
}

func TestSOCKSAssociate(t *testing.T) {
	cases := []struct {
		name  string
		reply []byte
		relay string
		err   string
	}{
		{"relay named", []byte{5, 0, 0, 1, 127, 0, 0, 2, 0x15, 0xb3}, "127.0.0.2:5555", ""},
		{"relay unspecified: the server's address", []byte{5, 0, 0, 1, 0, 0, 0, 0, 0x15, 0xb3}, "127.0.0.1:5555", ""},
		{"relay named by a domain", []byte{5, 0, 0, 3, 1, 'x', 0x15, 0xb3}, "", "domain"},
		{"refused", []byte{5, 7, 0, 1, 0, 0, 0, 0, 0, 0}, "", "command not supported"},
	}
	for _, tc := range cases {
		t.Run(tc.name, func(t *testing.T) {
			got := make(chan []byte, 1)
			c := socksClient{server: scriptedSOCKS(t, []byte{5, 0}, tc.reply, got)}
			a, err := c.associate(testContext(t))
			if tc.err != "" {
				if err == nil || !strings.Contains(err.Error(), tc.err) {
					t.Fatalf("got %v, want an error saying %q", err, tc.err)
				}
				return
			}
			if err != nil {
				t.Fatal(err)
			}
			if a.relay.String() != tc.relay {
				t.Errorf("relay %s, want %s", a.relay, tc.relay)
			}
			// The request names the socket the datagrams come from.
			from := a.socket.LocalAddr().(*net.UDPAddr).AddrPort()
			a.Close() // the session ends: the server is done
			sent := <-got
			want := appendSOCKSAddr([]byte{5, 1, 0, 5, socksCmdUDP, 0}, from)
			if !bytes.Equal(sent, want) {
				t.Errorf("client sent % x\nwant        % x", sent, want)
			}
		})
	}
}

func TestSOCKSUDPHeader(t *testing.T) {
	encode := []struct {
		dst  string
		want []byte
	}{
		{"10.99.0.53:53", []byte{0, 0, 0, 1, 10, 99, 0, 53, 0, 53}},
		{"[::ffff:10.99.0.53]:53", []byte{0, 0, 0, 1, 10, 99, 0, 53, 0, 53}},
		{"[fd00::1]:443", []byte{0, 0, 0, 4, 0xfd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 187}},
	}
	for _, tc := range encode {
		dst := netip.MustParseAddrPort(tc.dst)
		if got := appendUDPHeader(nil, dst); !bytes.Equal(got, tc.want) || len(got) != udpHeaderLen(dst) {
			t.Errorf("header for %s: % x, want % x (udpHeaderLen %d)", tc.dst, got, tc.want, udpHeaderLen(dst))
		}
	}

	decode := []struct {
		name    string
		in      []byte
		from    string
		payload string
		err     string
	}{
		{"IPv4", []byte{0, 0, 0, 1, 10, 99, 0, 53, 0, 53, 'o', 'k'}, "10.99.0.53:53", "ok", ""},
		{"IPv6", []byte{0, 0, 0, 4, 0xfd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 187, 'o', 'k'}, "[fd00::1]:443", "ok", ""},
		{"domain", []byte{0, 0, 0, 3, 3, 'd', 'n', 's', 0, 53, 'o', 'k'}, "dns:53", "ok", ""},
		{"empty payload", []byte{0, 0, 0, 1, 10, 99, 0, 53, 0, 53}, "10.99.0.53:53", "", ""},
		{"fragment", []byte{0, 0, 1, 1, 10, 99, 0, 53, 0, 53, 'o', 'k'}, "", "", "fragmented"},
		{"shorter than RSV FRAG ATYP", []byte{0, 0, 0}, "", "", "shorter"},
		{"IPv4 cut short", []byte{0, 0, 0, 1, 10, 99, 0, 53, 0}, "", "", "shorter"},
		{"IPv6 cut short", append([]byte{0, 0, 0, 4}, make([]byte, 17)...), "", "", "shorter"},
		{"domain cut short", []byte{0, 0, 0, 3, 9, 'd', 'n', 's', 0, 53}, "", "", "shorter"},
		{"no domain length", []byte{0, 0, 0, 3}, "", "", "shorter"},
		{"unknown address type", []byte{0, 0, 0, 2, 1, 2, 3, 4, 0, 1}, "", "", "address type 0x02"},
	}
	for _, tc := range decode {
		from, payload, err := parseUDPHeader(tc.in)
		if tc.err != "" {
			if err == nil || !strings.Contains(err.Error(), tc.err) {
				t.Errorf("%s: got %v, want an error saying %q", tc.name, err, tc.err)
			}
			continue
		}
		if err != nil || from != tc.from || string(payload) != tc.payload {
			t.Errorf("%s: got %q %q %v, want %q %q", tc.name, from, payload, err, tc.from, tc.payload)
		}
	}
}

// An association takes datagrams from its relay only, and skips the ones
// it cannot read.
func TestAssociationReceivesFromRelayOnly(t *testing.T) {
	listen := func() *net.UDPConn {
		c, err := net.ListenUDP("udp4", &net.UDPAddr{IP: net.IPv4(127, 0, 0, 1)})
		if err != nil {
			t.Fatal(err)
		}
		t.Cleanup(func() { c.Close() })
		return c
	}
	socket, relay, stranger := listen(), listen(), listen()
	a := &association{socket: socket, relay: relay.LocalAddr().(*net.UDPAddr).AddrPort()}
	to := socket.LocalAddr().(*net.UDPAddr)
	header := appendUDPHeader(nil, netip.MustParseAddrPort("10.99.0.53:53"))
	// Loopback queues each datagram before the send returns: they arrive in this order.
	stranger.WriteToUDP(append(header, "stranger"...), to)
	relay.WriteToUDP([]byte{0, 0, 1, 1, 10, 99, 0, 53, 0, 53, 'f'}, to)
	relay.WriteToUDP(append(header, "answer"...), to)

	socket.SetReadDeadline(time.Now().Add(10 * time.Second))
	payload, err := a.receive(make([]byte, 2048))
	if err != nil || string(payload) != "answer" {
		t.Fatalf("got %q, %v; want \"answer\"", payload, err)
	}
}

// A server that never answers holds a request only until the tunnel stops
// (its context ends).
func TestSOCKSRequestEndsWithItsContext(t *testing.T) {
	ln, err := net.Listen("tcp", "127.0.0.1:0")
	if err != nil {
		t.Fatal(err)
	}
	defer ln.Close()
	asked := make(chan struct{})
	go func() {
		c, err := ln.Accept()
		if err != nil {
			return
		}
		defer c.Close()
		if _, _, err := readSOCKSRequest(c); err == nil {
			close(asked)
		}
		io.Copy(io.Discard, c) // no reply, ever
	}()

	ctx, cancel := context.WithCancel(context.Background())
	done := make(chan error, 1)
	c := socksClient{server: ln.Addr().(*net.TCPAddr).AddrPort()}
	go func() {
		_, err := c.connect(ctx, netip.MustParseAddrPort("10.99.0.7:80"))
		done <- err
	}()
	select {
	case <-asked:
	case <-time.After(10 * time.Second):
		t.Fatal("the request did not reach the server")
	}
	cancel()
	select {
	case err := <-done:
		if err == nil {
			t.Error("connected without a reply")
		}
	case <-time.After(10 * time.Second):
		t.Fatal("the request outlived its context")
	}
}
