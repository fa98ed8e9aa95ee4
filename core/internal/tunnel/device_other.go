//go:build !linux && !darwin

package tunnel

import (
	"errors"
	"runtime"
)

func openDevice(cfg Config, log Log, onFailed func(error)) (device, error) {
	return nil, &DeviceError{Trouble: DeviceUnsupported, Name: cfg.Name,
		Err: errors.New("burrow has no TUN device on " + runtime.GOOS)}
}
