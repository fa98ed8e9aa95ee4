package tunnel

import (
	"context"
	"io"
	"net"
	"net/netip"
	"sync"
	"sync/atomic"
	"time"

	"gvisor.dev/gvisor/pkg/tcpip"
	"gvisor.dev/gvisor/pkg/tcpip/adapters/gonet"
	"gvisor.dev/gvisor/pkg/tcpip/transport/tcp"
	"gvisor.dev/gvisor/pkg/tcpip/transport/udp"
	"gvisor.dev/gvisor/pkg/waiter"
)

// handleTCP serves one connection attempt entering the device (in a
// goroutine of its own): the SOCKS5 server is asked first, and only when
// it has connected does the stack answer the SYN; otherwise a reset.
func (t *Tunnel) handleTCP(req *tcp.ForwarderRequest) {
	dst, ok := destination(req.ID())
	if !ok || !t.flows.begin() {
		req.Complete(true)
		return
	}
	defer t.flows.end()

	ctx, cancel := context.WithTimeout(t.ctx, socksTimeout)
	remote, err := t.socks.connect(ctx, dst)
	cancel()
	if err != nil {
		req.Complete(true)
		t.socksFailed(err)
		return
	}
	if !t.flows.hold(remote) {
		req.Complete(true)
		return
	}
	defer t.flows.release(remote)

	var wq waiter.Queue
	ep, tcpErr := req.CreateEndpoint(&wq)
	if tcpErr != nil {
		// The sender gave up meanwhile.
		req.Complete(true)
		remote.Close()
		return
	}
	req.Complete(false)
	local := gonet.NewTCPConn(&wq, ep)
	if !t.flows.hold(local) {
		remote.Close()
		return
	}
	defer t.flows.release(local)
	relayTCP(local, ep, remote.(*net.TCPConn))
}

// relayTCP copies both ways until both ends have finished sending. An end
// that finishes (FIN) is passed on as a half-close; an error in either
// direction resets both.
func relayTCP(local *gonet.TCPConn, ep tcpip.Endpoint, remote *net.TCPConn) {
	var aborted atomic.Bool
	abort := func() {
		if aborted.CompareAndSwap(false, true) {
			ep.SocketOptions().SetLinger(tcpip.LingerOption{Enabled: true})
			remote.SetLinger(0)
			local.Close()
			remote.Close()
		}
	}
	done := make(chan struct{})
	go func() {
		defer close(done)
		if pipe(remote, local) {
			remote.CloseWrite()
		} else {
			abort()
		}
	}()
	if pipe(local, remote) {
		local.CloseWrite()
	} else {
		abort()
	}
	<-done
	local.Close()
	remote.Close()
}

// The buffers relays copy through come in three sizes. A connection starts
// with the smallest and moves up whenever a read fills its buffer: an idle
// or chatty connection holds 16 KiB per direction, a bulk transfer copies
// 256 KiB per call (fewer, larger writes into the stack and the socket).
var copySizes = [...]int{16 << 10, 64 << 10, 256 << 10}

var copyBuffers [len(copySizes)]sync.Pool

func init() {
	for i, size := range copySizes {
		copyBuffers[i].New = func() any { b := make([]byte, size); return &b }
	}
}

// pipe copies src to dst until src ends; true when it ended cleanly (EOF).
func pipe(dst io.Writer, src io.Reader) bool {
	level := 0
	bp := copyBuffers[level].Get().(*[]byte)
	defer func() { copyBuffers[level].Put(bp) }()
	for {
		buf := *bp
		n, err := src.Read(buf)
		if n > 0 {
			if written, werr := dst.Write(buf[:n]); werr != nil || written != n {
				return false
			}
		}
		if err != nil {
			return err == io.EOF
		}
		if n == len(buf) && level+1 < len(copySizes) {
			copyBuffers[level].Put(bp)
			level++
			bp = copyBuffers[level].Get().(*[]byte)
		}
	}
}

// handleUDP takes the first datagram of a flow (a source address and port
// and a destination not seen together before). It runs in the stack's
// receiving path, so the SOCKS5 session is made in a goroutine; the
// flow's datagrams wait in its endpoint meanwhile.
func (t *Tunnel) handleUDP(req *udp.ForwarderRequest) bool {
	dst, ok := destination(req.ID())
	if !ok || !t.cfg.UDP || !t.takeUDPFlow() {
		return true // dropped
	}
	if !t.flows.begin() {
		t.putUDPFlow()
		return true
	}
	var wq waiter.Queue
	ep, err := req.CreateEndpoint(&wq)
	if err != nil {
		t.putUDPFlow()
		t.flows.end()
		return true
	}
	local := gonet.NewUDPConn(&wq, ep)
	go func() {
		defer t.flows.end()
		defer t.putUDPFlow()
		t.relayUDP(local, dst)
	}()
	return true
}

func (t *Tunnel) takeUDPFlow() bool {
	t.udpMu.Lock()
	defer t.udpMu.Unlock()
	if t.udpFlows >= maxUDPFlows {
		return false
	}
	t.udpFlows++
	return true
}

func (t *Tunnel) putUDPFlow() {
	t.udpMu.Lock()
	t.udpFlows--
	t.udpMu.Unlock()
}

// relayUDP carries one flow through a UDP ASSOCIATE session until it has
// been idle for a while, the server ends the session, or the tunnel closes.
// Every datagram from the relay is delivered as coming from the flow's
// destination.
func (t *Tunnel) relayUDP(local *gonet.UDPConn, dst netip.AddrPort) {
	if !t.flows.hold(local) {
		return
	}
	defer t.flows.release(local)
	ctx, cancel := context.WithTimeout(t.ctx, socksTimeout)
	assoc, err := t.socks.associate(ctx)
	cancel()
	if err != nil {
		local.Close()
		t.socksFailed(err)
		return
	}
	if !t.flows.hold(assoc) {
		local.Close()
		return
	}
	defer t.flows.release(assoc)

	var stopOnce sync.Once
	stopped := make(chan struct{})
	stop := func() {
		stopOnce.Do(func() {
			close(stopped)
			local.Close()
			assoc.Close()
		})
	}
	idle := udpIdle
	if dst.Port() == 53 {
		idle = dnsIdle
	}
	var last atomic.Int64
	touch := func() { last.Store(time.Now().UnixNano()) }
	touch()

	var wg sync.WaitGroup
	wg.Add(3)
	go func() {
		defer wg.Done()
		timer := time.NewTimer(idle)
		defer timer.Stop()
		for {
			select {
			case <-stopped:
				return
			case <-timer.C:
				if quiet := time.Since(time.Unix(0, last.Load())); quiet < idle {
					timer.Reset(idle - quiet)
					continue
				}
				stop()
				return
			}
		}
	}()
	go func() {
		// The session lasts as long as its control connection.
		defer wg.Done()
		var b [1]byte
		assoc.control.Read(b[:])
		stop()
	}()
	go func() {
		defer wg.Done()
		defer stop()
		buf := make([]byte, maxMTU)
		for {
			payload, err := assoc.receive(buf)
			if err != nil {
				return
			}
			touch()
			if _, err := local.Write(payload); err != nil {
				return
			}
		}
	}()

	hdr := udpHeaderLen(dst)
	buf := make([]byte, hdr+maxMTU)
	appendUDPHeader(buf[:0], dst)
	for {
		n, err := local.Read(buf[hdr:])
		if err != nil {
			break
		}
		touch()
		if err := assoc.send(buf[:hdr+n]); err != nil {
			break
		}
	}
	stop()
	wg.Wait()
}
