package tunnel

import (
	"context"
	"errors"
	"fmt"
	"io"
	"net"
	"net/netip"
	"sync"
	"sync/atomic"
	"time"

	"gvisor.dev/gvisor/pkg/tcpip"
	"gvisor.dev/gvisor/pkg/tcpip/header"
	"gvisor.dev/gvisor/pkg/tcpip/network/ipv4"
	"gvisor.dev/gvisor/pkg/tcpip/network/ipv6"
	"gvisor.dev/gvisor/pkg/tcpip/stack"
	"gvisor.dev/gvisor/pkg/tcpip/transport/tcp"
	"gvisor.dev/gvisor/pkg/tcpip/transport/udp"
)

const (
	nicID = 1
	// maxPendingTCP bounds the connections waiting for the SOCKS5 server's
	// answer; further SYNs are dropped (and sent again by their senders).
	maxPendingTCP = 256
	// maxUDPFlows bounds the UDP flows relayed at once; datagrams of new
	// flows beyond it are dropped.
	maxUDPFlows = 1024
	// socksTimeout bounds one connection to the SOCKS5 server and its handshake.
	socksTimeout = 10 * time.Second
	// How long a UDP flow lives without a datagram either way; DNS is
	// one question and its answer, a few more at most.
	udpIdle = 60 * time.Second
	dnsIdle = 10 * time.Second
	// How often at most the SOCKS5 server being unreachable is logged.
	unreachableLogEvery = 30 * time.Second
)

// device is the TUN device of one platform.
type device interface {
	endpoint() stack.LinkEndpoint
	// up makes the device carry packets, once the stack takes them.
	up() error
	// close releases the device; the system then removes it.
	close()
}

// Tunnel is a running device with its relay.
type Tunnel struct {
	cfg   Config
	log   Log
	dev   device
	stack *stack.Stack
	socks socksClient

	ctx    context.Context
	cancel context.CancelFunc
	flows  tracker

	failOnce sync.Once
	failed   chan struct{}
	failErr  error

	closeOnce sync.Once
	closing   atomic.Bool

	udpMu    sync.Mutex
	udpFlows int

	warnMu      sync.Mutex
	lastWarning time.Time
}

// Run runs the tunnel until ctx ends (nil) or the device fails (its error).
func Run(ctx context.Context, cfg Config, log Log) error {
	t, err := Open(cfg, log)
	if err != nil {
		return err
	}
	select {
	case <-ctx.Done():
		t.Close()
		return nil
	case <-t.Failed():
		t.Close()
		return t.Err()
	}
}

// Open creates the device and starts relaying its traffic.
func Open(cfg Config, log Log) (*Tunnel, error) {
	t := &Tunnel{cfg: cfg, log: log, socks: socksClient{server: cfg.SOCKS5}, failed: make(chan struct{})}
	t.ctx, t.cancel = context.WithCancel(context.Background())
	t.flows.init()

	dev, err := openDevice(cfg, log, t.fail)
	if err != nil {
		t.cancel()
		return nil, err
	}
	t.dev = dev
	abandon := func() {
		t.closing.Store(true)
		t.cancel()
		t.stack.Destroy()
		dev.close()
	}
	if err := t.startStack(); err != nil {
		abandon()
		return nil, &DeviceError{Name: cfg.Name, Err: err}
	}
	if err := dev.up(); err != nil {
		abandon()
		return nil, err
	}
	udp := "udp off"
	if cfg.UDP {
		udp = "udp on"
	}
	log.info("%s up, mtu %d, relaying to socks5 %s (%s)", cfg.Name, cfg.MTU, cfg.SOCKS5, udp)
	return t, nil
}

func (t *Tunnel) startStack() error {
	s := stack.New(stack.Options{
		NetworkProtocols:   []stack.NetworkProtocolFactory{ipv4.NewProtocol, ipv6.NewProtocol},
		TransportProtocols: []stack.TransportProtocolFactory{tcp.NewProtocol, udp.NewProtocol},
	})
	t.stack = s
	sack := tcpip.TCPSACKEnabled(true)
	if err := s.SetTransportProtocolOption(tcp.ProtocolNumber, &sack); err != nil {
		return fmt.Errorf("tcp options: %s", err)
	}
	moderate := tcpip.TCPModerateReceiveBufferOption(true)
	if err := s.SetTransportProtocolOption(tcp.ProtocolNumber, &moderate); err != nil {
		return fmt.Errorf("tcp options: %s", err)
	}
	// Windows that a bulk transfer over large packets can fill; they only
	// grow that far while a connection needs it.
	receive := tcpip.TCPReceiveBufferSizeRangeOption{Min: 4 << 10, Default: 1 << 20, Max: 4 << 20}
	if err := s.SetTransportProtocolOption(tcp.ProtocolNumber, &receive); err != nil {
		return fmt.Errorf("tcp options: %s", err)
	}
	send := tcpip.TCPSendBufferSizeRangeOption{Min: 4 << 10, Default: 1 << 20, Max: 4 << 20}
	if err := s.SetTransportProtocolOption(tcp.ProtocolNumber, &send); err != nil {
		return fmt.Errorf("tcp options: %s", err)
	}
	// The handlers first: the NIC reads as soon as it exists.
	s.SetTransportProtocolHandler(tcp.ProtocolNumber, tcp.NewForwarder(s, 0, maxPendingTCP, t.handleTCP).HandlePacket)
	s.SetTransportProtocolHandler(udp.ProtocolNumber, udp.NewForwarder(s, t.handleUDP).HandlePacket)
	if err := s.CreateNICWithOptions(nicID, t.dev.endpoint(), stack.NICOptions{Name: t.cfg.Name}); err != nil {
		return fmt.Errorf("netstack: %s", err)
	}
	// Every address is ours: accept packets to any destination and answer
	// from it.
	if err := s.SetPromiscuousMode(nicID, true); err != nil {
		return fmt.Errorf("netstack: %s", err)
	}
	if err := s.SetSpoofing(nicID, true); err != nil {
		return fmt.Errorf("netstack: %s", err)
	}
	s.SetRouteTable([]tcpip.Route{
		{Destination: header.IPv4EmptySubnet, NIC: nicID},
		{Destination: header.IPv6EmptySubnet, NIC: nicID},
	})
	return nil
}

// Failed is closed when the device stops working; Err then says why.
func (t *Tunnel) Failed() <-chan struct{} { return t.failed }

// Err is the device's failure, nil while it works.
func (t *Tunnel) Err() error {
	select {
	case <-t.failed:
		return t.failErr
	default:
		return nil
	}
}

func (t *Tunnel) fail(err error) {
	if t.closing.Load() {
		return // the device stops because it is told to
	}
	t.failOnce.Do(func() {
		t.failErr = fmt.Errorf("device %s stopped working: %w", t.cfg.Name, err)
		close(t.failed)
	})
}

// Close ends every relayed connection and flow, stops the stack and
// releases the device (which the system then removes).
func (t *Tunnel) Close() {
	t.closeOnce.Do(func() {
		t.closing.Store(true)
		t.cancel()
		// The relayed connections end first, while the device can still
		// carry their last segments; a connection in its handshake ends
		// as soon as the handshake does.
		t.flows.closeAll()
		t.flows.wait()
		t.stack.Destroy()
		t.dev.close()
		t.log.info("%s down", t.cfg.Name)
	})
}

// socksFailed notes a failed request to the SOCKS5 server: the server
// being unreachable is worth a line, now and then.
func (t *Tunnel) socksFailed(err error) {
	var op *net.OpError
	if !errors.As(err, &op) || op.Op != "dial" || t.ctx.Err() != nil {
		return
	}
	t.warnMu.Lock()
	defer t.warnMu.Unlock()
	if now := time.Now(); t.lastWarning.IsZero() || now.Sub(t.lastWarning) >= unreachableLogEvery {
		t.lastWarning = now
		t.log.warn("socks5 server %s unreachable: %v", t.cfg.SOCKS5, op.Err)
	}
}

// destination is the address a connection or flow entering the device is
// for, if it is one to relay.
func destination(id stack.TransportEndpointID) (netip.AddrPort, bool) {
	ip, ok := netip.AddrFromSlice(id.LocalAddress.AsSlice())
	if !ok || !usableUnicast(ip) || id.LocalPort == 0 {
		return netip.AddrPort{}, false
	}
	return netip.AddrPortFrom(ip, id.LocalPort), true
}

// tracker holds what the tunnel must end when it closes: the goroutines
// serving connections and flows, and the sockets they use.
type tracker struct {
	mu      sync.Mutex
	closing bool
	open    map[io.Closer]struct{}
	running sync.WaitGroup
}

func (k *tracker) init() { k.open = make(map[io.Closer]struct{}) }

// begin counts one more serving goroutine; false once closing.
func (k *tracker) begin() bool {
	k.mu.Lock()
	defer k.mu.Unlock()
	if k.closing {
		return false
	}
	k.running.Add(1)
	return true
}

func (k *tracker) end() { k.running.Done() }

// hold keeps c to be closed at shutdown; false (and c closed) once closing.
func (k *tracker) hold(c io.Closer) bool {
	k.mu.Lock()
	if !k.closing {
		k.open[c] = struct{}{}
		k.mu.Unlock()
		return true
	}
	k.mu.Unlock()
	c.Close()
	return false
}

func (k *tracker) release(c io.Closer) {
	k.mu.Lock()
	delete(k.open, c)
	k.mu.Unlock()
}

// closeAll closes everything held, and from now on everything offered.
func (k *tracker) closeAll() {
	k.mu.Lock()
	k.closing = true
	open := k.open
	k.open = make(map[io.Closer]struct{})
	k.mu.Unlock()
	for c := range open {
		c.Close()
	}
}

// wait waits for the serving goroutines, once closing.
func (k *tracker) wait() { k.running.Wait() }
