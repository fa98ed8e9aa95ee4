package loadpages

import (
	"os"
	"syscall"
)

// Release drops the clean file pages of the file that holds pc from this
// process and answers how many bytes of mappings it advised.
func Release(pc uintptr) (uintptr, error) {
	smaps, err := os.Open("/proc/self/smaps")
	if err != nil {
		return 0, err
	}
	spans := cleanSpans(smaps, pc)
	smaps.Close()
	var advised uintptr
	for _, s := range spans {
		if _, _, errno := syscall.Syscall(syscall.SYS_MADVISE, s.Start, s.End-s.Start, syscall.MADV_DONTNEED); errno != 0 {
			return advised, errno
		}
		advised += s.End - s.Start
	}
	return advised, nil
}
