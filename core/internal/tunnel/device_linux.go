package tunnel

import (
	"errors"
	"fmt"
	"net"
	"net/netip"
	"os"

	"github.com/vishvananda/netlink"
	"golang.org/x/sys/unix"
	"gvisor.dev/gvisor/pkg/tcpip/stack"
)

const tunPath = "/dev/net/tun"

// The device's address prefixes: 198.18.0.0/15 is the range the client's
// fake addresses come from, so an address inside it takes the whole range;
// any other IPv4 address stands alone. IPv6 gets a /126, the device's
// address and its peer.
var fakeRange = netip.MustParsePrefix("198.18.0.0/15")

const ipv6PrefixLen = 126

func ipv4Prefix(a netip.Addr) netip.Prefix {
	if fakeRange.Contains(a) {
		return netip.PrefixFrom(a, fakeRange.Bits())
	}
	return netip.PrefixFrom(a, 32)
}

// linuxDevice is a TUN device (IFF_TUN, no packet information, a virtio
// header before each packet, one queue, not persistent: the kernel removes
// it when its descriptor closes, also when the process is killed).
type linuxDevice struct {
	fd   int
	file *os.File // fd, once the endpoint reads it
	link netlink.Link
	ep   stack.LinkEndpoint
}

func openDevice(cfg Config, log Log, onFailed func(error)) (device, error) {
	fd, err := unix.Open(tunPath, unix.O_RDWR|unix.O_CLOEXEC, 0)
	if err != nil {
		switch {
		case errors.Is(err, unix.ENOENT), errors.Is(err, unix.ENODEV), errors.Is(err, unix.ENXIO):
			return nil, &DeviceError{Trouble: DeviceUnsupported, Name: cfg.Name,
				Err: fmt.Errorf("%s is missing (no TUN driver: modprobe tun)", tunPath)}
		case errors.Is(err, unix.EACCES), errors.Is(err, unix.EPERM):
			return nil, &DeviceError{Trouble: DeviceNoPermission, Name: cfg.Name, Err: err}
		}
		return nil, &DeviceError{Name: cfg.Name, Err: fmt.Errorf("open %s: %w", tunPath, err)}
	}
	d := &linuxDevice{fd: fd}
	if err := d.create(cfg); err != nil {
		d.close()
		return nil, err
	}
	if err := d.configure(cfg, log); err != nil {
		d.close()
		return nil, err
	}
	// Non-blocking, so that the endpoint's reads wait in Go's poller and
	// stopping can interrupt them.
	if err := unix.SetNonblock(fd, true); err != nil {
		d.close()
		return nil, &DeviceError{Name: cfg.Name, Err: err}
	}
	d.file = os.NewFile(uintptr(fd), tunPath)
	d.ep, err = newVnetEndpoint(d.file, uint32(cfg.MTU), onFailed)
	if err != nil {
		d.close()
		return nil, &DeviceError{Name: cfg.Name, Err: err}
	}
	return d, nil
}

// create makes the device. IFF_TUN_EXCL: a device of that name must not
// exist yet, so burrow never takes over one it did not make (and that
// would outlive it). IFF_VNET_HDR: each packet comes with a header that
// lets both sides leave transport checksums unfinished (see
// checksumOffload).
func (d *linuxDevice) create(cfg Config) error {
	ifr, err := unix.NewIfreq(cfg.Name)
	if err != nil {
		return &DeviceError{Name: cfg.Name, Err: err}
	}
	ifr.SetUint16(unix.IFF_TUN | unix.IFF_NO_PI | unix.IFF_TUN_EXCL | unix.IFF_VNET_HDR)
	err = unix.IoctlIfreq(d.fd, unix.TUNSETIFF, ifr)
	switch {
	case err == nil:
		// The system may then hand over TCP and UDP packets with their
		// checksums unfinished: the stack does not check them. Without
		// it, the system finishes them; no harm done.
		unix.IoctlSetInt(d.fd, unix.TUNSETOFFLOAD, unix.TUN_F_CSUM)
		return nil
	case errors.Is(err, unix.EPERM), errors.Is(err, unix.EACCES):
		return &DeviceError{Trouble: DeviceNoPermission, Name: cfg.Name, Err: err}
	case errors.Is(err, unix.EBUSY), errors.Is(err, unix.EEXIST), errors.Is(err, unix.EINVAL):
		if taken := existing(cfg.Name); taken != nil || !errors.Is(err, unix.EINVAL) {
			if taken == nil {
				taken = err
			}
			return &DeviceError{Trouble: DeviceBusy, Name: cfg.Name, Err: taken}
		}
	}
	return &DeviceError{Name: cfg.Name, Err: fmt.Errorf("TUNSETIFF: %w", err)}
}

// existing describes the interface that already has name, nil if none.
func existing(name string) error {
	link, err := netlink.LinkByName(name)
	if err != nil {
		return nil
	}
	if link.Type() == "tuntap" {
		return errors.New("a tun/tap device of that name exists (in use by another program, or persistent)")
	}
	return fmt.Errorf("an interface of that name exists (type %s)", link.Type())
}

// configure sets the MTU and the addresses. IPv6 is optional: when the
// system has it off, the device goes without.
func (d *linuxDevice) configure(cfg Config, log Log) error {
	fail := func(what string, err error) error {
		if errors.Is(err, unix.EPERM) || errors.Is(err, unix.EACCES) {
			return &DeviceError{Trouble: DeviceNoPermission, Name: cfg.Name, Err: err}
		}
		return &DeviceError{Name: cfg.Name, Err: fmt.Errorf("%s: %w", what, err)}
	}
	link, err := netlink.LinkByName(cfg.Name)
	if err != nil {
		return fail("finding the new device", err)
	}
	d.link = link
	if err := netlink.LinkSetMTU(link, cfg.MTU); err != nil {
		return fail(fmt.Sprintf("setting mtu %d", cfg.MTU), err)
	}
	v4 := ipv4Prefix(cfg.IPv4)
	if err := netlink.AddrAdd(link, &netlink.Addr{IPNet: ipNet(v4)}); err != nil {
		return fail("adding address "+v4.String(), err)
	}
	if cfg.IPv6.IsValid() {
		v6 := netip.PrefixFrom(cfg.IPv6, ipv6PrefixLen)
		// No duplicate address detection: the address is usable at once.
		if err := netlink.AddrAdd(link, &netlink.Addr{IPNet: ipNet(v6), Flags: unix.IFA_F_NODAD}); err != nil {
			log.warn("%s: IPv6 address %s not set (%v; is IPv6 disabled?): the device carries IPv4 only", cfg.Name, v6, err)
		}
	}
	return nil
}

func (d *linuxDevice) up() error {
	if err := netlink.LinkSetUp(d.link); err != nil {
		name := d.link.Attrs().Name
		if errors.Is(err, unix.EPERM) || errors.Is(err, unix.EACCES) {
			return &DeviceError{Trouble: DeviceNoPermission, Name: name, Err: err}
		}
		return &DeviceError{Name: name, Err: fmt.Errorf("bringing it up: %w", err)}
	}
	return nil
}

func (d *linuxDevice) endpoint() stack.LinkEndpoint { return d.ep }

func (d *linuxDevice) close() {
	switch {
	case d.file != nil:
		d.file.Close()
		d.file, d.fd = nil, -1
	case d.fd >= 0:
		unix.Close(d.fd)
		d.fd = -1
	}
}

func ipNet(p netip.Prefix) *net.IPNet {
	bits := 32
	if p.Addr().Is6() {
		bits = 128
	}
	return &net.IPNet{IP: p.Addr().AsSlice(), Mask: net.CIDRMask(p.Bits(), bits)}
}
