package tunnel

import (
	"encoding/binary"
	"errors"
	"io"
	"net"
	"net/netip"
	"slices"
	"sync"
	"testing"
)

// socksEvent is one thing the test server was asked: "connect" to Dst, an
// "associate" request (Dst: the socket the client named), a "datagram" to Dst.
type socksEvent struct {
	Kind string
	Dst  netip.AddrPort
}

// testSOCKS is a SOCKS5 server for the tests: no authentication, CONNECT
// and UDP ASSOCIATE. route says where a destination really goes, or the
// reply code refusing it; it records every request.
type testSOCKS struct {
	ln    net.Listener
	route func(netip.AddrPort) (netip.AddrPort, byte)

	mu     sync.Mutex
	events []socksEvent
	open   map[io.Closer]struct{}
	wg     sync.WaitGroup
}

func startSOCKS(t *testing.T, route func(netip.AddrPort) (netip.AddrPort, byte)) *testSOCKS {
	t.Helper()
	ln, err := net.Listen("tcp", "127.0.0.1:0")
	if err != nil {
		t.Fatal(err)
	}
	s := &testSOCKS{ln: ln, route: route, open: map[io.Closer]struct{}{}}
	s.wg.Add(1)
	go func() {
		defer s.wg.Done()
		for {
			c, err := ln.Accept()
			if err != nil {
				return
			}
			s.track(c)
			s.wg.Add(1)
			go func() {
				defer s.wg.Done()
				defer c.Close()
				s.serve(c)
			}()
		}
	}()
	t.Cleanup(func() {
		ln.Close()
		s.mu.Lock()
		for c := range s.open {
			c.Close()
		}
		s.mu.Unlock()
		s.wg.Wait()
	})
	return s
}

func (s *testSOCKS) addr() netip.AddrPort { return s.ln.Addr().(*net.TCPAddr).AddrPort() }

func (s *testSOCKS) track(c io.Closer) {
	s.mu.Lock()
	s.open[c] = struct{}{}
	s.mu.Unlock()
}

func (s *testSOCKS) note(kind string, dst netip.AddrPort) {
	s.mu.Lock()
	s.events = append(s.events, socksEvent{kind, dst})
	s.mu.Unlock()
}

func (s *testSOCKS) saw(kind string, dst netip.AddrPort) bool {
	s.mu.Lock()
	defer s.mu.Unlock()
	return slices.Contains(s.events, socksEvent{kind, dst})
}

func (s *testSOCKS) count(kind string) int {
	s.mu.Lock()
	defer s.mu.Unlock()
	n := 0
	for _, e := range s.events {
		if e.Kind == kind {
			n++
		}
	}
	return n
}

func (s *testSOCKS) serve(c net.Conn) {
	cmd, dst, err := readSOCKSRequest(c)
	if err != nil {
		return
	}
	switch cmd {
	case socksCmdConnect:
		s.note("connect", dst)
		target, refuse := s.route(dst)
		if refuse != socksReplyOK {
			c.Write(socksReply(refuse, netip.AddrPort{}))
			return
		}
		up, err := net.Dial("tcp", target.String())
		if err != nil {
			c.Write(socksReply(5, netip.AddrPort{}))
			return
		}
		s.track(up)
		defer up.Close()
		c.Write(socksReply(socksReplyOK, up.LocalAddr().(*net.TCPAddr).AddrPort()))
		done := make(chan struct{})
		go func() {
			io.Copy(up, c)
			up.(*net.TCPConn).CloseWrite()
			close(done)
		}()
		io.Copy(c, up)
		c.(*net.TCPConn).CloseWrite()
		<-done
	case socksCmdUDP:
		s.note("associate", dst)
		s.associate(c)
	default:
		c.Write(socksReply(7, netip.AddrPort{}))
	}
}

// associate relays datagrams until the control connection c closes.
func (s *testSOCKS) associate(c net.Conn) {
	relay, err := net.ListenUDP("udp4", &net.UDPAddr{IP: net.IPv4(127, 0, 0, 1)})
	if err != nil {
		return
	}
	out, err := net.ListenUDP("udp4", &net.UDPAddr{IP: net.IPv4(127, 0, 0, 1)})
	if err != nil {
		relay.Close()
		return
	}
	s.track(relay)
	s.track(out)
	c.Write(socksReply(socksReplyOK, relay.LocalAddr().(*net.UDPAddr).AddrPort()))

	var mu sync.Mutex
	var client netip.AddrPort
	asked := map[netip.AddrPort]netip.AddrPort{} // real target → destination named
	go func() {
		buf := make([]byte, 65535)
		for {
			n, from, err := relay.ReadFromUDPAddrPort(buf)
			if err != nil {
				return
			}
			dstText, payload, err := parseUDPHeader(buf[:n])
			if err != nil {
				continue
			}
			dst := netip.MustParseAddrPort(dstText)
			s.note("datagram", dst)
			target, refuse := s.route(dst)
			if refuse != socksReplyOK {
				continue
			}
			mu.Lock()
			client = from
			asked[target] = dst
			mu.Unlock()
			out.WriteToUDPAddrPort(payload, target)
		}
	}()
	go func() {
		buf := make([]byte, 65535)
		for {
			n, from, err := out.ReadFromUDPAddrPort(buf)
			if err != nil {
				return
			}
			mu.Lock()
			to, dst := client, asked[from]
			mu.Unlock()
			if dst.IsValid() {
				relay.WriteToUDPAddrPort(append(appendUDPHeader(nil, dst), buf[:n]...), to)
			}
		}
	}()
	io.Copy(io.Discard, c)
	relay.Close()
	out.Close()
}

// readSOCKSRequest reads the greeting (answering "no authentication") and
// the request.
func readSOCKSRequest(c net.Conn) (byte, netip.AddrPort, error) {
	var b [262]byte
	if _, err := io.ReadFull(c, b[:2]); err != nil {
		return 0, netip.AddrPort{}, err
	}
	if _, err := io.ReadFull(c, b[:b[1]]); err != nil {
		return 0, netip.AddrPort{}, err
	}
	if _, err := c.Write([]byte{socksVersion, socksNoAuth}); err != nil {
		return 0, netip.AddrPort{}, err
	}
	if _, err := io.ReadFull(c, b[:4]); err != nil {
		return 0, netip.AddrPort{}, err
	}
	cmd, atyp := b[1], b[3]
	n := 4
	switch atyp {
	case socksAtypIPv4:
	case socksAtypIPv6:
		n = 16
	default:
		return 0, netip.AddrPort{}, errors.New("address type")
	}
	if _, err := io.ReadFull(c, b[:n+2]); err != nil {
		return 0, netip.AddrPort{}, err
	}
	ip, _ := netip.AddrFromSlice(b[:n])
	return cmd, netip.AddrPortFrom(ip, binary.BigEndian.Uint16(b[n:])), nil
}

func socksReply(code byte, bound netip.AddrPort) []byte {
	if !bound.IsValid() {
		bound = netip.AddrPortFrom(netip.IPv4Unspecified(), 0)
	}
	return appendSOCKSAddr([]byte{socksVersion, code, 0}, bound)
}
