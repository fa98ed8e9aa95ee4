package tunnel

import (
	"encoding/binary"
	"errors"
	"os"
	"sync"

	"gvisor.dev/gvisor/pkg/buffer"
	"gvisor.dev/gvisor/pkg/tcpip"
	"gvisor.dev/gvisor/pkg/tcpip/header"
	"gvisor.dev/gvisor/pkg/tcpip/network/ipv4"
	"gvisor.dev/gvisor/pkg/tcpip/network/ipv6"
	"gvisor.dev/gvisor/pkg/tcpip/stack"
)

// afHeaderLen is the size of the header a macOS utun device puts before
// each packet: the address family, 4 bytes in network byte order.
const afHeaderLen = 4

// afEndpoint is a netstack link endpoint on a packet device that reads and
// writes one IP packet per call, each led by its address family (macOS
// utun). Incoming packets are told apart by their IP version; the family
// numbers are the system's, given to newAFEndpoint. The file must be in
// non-blocking mode so that stopping can interrupt a read; the endpoint
// does not close it.
type afEndpoint struct {
	file     *os.File
	inet     uint32
	inet6    uint32
	onFailed func(error)

	readLoop
	mtu uint32 // guarded by mu
}

var _ stack.LinkEndpoint = (*afEndpoint)(nil)

func newAFEndpoint(file *os.File, mtu uint32, inet, inet6 uint32, onFailed func(error)) *afEndpoint {
	return &afEndpoint{file: file, mtu: mtu, inet: inet, inet6: inet6, onFailed: onFailed}
}

// Attach starts reading for dispatcher; with nil, stops and waits for the
// reading to end.
func (e *afEndpoint) Attach(dispatcher stack.NetworkDispatcher) {
	e.attach(e.file, dispatcher, e.read)
}

func (e *afEndpoint) read(dispatcher stack.NetworkDispatcher) {
	defer e.reading.Done()
	buf := make([]byte, afHeaderLen+maxMTU)
	for {
		n, err := e.file.Read(buf)
		if err != nil {
			e.mu.Lock()
			stopping := e.stopping
			e.mu.Unlock()
			if !stopping && e.onFailed != nil {
				e.onFailed(err)
			}
			return
		}
		if n <= afHeaderLen {
			continue
		}
		packet := buf[afHeaderLen:n]
		var proto tcpip.NetworkProtocolNumber
		switch header.IPVersion(packet) {
		case header.IPv4Version:
			proto = ipv4.ProtocolNumber
		case header.IPv6Version:
			proto = ipv6.ProtocolNumber
		default:
			continue
		}
		pkt := stack.NewPacketBuffer(stack.PacketBufferOptions{Payload: buffer.MakeWithData(packet)})
		dispatcher.DeliverNetworkPacket(proto, pkt)
		pkt.DecRef()
	}
}

// framePool holds the buffers outgoing packets are put together in.
var framePool = sync.Pool{New: func() any { b := make([]byte, 0, afHeaderLen+maxMTU); return &b }}

// WritePackets writes each packet with its family header, one write per
// packet. A packet the device refuses is lost, as on any link; only a
// closed device stops the writing.
func (e *afEndpoint) WritePackets(pkts stack.PacketBufferList) (int, tcpip.Error) {
	sent := 0
	for _, pkt := range pkts.AsSlice() {
		family := e.inet
		if pkt.NetworkProtocolNumber == ipv6.ProtocolNumber {
			family = e.inet6
		}
		bp := framePool.Get().(*[]byte)
		frame := binary.BigEndian.AppendUint32((*bp)[:0], family)
		for _, part := range pkt.AsSlices() {
			frame = append(frame, part...)
		}
		_, err := e.file.Write(frame)
		*bp = frame[:0]
		framePool.Put(bp)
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

func (e *afEndpoint) MTU() uint32 {
	e.mu.Lock()
	defer e.mu.Unlock()
	return e.mtu
}

func (e *afEndpoint) SetMTU(mtu uint32) {
	e.mu.Lock()
	defer e.mu.Unlock()
	e.mtu = mtu
}

func (e *afEndpoint) IsAttached() bool {
	e.mu.Lock()
	defer e.mu.Unlock()
	return e.dispatcher != nil
}

func (e *afEndpoint) Wait()                                      { e.reading.Wait() }
func (*afEndpoint) MaxHeaderLength() uint16                      { return 0 }
func (*afEndpoint) LinkAddress() tcpip.LinkAddress               { return "" }
func (*afEndpoint) SetLinkAddress(tcpip.LinkAddress)             {}
func (*afEndpoint) Capabilities() stack.LinkEndpointCapabilities { return 0 }
func (*afEndpoint) ARPHardwareType() header.ARPHardwareType      { return header.ARPHardwareNone }
func (*afEndpoint) AddHeader(*stack.PacketBuffer)                {}
func (*afEndpoint) ParseHeader(*stack.PacketBuffer) bool         { return true }
func (*afEndpoint) Close()                                       {}
func (*afEndpoint) SetOnCloseAction(func())                      {}
