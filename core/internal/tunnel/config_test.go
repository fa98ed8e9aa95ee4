package tunnel

import (
	"errors"
	"net/netip"
	"strings"
	"testing"
)

// clientFile is the file exactly as the client writes it.
const clientFile = "tunnel:\n" +
	"  name: utun2005\n" +
	"  mtu: 8500\n" +
	"  ipv4: 198.18.0.1\n" +
	"  ipv6: 'fc00::1'\n" +
	"  multi-queue: false\n" +
	"\n" +
	"socks5:\n" +
	"  address: 127.0.0.1\n" +
	"  port: 10808\n" +
	"  udp: 'udp'\n"

// edit is clientFile with each line old replaced by new ("" drops it).
func edit(pairs ...string) string {
	s := clientFile
	for i := 0; i < len(pairs); i += 2 {
		old, new := pairs[i]+"\n", pairs[i+1]
		if new != "" {
			new += "\n"
		}
		if !strings.Contains(s, old) {
			panic("no line " + old)
		}
		s = strings.Replace(s, old, new, 1)
	}
	return s
}

func TestParseConfig(t *testing.T) {
	want := Config{
		Name:   "utun2005",
		MTU:    8500,
		IPv4:   netip.MustParseAddr("198.18.0.1"),
		IPv6:   netip.MustParseAddr("fc00::1"),
		SOCKS5: netip.MustParseAddrPort("127.0.0.1:10808"),
		UDP:    true,
	}
	with := func(change func(*Config)) Config { c := want; change(&c); return c }
	cases := []struct {
		name string
		file string
		goos string
		want Config
	}{
		{"the client's file", clientFile, "linux", want},
		{"the client's file on macOS", clientFile, "darwin", want},
		{"no quotes", edit("  ipv6: 'fc00::1'", "  ipv6: fc00::1", "  udp: 'udp'", "  udp: udp"), "linux", want},
		{"double quotes", edit("  mtu: 8500", `  mtu: "8500"`, "  port: 10808", `  port: "10808"`), "linux", want},
		{"any order, unknown keys",
			"socks5:\n  udp: udp\n  port: 10808\n  extra: [1, 2]\n  address: 127.0.0.1\n" +
				"log: debug\ntunnel:\n  ipv6: fc00::1\n  ipv4: 198.18.0.1\n  mtu: 8500\n  name: utun2005\n",
			"linux", want},
		{"Linux name", edit("  name: utun2005", "  name: tovana0"), "linux", with(func(c *Config) { c.Name = "tovana0" })},
		{"no ipv6, small mtu", edit("  ipv6: 'fc00::1'", "", "  mtu: 8500", "  mtu: 576"), "linux",
			with(func(c *Config) { c.IPv6, c.MTU = netip.Addr{}, 576 })},
		{"empty ipv6", edit("  ipv6: 'fc00::1'", "  ipv6: ''"), "linux", with(func(c *Config) { c.IPv6 = netip.Addr{} })},
		{"ipv6 with the smallest mtu", edit("  mtu: 8500", "  mtu: 1280"), "linux", with(func(c *Config) { c.MTU = 1280 })},
		{"udp absent", edit("  udp: 'udp'", ""), "linux", with(func(c *Config) { c.UDP = false })},
		{"udp something else", edit("  udp: 'udp'", "  udp: 'tcp'"), "linux", with(func(c *Config) { c.UDP = false })},
		{"localhost", edit("  address: 127.0.0.1", "  address: localhost"), "linux", want},
		{"IPv6 server", edit("  address: 127.0.0.1", "  address: '::1'"), "linux",
			with(func(c *Config) { c.SOCKS5 = netip.MustParseAddrPort("[::1]:10808") })},
	}
	for _, tc := range cases {
		t.Run(tc.name, func(t *testing.T) {
			got, err := parseConfig([]byte(tc.file), tc.goos)
			if err != nil {
				t.Fatalf("error: %v\n%s", err, tc.file)
			}
			if got != tc.want {
				t.Errorf("got %+v\nwant %+v", got, tc.want)
			}
		})
	}
}

func TestParseConfigRejects(t *testing.T) {
	cases := []struct {
		name string
		file string
		goos string
		key  string
		says string
	}{
		{"not YAML", "tunnel: [\n", "linux", "", "not valid YAML"},
		{"empty file", "", "linux", "tunnel", "missing"},
		{"tunnel not a mapping", "tunnel: tovana0\nsocks5:\n  port: 1\n", "linux", "tunnel", "must be a mapping"},
		{"no socks5", strings.Split(clientFile, "\n\n")[0] + "\n", "linux", "socks5", "missing"},
		{"no name", edit("  name: utun2005", ""), "linux", "tunnel.name", "missing"},
		{"long name", edit("  name: utun2005", "  name: abcdefghijklmnop"), "linux", "tunnel.name", "longer than 15"},
		{"slash in name", edit("  name: utun2005", "  name: tun/0"), "linux", "tunnel.name", `'/'`},
		{"space in name", edit("  name: utun2005", "  name: 'tun 0'"), "linux", "tunnel.name", `' '`},
		{"numbering pattern", edit("  name: utun2005", "  name: tun%d"), "linux", "tunnel.name", `'%'`},
		{"not utun on macOS", edit("  name: utun2005", "  name: tovana0"), "darwin", "tunnel.name", "utun"},
		{"leading zero on macOS", edit("  name: utun2005", "  name: utun02"), "darwin", "tunnel.name", "utun"},
		{"mtu not a number", edit("  mtu: 8500", "  mtu: big"), "linux", "tunnel.mtu", `"big" is not a whole number`},
		{"mtu fraction", edit("  mtu: 8500", "  mtu: 1500.5"), "linux", "tunnel.mtu", "not a whole number"},
		{"mtu too big", edit("  mtu: 8500", "  mtu: 65536"), "linux", "tunnel.mtu", "65536 is out of range 576..65535"},
		{"mtu too small", edit("  mtu: 8500", "  mtu: 575", "  ipv6: 'fc00::1'", ""), "linux", "tunnel.mtu", "out of range"},
		{"mtu too small for IPv6", edit("  mtu: 8500", "  mtu: 1279"), "linux", "tunnel.mtu", "1280"},
		{"no ipv4", edit("  ipv4: 198.18.0.1", ""), "linux", "tunnel.ipv4", "missing"},
		{"ipv4 is IPv6", edit("  ipv4: 198.18.0.1", "  ipv4: 'fc00::2'"), "linux", "tunnel.ipv4", "not an IPv4 address"},
		{"ipv4 malformed", edit("  ipv4: 198.18.0.1", "  ipv4: 198.18.0.256"), "linux", "tunnel.ipv4", "not an IPv4 address"},
		{"ipv4 unspecified", edit("  ipv4: 198.18.0.1", "  ipv4: 0.0.0.0"), "linux", "tunnel.ipv4", "cannot be"},
		{"ipv6 is IPv4", edit("  ipv6: 'fc00::1'", "  ipv6: 198.18.0.2"), "linux", "tunnel.ipv6", "not an IPv6 address"},
		{"ipv6 multicast", edit("  ipv6: 'fc00::1'", "  ipv6: 'ff02::1'"), "linux", "tunnel.ipv6", "cannot be"},
		{"address a name", edit("  address: 127.0.0.1", "  address: proxy.example"), "linux", "socks5.address", "not an IP address"},
		{"address unspecified", edit("  address: 127.0.0.1", "  address: 0.0.0.0"), "linux", "socks5.address", "not an address to connect to"},
		{"no port", edit("  port: 10808", ""), "linux", "socks5.port", "missing"},
		{"port zero", edit("  port: 10808", "  port: 0"), "linux", "socks5.port", "out of range 1..65535"},
		{"port too big", edit("  port: 10808", "  port: 65536"), "linux", "socks5.port", "out of range"},
		{"port a list", edit("  port: 10808", "  port: [10808]"), "linux", "socks5.port", "single value"},
	}
	for _, tc := range cases {
		t.Run(tc.name, func(t *testing.T) {
			_, err := parseConfig([]byte(tc.file), tc.goos)
			var ce *ConfigError
			if !errors.As(err, &ce) {
				t.Fatalf("got %v, want a ConfigError\n%s", err, tc.file)
			}
			if ce.Key != tc.key || !strings.Contains(ce.Problem, tc.says) {
				t.Errorf("got %q, want key %q saying %q", err, tc.key, tc.says)
			}
		})
	}
}

func TestUtunUnit(t *testing.T) {
	cases := []struct {
		name string
		unit uint32
		ok   bool
	}{
		{"utun0", 0, true},
		{"utun2005", 2005, true},
		{"utun32767", 32767, true},
		{"utun32768", 0, false},
		{"utun", 0, false},
		{"utun007", 0, false},
		{"utun-1", 0, false},
		{"utun1a", 0, false},
		{"tun1", 0, false},
	}
	for _, tc := range cases {
		unit, ok := utunUnit(tc.name)
		if unit != tc.unit || ok != tc.ok {
			t.Errorf("utunUnit(%q) = %d, %v; want %d, %v", tc.name, unit, ok, tc.unit, tc.ok)
		}
	}
}
