package tunnel

import (
	"errors"
	"fmt"
	"os"

	"golang.org/x/sys/unix"
	"gvisor.dev/gvisor/pkg/tcpip/stack"
)

// macOS makes utunN when a PF_SYSTEM control socket connects to the utun
// control with unit N+1; the interface lives as long as the socket. Each
// packet read or written carries the 4-byte address family first. The
// client sets the addresses (ifconfig) and routes; burrow sets the MTU.
const (
	sysprotoControl = 2 // SYSPROTO_CONTROL
	utunOptIfname   = 2 // UTUN_OPT_IFNAME
	utunControl     = "com.apple.net.utun_control"
)

type utunDevice struct {
	file *os.File
	ep   *afEndpoint
}

func openDevice(cfg Config, log Log, onFailed func(error)) (device, error) {
	unit, ok := utunUnit(cfg.Name)
	if !ok {
		return nil, &DeviceError{Name: cfg.Name, Err: errors.New("not a utun interface name")}
	}
	fd, err := unix.Socket(unix.AF_SYSTEM, unix.SOCK_DGRAM, sysprotoControl)
	if err != nil {
		return nil, permissionOr(cfg.Name, DeviceUnsupported, fmt.Errorf("control socket: %w", err))
	}
	unix.CloseOnExec(fd)
	info := &unix.CtlInfo{}
	copy(info.Name[:], utunControl)
	if err := unix.IoctlCtlInfo(fd, info); err != nil {
		unix.Close(fd)
		return nil, &DeviceError{Trouble: DeviceUnsupported, Name: cfg.Name, Err: fmt.Errorf("no utun control: %w", err)}
	}
	if err := unix.Connect(fd, &unix.SockaddrCtl{ID: info.Id, Unit: unit + 1}); err != nil {
		unix.Close(fd)
		if errors.Is(err, unix.EBUSY) {
			return nil, &DeviceError{Trouble: DeviceBusy, Name: cfg.Name, Err: errors.New("another program holds it")}
		}
		return nil, permissionOr(cfg.Name, DeviceFailed, err)
	}
	if name, err := unix.GetsockoptString(fd, sysprotoControl, utunOptIfname); err != nil || name != cfg.Name {
		unix.Close(fd)
		return nil, &DeviceError{Name: cfg.Name, Err: fmt.Errorf("the system made %q (%v)", name, err)}
	}
	if err := setMTU(cfg.Name, cfg.MTU); err != nil {
		unix.Close(fd)
		return nil, permissionOr(cfg.Name, DeviceFailed, fmt.Errorf("setting mtu %d: %w", cfg.MTU, err))
	}
	// Non-blocking: reads go through the runtime's poller and can be
	// interrupted when the stack stops.
	if err := unix.SetNonblock(fd, true); err != nil {
		unix.Close(fd)
		return nil, &DeviceError{Name: cfg.Name, Err: err}
	}
	file := os.NewFile(uintptr(fd), cfg.Name)
	return &utunDevice{
		file: file,
		ep:   newAFEndpoint(file, uint32(cfg.MTU), unix.AF_INET, unix.AF_INET6, onFailed),
	}, nil
}

func setMTU(name string, mtu int) error {
	s, err := unix.Socket(unix.AF_INET, unix.SOCK_DGRAM, 0)
	if err != nil {
		return err
	}
	defer unix.Close(s)
	ifr := &unix.IfreqMTU{MTU: int32(mtu)}
	copy(ifr.Name[:], name)
	return unix.IoctlSetIfreqMTU(s, ifr)
}

func permissionOr(name string, trouble DeviceTrouble, err error) error {
	if errors.Is(err, unix.EPERM) || errors.Is(err, unix.EACCES) {
		return &DeviceError{Trouble: DeviceNoPermission, Name: name, Err: err}
	}
	return &DeviceError{Trouble: trouble, Name: name, Err: err}
}

func (d *utunDevice) endpoint() stack.LinkEndpoint { return d.ep }

func (d *utunDevice) up() error { return nil }

func (d *utunDevice) close() { d.file.Close() }
