package tunnel

import (
	"context"
	"encoding/binary"
	"errors"
	"fmt"
	"io"
	"net"
	"net/netip"
	"strconv"
	"time"
)

// A SOCKS5 client (RFC 1928) with the one method the core's inbound offers,
// "no authentication", and the two commands a tunnel needs: CONNECT for TCP
// and UDP ASSOCIATE for UDP.

const (
	socksVersion     = 5
	socksNoAuth      = 0x00
	socksNoMethod    = 0xff
	socksCmdConnect  = 0x01
	socksCmdUDP      = 0x03
	socksAtypIPv4    = 0x01
	socksAtypDomain  = 0x03
	socksAtypIPv6    = 0x04
	socksReplyOK     = 0x00
	socksUDPHeaderV4 = 3 + 1 + 4 + 2
	socksUDPHeaderV6 = 3 + 1 + 16 + 2
)

// SOCKSReplyError is a server's answer other than "succeeded".
type SOCKSReplyError byte

func (e SOCKSReplyError) Error() string {
	reasons := [...]string{
		1: "general failure",
		2: "connection not allowed by ruleset",
		3: "network unreachable",
		4: "host unreachable",
		5: "connection refused",
		6: "TTL expired",
		7: "command not supported",
		8: "address type not supported",
	}
	if int(e) < len(reasons) && reasons[e] != "" {
		return "socks5: " + reasons[e]
	}
	return fmt.Sprintf("socks5: reply code %#02x", byte(e))
}

var errUDPFragment = errors.New("socks5: fragmented datagram (not supported)")

type socksClient struct {
	server netip.AddrPort
}

// connect opens a connection to dst through the server.
func (c *socksClient) connect(ctx context.Context, dst netip.AddrPort) (net.Conn, error) {
	conn, err := c.dial(ctx)
	if err != nil {
		return nil, err
	}
	if _, err := handshake(ctx, conn, socksCmdConnect, dst); err != nil {
		conn.Close()
		return nil, err
	}
	return conn, nil
}

// association is a UDP ASSOCIATE session: the control connection, which
// keeps it alive, and the socket datagrams go through.
type association struct {
	control net.Conn
	socket  *net.UDPConn
	relay   netip.AddrPort
}

// associate starts a UDP ASSOCIATE session. The request names the socket
// the datagrams will come from.
func (c *socksClient) associate(ctx context.Context) (*association, error) {
	conn, err := c.dial(ctx)
	if err != nil {
		return nil, err
	}
	local := conn.LocalAddr().(*net.TCPAddr).AddrPort()
	socket, err := net.ListenUDP("udp", net.UDPAddrFromAddrPort(netip.AddrPortFrom(local.Addr(), 0)))
	if err != nil {
		conn.Close()
		return nil, err
	}
	from := socket.LocalAddr().(*net.UDPAddr).AddrPort()
	relay, err := handshake(ctx, conn, socksCmdUDP, netip.AddrPortFrom(from.Addr().Unmap(), from.Port()))
	if err == nil && !relay.IsValid() {
		err = errors.New("socks5: UDP relay named by a domain")
	}
	if err != nil {
		socket.Close()
		conn.Close()
		return nil, err
	}
	if relay.Addr().IsUnspecified() {
		relay = netip.AddrPortFrom(c.server.Addr(), relay.Port())
	}
	return &association{control: conn, socket: socket, relay: relay}, nil
}

func (c *socksClient) dial(ctx context.Context) (net.Conn, error) {
	var d net.Dialer
	return d.DialContext(ctx, "tcp", c.server.String())
}

// send hands the relay one datagram, its header included.
func (a *association) send(datagram []byte) error {
	_, err := a.socket.WriteToUDPAddrPort(datagram, a.relay)
	return err
}

// receive waits for the next datagram from the relay and returns its
// payload, a part of buf. Datagrams from elsewhere or that cannot be read
// are dropped.
func (a *association) receive(buf []byte) ([]byte, error) {
	for {
		n, from, err := a.socket.ReadFromUDPAddrPort(buf)
		if err != nil {
			return nil, err
		}
		if netip.AddrPortFrom(from.Addr().Unmap(), from.Port()) != a.relay {
			continue
		}
		if _, payload, err := parseUDPHeader(buf[:n]); err == nil {
			return payload, nil
		}
	}
}

func (a *association) Close() error {
	a.socket.Close()
	return a.control.Close()
}

// handshake sends the greeting and one request, and returns the address
// the server's reply binds (invalid when it is a domain name).
func handshake(ctx context.Context, conn net.Conn, cmd byte, dst netip.AddrPort) (netip.AddrPort, error) {
	if deadline, ok := ctx.Deadline(); ok {
		conn.SetDeadline(deadline)
		defer conn.SetDeadline(time.Time{})
	}
	stop := context.AfterFunc(ctx, func() { conn.SetDeadline(time.Unix(1, 0)) })
	defer stop()

	if _, err := conn.Write([]byte{socksVersion, 1, socksNoAuth}); err != nil {
		return netip.AddrPort{}, err
	}
	var b [4]byte
	if _, err := io.ReadFull(conn, b[:2]); err != nil {
		return netip.AddrPort{}, fmt.Errorf("socks5: reading the method: %w", err)
	}
	switch {
	case b[0] != socksVersion:
		return netip.AddrPort{}, fmt.Errorf("socks5: the server speaks version %d", b[0])
	case b[1] == socksNoMethod:
		return netip.AddrPort{}, errors.New("socks5: the server wants authentication")
	case b[1] != socksNoAuth:
		return netip.AddrPort{}, fmt.Errorf("socks5: the server chose method %#02x, not offered", b[1])
	}

	req := appendSOCKSAddr([]byte{socksVersion, cmd, 0}, dst)
	if _, err := conn.Write(req); err != nil {
		return netip.AddrPort{}, err
	}
	if _, err := io.ReadFull(conn, b[:4]); err != nil {
		return netip.AddrPort{}, fmt.Errorf("socks5: reading the reply: %w", err)
	}
	if b[0] != socksVersion {
		return netip.AddrPort{}, fmt.Errorf("socks5: reply of version %d", b[0])
	}
	if b[1] != socksReplyOK {
		return netip.AddrPort{}, SOCKSReplyError(b[1])
	}
	var addr []byte
	switch b[3] {
	case socksAtypIPv4:
		addr = make([]byte, 4+2)
	case socksAtypIPv6:
		addr = make([]byte, 16+2)
	case socksAtypDomain:
		if _, err := io.ReadFull(conn, b[:1]); err != nil {
			return netip.AddrPort{}, fmt.Errorf("socks5: reading the reply: %w", err)
		}
		addr = make([]byte, int(b[0])+2)
	default:
		return netip.AddrPort{}, fmt.Errorf("socks5: reply with address type %#02x", b[3])
	}
	if _, err := io.ReadFull(conn, addr); err != nil {
		return netip.AddrPort{}, fmt.Errorf("socks5: reading the reply: %w", err)
	}
	if b[3] == socksAtypDomain {
		return netip.AddrPort{}, nil
	}
	ip, _ := netip.AddrFromSlice(addr[:len(addr)-2])
	return netip.AddrPortFrom(ip.Unmap(), binary.BigEndian.Uint16(addr[len(addr)-2:])), nil
}

// appendSOCKSAddr appends ATYP, the address and the port.
func appendSOCKSAddr(b []byte, a netip.AddrPort) []byte {
	if ip := a.Addr(); ip.Is4() || ip.Is4In6() {
		b = append(b, socksAtypIPv4)
		b = append(b, ip.Unmap().AsSlice()...)
	} else {
		b = append(b, socksAtypIPv6)
		b = append(b, ip.AsSlice()...)
	}
	return binary.BigEndian.AppendUint16(b, a.Port())
}

// udpHeaderLen is the size of the header appendUDPHeader writes for dst.
func udpHeaderLen(dst netip.AddrPort) int {
	if ip := dst.Addr(); ip.Is4() || ip.Is4In6() {
		return socksUDPHeaderV4
	}
	return socksUDPHeaderV6
}

// appendUDPHeader appends the header of a datagram to dst: RSV (2), FRAG
// (0, whole datagram), ATYP, DST.ADDR, DST.PORT.
func appendUDPHeader(b []byte, dst netip.AddrPort) []byte {
	return appendSOCKSAddr(append(b, 0, 0, 0), dst)
}

// parseUDPHeader splits a relayed datagram into the address it names
// ("host:port") and its payload.
func parseUDPHeader(b []byte) (string, []byte, error) {
	if len(b) < 4 {
		return "", nil, errors.New("socks5: datagram shorter than its header")
	}
	if b[2] != 0 {
		return "", nil, errUDPFragment
	}
	var host string
	rest := b[4:]
	switch b[3] {
	case socksAtypIPv4, socksAtypIPv6:
		n := 4
		if b[3] == socksAtypIPv6 {
			n = 16
		}
		if len(rest) < n+2 {
			return "", nil, errors.New("socks5: datagram shorter than its header")
		}
		ip, _ := netip.AddrFromSlice(rest[:n])
		host, rest = ip.String(), rest[n:]
	case socksAtypDomain:
		if len(rest) < 1 || len(rest) < 1+int(rest[0])+2 {
			return "", nil, errors.New("socks5: datagram shorter than its header")
		}
		host, rest = string(rest[1:1+int(rest[0])]), rest[1+int(rest[0]):]
	default:
		return "", nil, fmt.Errorf("socks5: datagram with address type %#02x", b[3])
	}
	port := binary.BigEndian.Uint16(rest)
	return net.JoinHostPort(host, strconv.Itoa(int(port))), rest[2:], nil
}
