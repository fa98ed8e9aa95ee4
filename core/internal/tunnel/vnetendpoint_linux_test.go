package tunnel

import (
	"bytes"
	"encoding/binary"
	"errors"
	"io"
	"net/netip"
	"os"
	"sort"
	"strconv"
	"strings"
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
	"gvisor.dev/gvisor/pkg/tcpip/transport/tcp"
	"gvisor.dev/gvisor/pkg/tcpip/transport/udp"
	"gvisor.dev/gvisor/pkg/waiter"
)

func TestVnetHeaderLayout(t *testing.T) {
	ne := binary.NativeEndian
	cases := []struct {
		name string
		h    vnetHeader
		want []byte
	}{
		{"none", vnetHeader{}, make([]byte, vnetHeaderLen)},
		{"tcp over IPv4", vnetHeader{flags: unix.VIRTIO_NET_HDR_F_NEEDS_CSUM, hdrLen: 52, csumStart: 20, csumOffset: 16},
			ne.AppendUint16(ne.AppendUint16(ne.AppendUint16(ne.AppendUint16([]byte{1, 0}, 52), 0), 20), 16)},
		{"gso udp over IPv6", vnetHeader{flags: 3, gsoType: unix.VIRTIO_NET_HDR_GSO_UDP_L4, hdrLen: 48, gsoSize: 1232, csumStart: 40, csumOffset: 6},
			ne.AppendUint16(ne.AppendUint16(ne.AppendUint16(ne.AppendUint16([]byte{3, 5}, 48), 1232), 40), 6)},
	}
	for _, tc := range cases {
		got := make([]byte, vnetHeaderLen)
		tc.h.encode(got)
		if !bytes.Equal(got, tc.want) {
			t.Errorf("%s: encoded % x, want % x", tc.name, got, tc.want)
		}
		if back := decodeVnetHeader(tc.want); back != tc.h {
			t.Errorf("%s: decoded %+v, want %+v", tc.name, back, tc.h)
		}
	}
}

// vnetPair is a vnetEndpoint with the given MTU on one end of a packet
// socket pair standing in for a TUN device; the test is the system at the
// other end.
func vnetPair(t *testing.T, mtu uint32, onFailed func(error)) (*vnetEndpoint, *os.File) {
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
	dev, system := os.NewFile(uintptr(fds[0]), "tun"), os.NewFile(uintptr(fds[1]), "system")
	t.Cleanup(func() { dev.Close(); system.Close() })
	ep, err := newVnetEndpoint(dev, mtu, onFailed)
	if err != nil {
		t.Fatal(err)
	}
	return ep, system
}

// sizeStack is a netstack on ep that answers a UDP datagram "N" with N
// bytes (a counting pattern) and accepts every TCP connection.
func sizeStack(t *testing.T, ep stack.LinkEndpoint) *stack.Stack {
	t.Helper()
	s := stack.New(stack.Options{
		NetworkProtocols:   []stack.NetworkProtocolFactory{ipv4.NewProtocol, ipv6.NewProtocol},
		TransportProtocols: []stack.TransportProtocolFactory{tcp.NewProtocol, udp.NewProtocol},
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
			buf := make([]byte, 1<<16)
			n, err := c.Read(buf)
			if err != nil {
				return
			}
			size, _ := strconv.Atoi(string(buf[:n]))
			c.Write(pattern(size))
		}()
		return true
	}).HandlePacket)
	s.SetTransportProtocolHandler(tcp.ProtocolNumber, tcp.NewForwarder(s, 0, 10, func(r *tcp.ForwarderRequest) {
		var wq waiter.Queue
		ep, err := r.CreateEndpoint(&wq)
		r.Complete(err != nil)
		if err == nil {
			t.Cleanup(ep.Close)
		}
	}).HandlePacket)
	if err := s.CreateNIC(1, ep); err != nil {
		t.Fatal(err)
	}
	s.SetPromiscuousMode(1, true)
	s.SetSpoofing(1, true)
	s.SetRouteTable([]tcpip.Route{{Destination: header.IPv4EmptySubnet, NIC: 1}, {Destination: header.IPv6EmptySubnet, NIC: 1}})
	return s
}

func pattern(n int) []byte {
	b := make([]byte, n)
	for i := range b {
		b[i] = byte(i*7 + i/251)
	}
	return b
}

// tcpSYN is an IP packet opening a TCP connection, checksums included.
func tcpSYN(src, dst netip.AddrPort) []byte {
	from, to := tcpip.AddrFromSlice(src.Addr().AsSlice()), tcpip.AddrFromSlice(dst.Addr().AsSlice())
	var pkt, segment []byte
	if src.Addr().Is4() {
		pkt = make([]byte, header.IPv4MinimumSize+header.TCPMinimumSize)
		ip := header.IPv4(pkt)
		ip.Encode(&header.IPv4Fields{TotalLength: uint16(len(pkt)), TTL: 64,
			Protocol: uint8(header.TCPProtocolNumber), SrcAddr: from, DstAddr: to})
		ip.SetChecksum(^ip.CalculateChecksum())
		segment = pkt[header.IPv4MinimumSize:]
	} else {
		pkt = make([]byte, header.IPv6MinimumSize+header.TCPMinimumSize)
		header.IPv6(pkt).Encode(&header.IPv6Fields{PayloadLength: header.TCPMinimumSize, HopLimit: 64,
			TransportProtocol: header.TCPProtocolNumber, SrcAddr: from, DstAddr: to})
		segment = pkt[header.IPv6MinimumSize:]
	}
	h := header.TCP(segment)
	h.Encode(&header.TCPFields{SrcPort: src.Port(), DstPort: dst.Port(), SeqNum: 1000,
		DataOffset: header.TCPMinimumSize, Flags: header.TCPFlagSyn, WindowSize: 65535})
	h.SetChecksum(^h.CalculateChecksum(header.PseudoHeaderChecksum(header.TCPProtocolNumber, from, to, header.TCPMinimumSize)))
	return pkt
}

func vnetFrame(packet []byte) []byte {
	return append(make([]byte, vnetHeaderLen), packet...)
}

// finishChecksum does what the system does with a packet whose header
// asks for it (when it has to: on the way out of the machine).
func finishChecksum(t *testing.T, h vnetHeader, packet []byte) {
	t.Helper()
	if h.flags&unix.VIRTIO_NET_HDR_F_NEEDS_CSUM == 0 {
		return
	}
	start, at := int(h.csumStart), int(h.csumStart)+int(h.csumOffset)
	if at+2 > len(packet) || int(h.hdrLen) < at+2 || int(h.hdrLen) > len(packet) {
		t.Fatalf("header %+v does not fit the packet of %d bytes", h, len(packet))
	}
	binary.BigEndian.PutUint16(packet[at:], ^checksum.Checksum(packet[start:], 0))
}

// segment is a TCP segment or UDP datagram the stack sent, put together
// from its fragments if it came in several.
type segment struct {
	proto    tcpip.TransportProtocolNumber
	src, dst tcpip.Address
	payload  []byte // the transport header and data
}

// readSegment reads frames until they make one whole segment, finishing
// their checksums as the system would.
func readSegment(t *testing.T, system *os.File) segment {
	t.Helper()
	type piece struct {
		offset int
		data   []byte
	}
	var pieces []piece
	end := -1 // known with the last piece
	buf := make([]byte, 70000)
	for {
		n, err := system.Read(buf)
		if err != nil {
			t.Fatalf("no answer: %v", err)
		}
		if n < vnetHeaderLen {
			t.Fatalf("frame of %d bytes", n)
		}
		h := decodeVnetHeader(buf)
		if h.gsoType != unix.VIRTIO_NET_HDR_GSO_NONE {
			t.Fatalf("GSO packet: %+v", h)
		}
		packet := append([]byte(nil), buf[vnetHeaderLen:n]...)
		finishChecksum(t, h, packet)
		var s segment
		var offset int
		var more bool
		switch header.IPVersion(packet) {
		case header.IPv4Version:
			ip := header.IPv4(packet)
			if !ip.IsChecksumValid() {
				t.Fatalf("bad IPv4 header checksum: % x", packet[:20])
			}
			s = segment{proto: ip.TransportProtocol(), src: ip.SourceAddress(), dst: ip.DestinationAddress(), payload: ip.Payload()}
			offset, more = int(ip.FragmentOffset()), ip.More()
		case header.IPv6Version:
			ip := header.IPv6(packet)
			s = segment{proto: ip.TransportProtocol(), src: ip.SourceAddress(), dst: ip.DestinationAddress(), payload: ip.Payload()}
			if ip.NextHeader() == header.IPv6FragmentHeader {
				frag := header.IPv6Fragment(ip.Payload())
				s.proto, s.payload = frag.TransportProtocol(), frag.Payload()
				offset, more = int(frag.FragmentOffset())*8, frag.More()
			}
		default:
			t.Fatalf("not an IP packet: % x", packet)
		}
		pieces = append(pieces, piece{offset, s.payload})
		if !more {
			end = offset + len(s.payload)
		}
		if end < 0 {
			continue
		}
		// Whole once the pieces cover it; the first may come last.
		sort.Slice(pieces, func(i, j int) bool { return pieces[i].offset < pieces[j].offset })
		var whole []byte
		for _, p := range pieces {
			if p.offset == len(whole) {
				whole = append(whole, p.data...)
			}
		}
		if len(whole) == end {
			s.payload = whole
			return s
		}
	}
}

func TestVnetEndpointOffloadsChecksums(t *testing.T) {
	ep, system := vnetPair(t, 1500, func(err error) { t.Errorf("failed: %v", err) })
	s := sizeStack(t, ep)
	defer s.Destroy()
	system.SetDeadline(time.Now().Add(10 * time.Second))

	cases := []struct {
		name     string
		src, dst string
		question string // a UDP datagram; none: a TCP SYN
	}{
		{"udp4", "198.18.0.1:5000", "10.99.0.53:53", "100"},
		{"udp6", "[fc00::1]:5000", "[fd00::53]:53", "100"},
		{"udp4 empty", "198.18.0.1:5001", "10.99.0.53:53", "0"},
		{"udp4 in fragments", "198.18.0.1:5002", "10.99.0.53:53", "4000"},
		{"udp6 in fragments", "[fc00::1]:5002", "[fd00::53]:53", "4000"},
		{"udp6 in fragments, odd", "[fc00::1]:5003", "[fd00::53]:53", "2999"},
		{"tcp4", "198.18.0.1:40000", "10.99.0.80:80", ""},
		{"tcp6", "[fc00::1]:40000", "[fd00::80]:80", ""},
	}
	for _, tc := range cases {
		src, dst := netip.MustParseAddrPort(tc.src), netip.MustParseAddrPort(tc.dst)
		from, to := tcpip.AddrFromSlice(dst.Addr().AsSlice()), tcpip.AddrFromSlice(src.Addr().AsSlice())
		question := tcpSYN(src, dst)
		if tc.question != "" {
			question = udpPacket(src, dst, tc.question)
		}
		if _, err := system.Write(vnetFrame(question)); err != nil {
			t.Fatal(err)
		}
		got := readSegment(t, system)
		if got.src != from || got.dst != to {
			t.Errorf("%s: answer from %s to %s, want from %s to %s", tc.name, got.src, got.dst, from, to)
		}
		if tc.question == "" {
			h := header.TCP(got.payload)
			if got.proto != header.TCPProtocolNumber || len(h) < header.TCPMinimumSize ||
				h.Flags() != header.TCPFlagSyn|header.TCPFlagAck || h.AckNumber() != 1001 {
				t.Errorf("%s: answer % x, want a SYN-ACK for sequence 1000", tc.name, got.payload)
				continue
			}
			if !h.IsChecksumValid(from, to, checksum.Checksum(h.Payload(), 0), uint16(len(h.Payload()))) {
				t.Errorf("%s: bad TCP checksum in % x", tc.name, got.payload)
			}
			continue
		}
		u := header.UDP(got.payload)
		if got.proto != header.UDPProtocolNumber || len(u) < header.UDPMinimumSize || int(u.Length()) != len(u) {
			t.Errorf("%s: answer % x, want a UDP datagram", tc.name, got.payload)
			continue
		}
		if u.Checksum() == 0 || !u.IsChecksumValid(from, to, checksum.Checksum(u.Payload(), 0)) {
			t.Errorf("%s: bad UDP checksum %#04x", tc.name, u.Checksum())
		}
		size, _ := strconv.Atoi(tc.question)
		if !bytes.Equal(u.Payload(), pattern(size)) {
			t.Errorf("%s: payload of %d bytes, want the %d asked for", tc.name, len(u.Payload()), size)
		}
	}
}

func TestVnetEndpointReadsPackets(t *testing.T) {
	ep, system := vnetPair(t, 20000, func(err error) { t.Errorf("failed: %v", err) })
	s := sizeStack(t, ep)
	defer s.Destroy()
	system.SetDeadline(time.Now().Add(10 * time.Second))

	src, dst := netip.MustParseAddrPort("198.18.0.1:5000"), netip.MustParseAddrPort("10.99.0.53:53")
	// What a device may also hand over: a header alone, not an IP packet,
	// a GSO packet (never, as it is not offered). All are passed over.
	gso := make([]byte, vnetHeaderLen)
	vnetHeader{gsoType: unix.VIRTIO_NET_HDR_GSO_UDP_L4, gsoSize: 1000}.encode(gso)
	for _, junk := range [][]byte{{0, 0}, make([]byte, vnetHeaderLen), vnetFrame([]byte{0x70, 1, 2, 3}),
		append(gso, udpPacket(src, dst, "1")...)} {
		if _, err := system.Write(junk); err != nil {
			t.Fatal(err)
		}
	}
	// Small packets are copied out of the read buffer, large ones keep
	// it (and the next read gets a new one): either way each arrives
	// whole. A question padded with zeros in front to a large packet is
	// answered only if it arrives to its last digit.
	padded := func(size int) string { return strings.Repeat("0", copyBelow+100) + strconv.Itoa(size) }
	for i, question := range []string{"7", padded(300), "9", padded(1), padded(2), "11"} {
		// A port each: a flow answers once.
		src := netip.AddrPortFrom(src.Addr(), src.Port()+1+uint16(i))
		if _, err := system.Write(vnetFrame(udpPacket(src, dst, question))); err != nil {
			t.Fatal(err)
		}
		size, _ := strconv.Atoi(question)
		if got := readSegment(t, system); !bytes.Equal(header.UDP(got.payload).Payload(), pattern(size)) {
			t.Errorf("question of %d bytes: answer % x, want %d bytes", len(question), got.payload, size)
		}
	}
}

func TestVnetEndpointStopsAndReportsLoss(t *testing.T) {
	failed := make(chan error, 1)
	ep, system := vnetPair(t, 1500, func(err error) { failed <- err })

	// Detaching interrupts the blocked read and does not count as a failure.
	s := sizeStack(t, ep)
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
	s = sizeStack(t, ep)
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
