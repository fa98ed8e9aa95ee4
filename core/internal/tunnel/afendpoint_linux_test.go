package tunnel

import (
	"bytes"
	"encoding/binary"
	"errors"
	"io"
	"net/netip"
	"os"
	"testing"
	"time"

	"golang.org/x/sys/unix"
	"gvisor.dev/gvisor/pkg/tcpip"
	"gvisor.dev/gvisor/pkg/tcpip/adapters/gonet"
	"gvisor.dev/gvisor/pkg/tcpip/checksum"
	"gvisor.dev/gvisor/pkg/tcpip/header"
	"gvisor.dev/gvisor/pkg/tcpip/network/ipv4"
	"gvisor.dev/gvisor/pkg/tcpip/network/ipv6"
	"gvisor.dev/gvisor/pkg/tcpip/stack"
	"gvisor.dev/gvisor/pkg/tcpip/transport/udp"
	"gvisor.dev/gvisor/pkg/waiter"
)

// Family numbers as a utun device would use them (macOS's AF_INET6 is 30).
const testInet, testInet6 = 2, 30

// afPair is an afEndpoint on one end of a packet socket pair standing in
// for a utun device; the test is the system at the other end.
func afPair(t *testing.T, onFailed func(error)) (*afEndpoint, *os.File) {
	t.Helper()
	fds, err := unix.Socketpair(unix.AF_UNIX, unix.SOCK_SEQPACKET, 0)
	if err != nil {
		t.Fatal(err)
	}
	for _, fd := range fds {
		if err := unix.SetNonblock(fd, true); err != nil {
			t.Fatal(err)
		}
	}
	dev, system := os.NewFile(uintptr(fds[0]), "utun"), os.NewFile(uintptr(fds[1]), "system")
	t.Cleanup(func() { dev.Close(); system.Close() })
	return newAFEndpoint(dev, 1500, testInet, testInet6, onFailed), system
}

// echoStack is a netstack on ep that answers every UDP datagram with its
// payload in upper case.
func echoStack(t *testing.T, ep stack.LinkEndpoint) *stack.Stack {
	t.Helper()
	s := stack.New(stack.Options{
		NetworkProtocols:   []stack.NetworkProtocolFactory{ipv4.NewProtocol, ipv6.NewProtocol},
		TransportProtocols: []stack.TransportProtocolFactory{udp.NewProtocol},
	})
	s.SetTransportProtocolHandler(udp.ProtocolNumber, udp.NewForwarder(s, func(r *udp.ForwarderRequest) bool {
		var wq waiter.Queue
		ep, err := r.CreateEndpoint(&wq)
		if err != nil {
			t.Errorf("endpoint: %v", err)
			return true
		}
		go func() {
			c := gonet.NewUDPConn(&wq, ep)
			defer c.Close()
			buf := make([]byte, 1500)
			if n, err := c.Read(buf); err == nil {
				c.Write(bytes.ToUpper(buf[:n]))
			}
		}()
		return true
	}).HandlePacket)
	if err := s.CreateNIC(1, ep); err != nil {
		t.Fatal(err)
	}
	s.SetPromiscuousMode(1, true)
	s.SetSpoofing(1, true)
	s.SetRouteTable([]tcpip.Route{{Destination: header.IPv4EmptySubnet, NIC: 1}, {Destination: header.IPv6EmptySubnet, NIC: 1}})
	return s
}

// udpPacket is an IP packet carrying one UDP datagram, checksums included.
func udpPacket(src, dst netip.AddrPort, payload string) []byte {
	from, to := tcpip.AddrFromSlice(src.Addr().AsSlice()), tcpip.AddrFromSlice(dst.Addr().AsSlice())
	var pkt, datagram []byte
	length := header.UDPMinimumSize + len(payload)
	if src.Addr().Is4() {
		pkt = make([]byte, header.IPv4MinimumSize+length)
		ip := header.IPv4(pkt)
		ip.Encode(&header.IPv4Fields{TotalLength: uint16(len(pkt)), TTL: 64,
			Protocol: uint8(header.UDPProtocolNumber), SrcAddr: from, DstAddr: to})
		ip.SetChecksum(^ip.CalculateChecksum())
		datagram = pkt[header.IPv4MinimumSize:]
	} else {
		pkt = make([]byte, header.IPv6MinimumSize+length)
		header.IPv6(pkt).Encode(&header.IPv6Fields{PayloadLength: uint16(length), HopLimit: 64,
			TransportProtocol: header.UDPProtocolNumber, SrcAddr: from, DstAddr: to})
		datagram = pkt[header.IPv6MinimumSize:]
	}
	u := header.UDP(datagram)
	u.Encode(&header.UDPFields{SrcPort: src.Port(), DstPort: dst.Port(), Length: uint16(length)})
	copy(u.Payload(), payload)
	xsum := header.PseudoHeaderChecksum(header.UDPProtocolNumber, from, to, uint16(length))
	u.SetChecksum(^u.CalculateChecksum(checksum.Checksum([]byte(payload), xsum)))
	return pkt
}

func frame(family uint32, packet []byte) []byte {
	return append(binary.BigEndian.AppendUint32(nil, family), packet...)
}

type reply struct {
	family   uint32
	src, dst netip.AddrPort
	payload  string
}

// answer reads a frame holding a UDP datagram with valid checksums.
func answer(t *testing.T, f []byte) reply {
	t.Helper()
	if len(f) < afHeaderLen+header.IPv4MinimumSize {
		t.Fatalf("frame too short: % x", f)
	}
	r := reply{family: binary.BigEndian.Uint32(f)}
	var from, to tcpip.Address
	var u header.UDP
	switch pkt := f[afHeaderLen:]; header.IPVersion(pkt) {
	case header.IPv4Version:
		ip := header.IPv4(pkt)
		if !ip.IsChecksumValid() || ip.TransportProtocol() != header.UDPProtocolNumber {
			t.Fatalf("not a valid IPv4 UDP packet: % x", pkt)
		}
		from, to, u = ip.SourceAddress(), ip.DestinationAddress(), header.UDP(ip.Payload())
	case header.IPv6Version:
		ip := header.IPv6(pkt)
		if ip.TransportProtocol() != header.UDPProtocolNumber {
			t.Fatalf("not an IPv6 UDP packet: % x", pkt)
		}
		from, to, u = ip.SourceAddress(), ip.DestinationAddress(), header.UDP(ip.Payload())
	default:
		t.Fatalf("not an IP packet: % x", pkt)
	}
	if !u.IsChecksumValid(from, to, checksum.Checksum(u.Payload(), 0)) {
		t.Fatalf("bad UDP checksum: % x", u)
	}
	src, _ := netip.AddrFromSlice(from.AsSlice())
	dst, _ := netip.AddrFromSlice(to.AsSlice())
	r.src, r.dst = netip.AddrPortFrom(src, u.SourcePort()), netip.AddrPortFrom(dst, u.DestinationPort())
	r.payload = string(u.Payload())
	return r
}

func TestAFEndpointCarriesPackets(t *testing.T) {
	ep, system := afPair(t, func(err error) { t.Errorf("failed: %v", err) })
	s := echoStack(t, ep)
	defer s.Destroy()
	system.SetDeadline(time.Now().Add(10 * time.Second))

	cases := []struct {
		family   uint32
		src, dst string
	}{
		{testInet, "198.18.0.1:5000", "10.99.0.53:53"},
		{testInet6, "[fc00::1]:5000", "[fd00::53]:53"},
	}
	for _, tc := range cases {
		src, dst := netip.MustParseAddrPort(tc.src), netip.MustParseAddrPort(tc.dst)
		// What a device may also hand over: nothing to read, a header
		// alone, not an IP packet. All are passed over.
		for _, junk := range [][]byte{{0, 0}, {0, 0, 0, 2}, frame(tc.family, []byte{0x70, 1, 2, 3})} {
			if _, err := system.Write(junk); err != nil {
				t.Fatal(err)
			}
		}
		if _, err := system.Write(frame(tc.family, udpPacket(src, dst, "ping"))); err != nil {
			t.Fatal(err)
		}
		buf := make([]byte, 2048)
		n, err := system.Read(buf)
		if err != nil {
			t.Fatalf("%s: no answer: %v", tc.dst, err)
		}
		if got := answer(t, buf[:n]); got != (reply{tc.family, dst, src, "PING"}) {
			t.Errorf("answer %+v, want %+v", got, reply{tc.family, dst, src, "PING"})
		}
	}
}

func TestAFEndpointStopsAndReportsLoss(t *testing.T) {
	failed := make(chan error, 1)
	ep, system := afPair(t, func(err error) { failed <- err })

	// Detaching interrupts the blocked read and does not count as a failure.
	s := echoStack(t, ep)
	s.Destroy()
	if ep.IsAttached() {
		t.Fatal("still attached after the stack's end")
	}
	select {
	case err := <-failed:
		t.Fatalf("stopping reported %v", err)
	default:
	}

	// Attached again, the end of the device is reported.
	s = echoStack(t, ep)
	defer s.Destroy()
	system.Close()
	select {
	case err := <-failed:
		if !errors.Is(err, io.EOF) {
			t.Errorf("reported %v, want EOF", err)
		}
	case <-time.After(10 * time.Second):
		t.Fatal("the end of the device was not reported")
	}
}
