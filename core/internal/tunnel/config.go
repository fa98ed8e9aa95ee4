// Package tunnel is burrow's work: it creates the TUN device, runs a user-space
// TCP/IP stack (gVisor's netstack) on it and relays every TCP connection and
// UDP flow that enters the device to a local SOCKS5 server.
package tunnel

import (
	"fmt"
	"net/netip"
	"runtime"
	"strconv"
	"strings"

	"gopkg.in/yaml.v2"
)

// Config is what burrow reads from the file the client writes:
//
//	tunnel:
//	  name: tovana0       the interface; on macOS utunN
//	  mtu: 8500           576..65535, at least 1280 when ipv6 is set (IPv6's minimum)
//	  ipv4: 198.18.0.1    the device's IPv4 address (Linux: /15 inside 198.18.0.0/15, else /32)
//	  ipv6: 'fc00::1'     optional; the device's IPv6 address (Linux: /126)
//	  multi-queue: false  ignored: the device always has one queue
//
//	socks5:
//	  address: 127.0.0.1  an IP address, or localhost (127.0.0.1)
//	  port: 10808
//	  udp: 'udp'          'udp': UDP goes through UDP ASSOCIATE; anything else or
//	                      nothing: UDP is not relayed (datagrams are dropped)
//
// Quotes are optional and the order of keys is free; unknown keys are ignored.
// On macOS the device's addresses are set by the client, not by burrow.
type Config struct {
	Name   string
	MTU    int
	IPv4   netip.Addr
	IPv6   netip.Addr // the zero Addr when not set
	SOCKS5 netip.AddrPort
	UDP    bool
}

// The MTU's bounds: IPv4's smallest datagram every host must take, IPv6's
// smallest link MTU, and the largest IP packet.
const (
	minMTU     = 576
	minMTUIPv6 = 1280
	maxMTU     = 65535
)

// ConfigError is a configuration file burrow cannot use; Key names the
// setting ("tunnel.mtu"), empty when the file as a whole is wrong.
type ConfigError struct {
	Key     string
	Problem string
}

func (e *ConfigError) Error() string {
	if e.Key == "" {
		return e.Problem
	}
	return e.Key + ": " + e.Problem
}

// ParseConfig reads and checks a configuration file's content.
func ParseConfig(data []byte) (Config, error) {
	return parseConfig(data, runtime.GOOS)
}

func parseConfig(data []byte, goos string) (Config, error) {
	var doc map[string]interface{}
	if err := yaml.Unmarshal(data, &doc); err != nil {
		return Config{}, &ConfigError{Problem: "not valid YAML: " + strings.TrimPrefix(err.Error(), "yaml: ")}
	}
	tun, err := section(doc, "tunnel")
	if err != nil {
		return Config{}, err
	}
	socks, err := section(doc, "socks5")
	if err != nil {
		return Config{}, err
	}

	var c Config
	name, err := required(tun, "tunnel", "name")
	if err != nil {
		return Config{}, err
	}
	if problem := nameProblem(name, goos); problem != "" {
		return Config{}, &ConfigError{Key: "tunnel.name", Problem: fmt.Sprintf("%q %s", name, problem)}
	}
	c.Name = name

	mtu, err := required(tun, "tunnel", "mtu")
	if err != nil {
		return Config{}, err
	}
	if c.MTU, err = number(mtu, "tunnel.mtu", minMTU, maxMTU); err != nil {
		return Config{}, err
	}

	ipv4, err := required(tun, "tunnel", "ipv4")
	if err != nil {
		return Config{}, err
	}
	if c.IPv4, err = netip.ParseAddr(ipv4); err != nil || !c.IPv4.Is4() {
		return Config{}, &ConfigError{Key: "tunnel.ipv4", Problem: fmt.Sprintf("%q is not an IPv4 address", ipv4)}
	}
	if !usableUnicast(c.IPv4) || c.IPv4.IsLoopback() {
		return Config{}, &ConfigError{Key: "tunnel.ipv4", Problem: fmt.Sprintf("%s cannot be a device's address", c.IPv4)}
	}

	ipv6, err := optional(tun, "tunnel", "ipv6")
	if err != nil {
		return Config{}, err
	}
	if ipv6 != "" {
		if c.IPv6, err = netip.ParseAddr(ipv6); err != nil || !c.IPv6.Is6() || c.IPv6.Is4In6() || c.IPv6.Zone() != "" {
			return Config{}, &ConfigError{Key: "tunnel.ipv6", Problem: fmt.Sprintf("%q is not an IPv6 address", ipv6)}
		}
		if !usableUnicast(c.IPv6) || c.IPv6.IsLoopback() {
			return Config{}, &ConfigError{Key: "tunnel.ipv6", Problem: fmt.Sprintf("%s cannot be a device's address", c.IPv6)}
		}
		if c.MTU < minMTUIPv6 {
			return Config{}, &ConfigError{Key: "tunnel.mtu",
				Problem: fmt.Sprintf("%d is below %d, the smallest MTU IPv6 allows (tunnel.ipv6 is set)", c.MTU, minMTUIPv6)}
		}
	}

	address, err := required(socks, "socks5", "address")
	if err != nil {
		return Config{}, err
	}
	var server netip.Addr
	if strings.EqualFold(address, "localhost") {
		server = netip.AddrFrom4([4]byte{127, 0, 0, 1})
	} else if server, err = netip.ParseAddr(address); err != nil || server.Zone() != "" {
		return Config{}, &ConfigError{Key: "socks5.address", Problem: fmt.Sprintf("%q is not an IP address (or localhost)", address)}
	}
	server = server.Unmap()
	if !usableUnicast(server) {
		return Config{}, &ConfigError{Key: "socks5.address", Problem: fmt.Sprintf("%s is not an address to connect to", server)}
	}

	port, err := required(socks, "socks5", "port")
	if err != nil {
		return Config{}, err
	}
	p, err := number(port, "socks5.port", 1, 65535)
	if err != nil {
		return Config{}, err
	}
	c.SOCKS5 = netip.AddrPortFrom(server, uint16(p))

	udp, err := optional(socks, "socks5", "udp")
	if err != nil {
		return Config{}, err
	}
	c.UDP = strings.EqualFold(udp, "udp")
	return c, nil
}

// section is a top-level mapping of the file.
func section(doc map[string]interface{}, name string) (map[interface{}]interface{}, error) {
	v, ok := doc[name]
	if !ok || v == nil {
		return nil, &ConfigError{Key: name, Problem: "missing"}
	}
	m, ok := v.(map[interface{}]interface{})
	if !ok {
		return nil, &ConfigError{Key: name, Problem: "must be a mapping of settings"}
	}
	return m, nil
}

// optional is a setting's text, "" when absent or empty.
func optional(m map[interface{}]interface{}, sec, key string) (string, error) {
	switch v := m[key].(type) {
	case nil:
		return "", nil
	case string:
		return strings.TrimSpace(v), nil
	case int:
		return strconv.Itoa(v), nil
	case int64:
		return strconv.FormatInt(v, 10), nil
	case uint64:
		return strconv.FormatUint(v, 10), nil
	case float64:
		return strconv.FormatFloat(v, 'g', -1, 64), nil
	case bool:
		return strconv.FormatBool(v), nil
	default:
		return "", &ConfigError{Key: sec + "." + key, Problem: "must be a single value"}
	}
}

func required(m map[interface{}]interface{}, sec, key string) (string, error) {
	v, err := optional(m, sec, key)
	if err == nil && v == "" {
		err = &ConfigError{Key: sec + "." + key, Problem: "missing"}
	}
	return v, err
}

func number(text, key string, low, high int) (int, error) {
	n, err := strconv.Atoi(text)
	if err != nil {
		return 0, &ConfigError{Key: key, Problem: fmt.Sprintf("%q is not a whole number", text)}
	}
	if n < low || n > high {
		return 0, &ConfigError{Key: key, Problem: fmt.Sprintf("%d is out of range %d..%d", n, low, high)}
	}
	return n, nil
}

// nameProblem says what is wrong with an interface name, "" if nothing:
// Linux takes up to 15 bytes without '/', ':' or white space (and '%' would
// make the kernel pick a number); macOS only utunN.
func nameProblem(name, goos string) string {
	if goos == "darwin" {
		if _, ok := utunUnit(name); !ok {
			return "is not a utun interface name (utun followed by a number)"
		}
		return ""
	}
	if len(name) > 15 {
		return "is longer than 15 bytes"
	}
	if name == "." || name == ".." {
		return "is not an interface name"
	}
	for _, r := range name {
		if r == '/' || r == ':' || r == '%' || r <= ' ' || r == 0x7f || r > 0x7e {
			return fmt.Sprintf("has %q, which an interface name cannot have", r)
		}
	}
	return ""
}

// utunUnit is N of a macOS interface name utunN.
func utunUnit(name string) (uint32, bool) {
	digits, ok := strings.CutPrefix(name, "utun")
	if !ok || digits == "" || (len(digits) > 1 && digits[0] == '0') {
		return 0, false
	}
	for _, d := range digits {
		if d < '0' || d > '9' {
			return 0, false
		}
	}
	// A bound far above the units macOS hands out.
	n, err := strconv.ParseUint(digits, 10, 15)
	if err != nil {
		return 0, false
	}
	return uint32(n), true
}

func usableUnicast(a netip.Addr) bool {
	return a.IsValid() && !a.IsUnspecified() && !a.IsMulticast() && a != netip.AddrFrom4([4]byte{255, 255, 255, 255})
}
