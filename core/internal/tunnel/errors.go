package tunnel

import (
	"fmt"
	"io"
	"strings"
)

// DeviceTrouble sorts the reasons a device cannot be made, so that the
// program can say what to do about it.
type DeviceTrouble int

const (
	// DeviceFailed is any other failure.
	DeviceFailed DeviceTrouble = iota
	// DeviceNoPermission: the process may not create network devices.
	DeviceNoPermission
	// DeviceBusy: the name is taken (another interface, or a utun another program holds).
	DeviceBusy
	// DeviceUnsupported: the system has no TUN driver (/dev/net/tun, utun control).
	DeviceUnsupported
)

// DeviceError is a device that could not be made or set up.
type DeviceError struct {
	Trouble DeviceTrouble
	Name    string
	Err     error
}

func (e *DeviceError) Error() string {
	switch e.Trouble {
	case DeviceNoPermission:
		return fmt.Sprintf("no permission to create tun device %s: run as root or with CAP_NET_ADMIN", e.Name)
	case DeviceBusy:
		return fmt.Sprintf("device %s is busy: %v", e.Name, e.Err)
	case DeviceUnsupported:
		return fmt.Sprintf("cannot create tun device %s: %v", e.Name, e.Err)
	}
	return fmt.Sprintf("tun device %s: %v", e.Name, e.Err)
}

func (e *DeviceError) Unwrap() error { return e.Err }

// Log takes burrow's messages: Info the progress (up, down), Warn trouble
// that does not stop it. Either may be nil.
type Log struct {
	Info func(format string, args ...any)
	Warn func(format string, args ...any)
}

func (l Log) info(format string, args ...any) {
	if l.Info != nil {
		l.Info(format, args...)
	}
}

func (l Log) warn(format string, args ...any) {
	if l.Warn != nil {
		l.Warn(format, args...)
	}
}

// LogTo writes each message as one line "burrow: …": progress to info,
// warnings to warn.
func LogTo(info, warn io.Writer) Log {
	line := func(w io.Writer) func(string, ...any) {
		return func(format string, args ...any) {
			fmt.Fprintln(w, "burrow: "+strings.TrimSuffix(fmt.Sprintf(format, args...), "\n"))
		}
	}
	return Log{Info: line(info), Warn: line(warn)}
}
