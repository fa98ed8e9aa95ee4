package tunnel

import (
	"encoding/binary"
	"errors"
	"os"
	"sync"

	"golang.org/x/sys/unix"
	"gvisor.dev/gvisor/pkg/buffer"
	"gvisor.dev/gvisor/pkg/tcpip"
	"gvisor.dev/gvisor/pkg/tcpip/checksum"
	"gvisor.dev/gvisor/pkg/tcpip/header"
	"gvisor.dev/gvisor/pkg/tcpip/network/ipv4"
	"gvisor.dev/gvisor/pkg/tcpip/network/ipv6"
	"gvisor.dev/gvisor/pkg/tcpip/stack"
)

// vnetHeaderLen is the size of the header a TUN device opened with
// IFF_VNET_HDR puts before each packet (struct virtio_net_hdr).
const vnetHeaderLen = 10

// vnetHeader is that header: how the system is to finish a packet's
// transport checksum, and whether the packet stands for several (GSO).
// Its numbers are in the machine's byte order.
type vnetHeader struct {
	flags      uint8
	gsoType    uint8
	hdrLen     uint16
	gsoSize    uint16
	csumStart  uint16
	csumOffset uint16
}

func (h vnetHeader) encode(b []byte) {
	_ = b[vnetHeaderLen-1]
	b[0], b[1] = h.flags, h.gsoType
	binary.NativeEndian.PutUint16(b[2:], h.hdrLen)
	binary.NativeEndian.PutUint16(b[4:], h.gsoSize)
	binary.NativeEndian.PutUint16(b[6:], h.csumStart)
	binary.NativeEndian.PutUint16(b[8:], h.csumOffset)
}

func decodeVnetHeader(b []byte) vnetHeader {
	_ = b[vnetHeaderLen-1]
	return vnetHeader{
		flags:      b[0],
		gsoType:    b[1],
		hdrLen:     binary.NativeEndian.Uint16(b[2:]),
		gsoSize:    binary.NativeEndian.Uint16(b[4:]),
		csumStart:  binary.NativeEndian.Uint16(b[6:]),
		csumOffset: binary.NativeEndian.Uint16(b[8:]),
	}
}

// checksumOffload prepares pkt, a TCP segment or UDP datagram whose
// transport checksum the stack left out, for the system to finish: the
// checksum field gets the sum of the pseudo-header, and the header says
// where the sum over the rest starts and where it goes. A packet delivered
// to a local socket needs no checksum at all then, neither computed here
// nor verified by the system's receiver; that is most of the cost of
// carrying a large segment apart from copying it. Other packets (ICMP,
// fragments: see udpFragments) carry their checksums complete and get an
// empty header.
func checksumOffload(pkt *stack.PacketBuffer) vnetHeader {
	var offset, least int
	switch pkt.TransportProtocolNumber {
	case header.TCPProtocolNumber:
		offset, least = header.TCPChecksumOffset, header.TCPMinimumSize
	case header.UDPProtocolNumber:
		offset, least = udpChecksumOffset, header.UDPMinimumSize
	default:
		return vnetHeader{}
	}
	network, transport := pkt.NetworkHeader().Slice(), pkt.TransportHeader().Slice()
	if len(transport) < least {
		return vnetHeader{}
	}
	var src, dst tcpip.Address
	switch pkt.NetworkProtocolNumber {
	case ipv4.ProtocolNumber:
		if len(network) < header.IPv4MinimumSize {
			return vnetHeader{}
		}
		ip := header.IPv4(network)
		src, dst = ip.SourceAddress(), ip.DestinationAddress()
	case ipv6.ProtocolNumber:
		if len(network) < header.IPv6MinimumSize {
			return vnetHeader{}
		}
		ip := header.IPv6(network)
		src, dst = ip.SourceAddress(), ip.DestinationAddress()
	default:
		return vnetHeader{}
	}
	length := pkt.Size() - len(network)
	sum := header.PseudoHeaderChecksum(pkt.TransportProtocolNumber, src, dst, uint16(length))
	binary.BigEndian.PutUint16(transport[offset:], sum)
	return vnetHeader{
		flags:      unix.VIRTIO_NET_HDR_F_NEEDS_CSUM,
		hdrLen:     uint16(len(network) + len(transport)),
		csumStart:  uint16(len(network)),
		csumOffset: uint16(offset),
	}
}

// udpChecksumOffset is where a UDP header holds its checksum.
const udpChecksumOffset = 6

// isUDPFragment tells whether network, the IP header of an outgoing
// packet, makes it a fragment of a UDP datagram.
func isUDPFragment(network []byte) bool {
	switch header.IPVersion(network) {
	case header.IPv4Version:
		if len(network) < header.IPv4MinimumSize {
			return false
		}
		ip := header.IPv4(network)
		return ip.Protocol() == uint8(header.UDPProtocolNumber) && (ip.More() || ip.FragmentOffset() != 0)
	case header.IPv6Version:
		if len(network) < header.IPv6MinimumSize+header.IPv6FragmentHeaderSize {
			return false
		}
		return header.IPv6(network).NextHeader() == header.IPv6FragmentHeader &&
			header.IPv6Fragment(network[header.IPv6MinimumSize:]).TransportProtocol() == header.UDPProtocolNumber
	}
	return false
}

// maxHeldFragments bounds the datagrams whose first fragment waits for the
// others; beyond it, one of them is given up (it would have to have lost
// its other fragments for that to happen).
const maxHeldFragments = 16

// udpFragments completes the UDP checksums of datagrams the stack splits
// into fragments (a datagram larger than the MTU): offered checksum
// offload, the stack leaves the checksum out, and the system cannot finish
// a checksum that spans fragments. The stack writes a datagram's fragments
// in order, one after the other; the first, which holds the UDP header,
// waits while the others pass and add their data to its sum, and goes out
// last with the checksum complete (a receiver puts fragments together in
// whatever order they come).
type udpFragments struct {
	mu   sync.Mutex
	held map[fragmentKey]*heldFragment
}

type fragmentKey struct {
	src, dst tcpip.Address
	id       uint32
}

type heldFragment struct {
	packet []byte
	udp    int    // where its UDP header starts
	sum    uint16 // of the datagram so far
}

// udpFragment is what note needs of one fragment.
type udpFragment struct {
	key     fragmentKey
	payload []byte // the part of the UDP datagram it carries
	first   bool
	last    bool
}

func parseUDPFragment(packet []byte) (udpFragment, bool) {
	if !isUDPFragment(packet) {
		return udpFragment{}, false
	}
	var f udpFragment
	switch header.IPVersion(packet) {
	case header.IPv4Version:
		ip := header.IPv4(packet)
		start, end := int(ip.HeaderLength()), int(ip.TotalLength())
		if start < header.IPv4MinimumSize || end < start || end > len(packet) {
			return udpFragment{}, false
		}
		f.key = fragmentKey{src: ip.SourceAddress(), dst: ip.DestinationAddress(), id: uint32(ip.ID())}
		f.payload = packet[start:end]
		f.first, f.last = ip.FragmentOffset() == 0, !ip.More()
	default:
		ip := header.IPv6(packet)
		frag := header.IPv6Fragment(packet[header.IPv6MinimumSize:])
		start := header.IPv6MinimumSize + header.IPv6FragmentHeaderSize
		end := header.IPv6MinimumSize + int(ip.PayloadLength())
		if end < start || end > len(packet) {
			return udpFragment{}, false
		}
		f.key = fragmentKey{src: ip.SourceAddress(), dst: ip.DestinationAddress(), id: frag.ID()}
		f.payload = packet[start:end]
		f.first, f.last = frag.FragmentOffset() == 0, !frag.More()
	}
	if f.first && len(f.payload) < header.UDPMinimumSize {
		return udpFragment{}, false
	}
	return f, true
}

// note takes one fragment (an IP packet of its own), in the order the
// stack writes them. wait: the packet is the first fragment and is held,
// not to be written now. first: the held first fragment of the datagram
// this packet completes, its checksum set, to be written after the packet.
func (u *udpFragments) note(packet []byte) (wait bool, first []byte) {
	f, ok := parseUDPFragment(packet)
	if !ok {
		return false, nil
	}
	u.mu.Lock()
	defer u.mu.Unlock()
	if f.first {
		if u.held == nil {
			u.held = make(map[fragmentKey]*heldFragment)
		}
		if _, replaced := u.held[f.key]; !replaced && len(u.held) >= maxHeldFragments {
			for k := range u.held {
				delete(u.held, k)
				break
			}
		}
		udp := len(packet) - len(f.payload)
		binary.BigEndian.PutUint16(packet[udp+udpChecksumOffset:], 0)
		u.held[f.key] = &heldFragment{packet: packet, udp: udp, sum: checksum.Checksum(f.payload, 0)}
		return true, nil
	}
	h := u.held[f.key]
	if h == nil {
		return false, nil
	}
	// Fragments carry multiples of 8 bytes, so each one's sum adds to the
	// datagram's as it is.
	h.sum = checksum.Combine(h.sum, checksum.Checksum(f.payload, 0))
	if !f.last {
		return false, nil
	}
	delete(u.held, f.key)
	udp := header.UDP(h.packet[h.udp:])
	sum := checksum.Combine(h.sum, header.PseudoHeaderChecksum(header.UDPProtocolNumber, f.key.src, f.key.dst, udp.Length()))
	udp.SetChecksum(^sum)
	if ^sum == 0 {
		udp.SetChecksum(0xffff) // zero would say "no checksum"
	}
	return false, h.packet
}

// copyBelow: an incoming packet smaller than this is copied out of the
// read buffer, which is then used again; a larger one keeps the buffer.
// Most packets of a download are small (acknowledgements), and a fresh
// buffer the size of the MTU costs as much to clear as a large packet to
// copy.
const copyBelow = 16 << 10

// vnetEndpoint is a netstack link endpoint on a Linux TUN device opened
// with IFF_VNET_HDR: one IP packet per read or write, each led by a
// virtio_net_hdr. It offers the stack transmit checksum offload (see
// checksumOffload) and takes the checksums of incoming packets as
// verified, as the system made them or checked them. The file must be in
// non-blocking mode so that stopping can interrupt a read; the endpoint
// does not close it.
type vnetEndpoint struct {
	file     *os.File
	raw      rawConn
	onFailed func(error)
	// readSize is what one read takes: the header and a packet as large
	// as the device's MTU.
	readSize int

	fragments udpFragments

	readLoop
	mtu uint32 // guarded by mu
}

// rawConn is the part of syscall.RawConn the endpoint writes through.
type rawConn interface {
	Write(func(fd uintptr) bool) error
}

var _ stack.LinkEndpoint = (*vnetEndpoint)(nil)

func newVnetEndpoint(file *os.File, mtu uint32, onFailed func(error)) (*vnetEndpoint, error) {
	raw, err := file.SyscallConn()
	if err != nil {
		return nil, err
	}
	return &vnetEndpoint{file: file, raw: raw, mtu: mtu, onFailed: onFailed, readSize: vnetHeaderLen + int(mtu)}, nil
}

// Attach starts reading for dispatcher; with nil, stops and waits for the
// reading to end.
func (e *vnetEndpoint) Attach(dispatcher stack.NetworkDispatcher) {
	e.attach(e.file, dispatcher, e.read)
}

func (e *vnetEndpoint) read(dispatcher stack.NetworkDispatcher) {
	defer e.reading.Done()
	var v *buffer.View
	defer func() { v.Release() }()
	for {
		if v == nil {
			v = buffer.NewViewSize(e.readSize)
		}
		n, err := e.file.Read(v.AsSlice())
		if err != nil {
			e.mu.Lock()
			stopping := e.stopping
			e.mu.Unlock()
			if !stopping && e.onFailed != nil {
				e.onFailed(err)
			}
			return
		}
		if n <= vnetHeaderLen {
			continue
		}
		b := v.AsSlice()
		// The device never hands over more than one packet at once: it
		// was not offered segmentation offload.
		if decodeVnetHeader(b).gsoType != unix.VIRTIO_NET_HDR_GSO_NONE {
			continue
		}
		packet := b[vnetHeaderLen:n]
		var proto tcpip.NetworkProtocolNumber
		switch header.IPVersion(packet) {
		case header.IPv4Version:
			proto = ipv4.ProtocolNumber
		case header.IPv6Version:
			proto = ipv6.ProtocolNumber
		default:
			continue
		}
		var payload buffer.Buffer
		if len(packet) < copyBelow {
			payload = buffer.MakeWithData(packet)
		} else {
			v.CapLength(n)
			v.TrimFront(vnetHeaderLen)
			payload = buffer.MakeWithView(v)
			v = nil
		}
		pkt := stack.NewPacketBuffer(stack.PacketBufferOptions{Payload: payload})
		dispatcher.DeliverNetworkPacket(proto, pkt)
		pkt.DecRef()
	}
}

// WritePackets writes each packet behind its header, one write per
// packet, from the stack's buffers as they are. A packet the device
// refuses is lost, as on any link; only a closed device stops the writing.
func (e *vnetEndpoint) WritePackets(pkts stack.PacketBufferList) (int, tcpip.Error) {
	sent := 0
	for _, pkt := range pkts.AsSlice() {
		var err error
		if h := checksumOffload(pkt); h.flags == 0 && isUDPFragment(pkt.NetworkHeader().Slice()) {
			err = e.writeFragment(pkt)
		} else {
			err = e.write(h, pkt.AsSlices())
		}
		if errors.Is(err, os.ErrClosed) {
			if sent == 0 {
				return 0, &tcpip.ErrClosedForSend{}
			}
			return sent, nil
		}
		sent++
	}
	return sent, nil
}

// writeFragment writes a fragment of a UDP datagram, or holds it while it
// is the first and the others are still to come (see udpFragments).
func (e *vnetEndpoint) writeFragment(pkt *stack.PacketBuffer) error {
	var packet []byte
	for _, part := range pkt.AsSlices() {
		packet = append(packet, part...)
	}
	wait, first := e.fragments.note(packet)
	if !wait {
		if err := e.write(vnetHeader{}, [][]byte{packet}); err != nil {
			return err
		}
	}
	if first != nil {
		return e.write(vnetHeader{}, [][]byte{first})
	}
	return nil
}

// write writes one packet, parts in order, behind h.
func (e *vnetEndpoint) write(h vnetHeader, parts [][]byte) error {
	var hdr [vnetHeaderLen]byte
	h.encode(hdr[:])
	iovs := make([][]byte, 0, 1+len(parts))
	iovs = append(append(iovs, hdr[:]), parts...)
	var werr error
	err := e.raw.Write(func(fd uintptr) bool {
		_, werr = unix.Writev(int(fd), iovs)
		return werr != unix.EAGAIN
	})
	if err != nil {
		return err
	}
	return werr
}

func (e *vnetEndpoint) MTU() uint32 {
	e.mu.Lock()
	defer e.mu.Unlock()
	return e.mtu
}

func (e *vnetEndpoint) SetMTU(mtu uint32) {
	e.mu.Lock()
	defer e.mu.Unlock()
	e.mtu = mtu
}

func (e *vnetEndpoint) IsAttached() bool {
	e.mu.Lock()
	defer e.mu.Unlock()
	return e.dispatcher != nil
}

func (*vnetEndpoint) Capabilities() stack.LinkEndpointCapabilities {
	return stack.CapabilityTXChecksumOffload | stack.CapabilityRXChecksumOffload
}

func (e *vnetEndpoint) Wait()                                 { e.reading.Wait() }
func (*vnetEndpoint) MaxHeaderLength() uint16                 { return 0 }
func (*vnetEndpoint) LinkAddress() tcpip.LinkAddress          { return "" }
func (*vnetEndpoint) SetLinkAddress(tcpip.LinkAddress)        {}
func (*vnetEndpoint) ARPHardwareType() header.ARPHardwareType { return header.ARPHardwareNone }
func (*vnetEndpoint) AddHeader(*stack.PacketBuffer)           {}
func (*vnetEndpoint) ParseHeader(*stack.PacketBuffer) bool    { return true }
func (*vnetEndpoint) Close()                                  {}
func (*vnetEndpoint) SetOnCloseAction(func())                 {}
