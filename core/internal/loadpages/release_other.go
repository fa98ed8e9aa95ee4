//go:build !linux

package loadpages

// Release does nothing where the kernel offers no cheap way to drop clean
// file pages from one process.
func Release(pc uintptr) (uintptr, error) {
	return 0, nil
}
