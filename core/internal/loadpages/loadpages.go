// Package loadpages hands back the pages a shared library touched only while it
// was loaded.
//
// Loading the core library reads its relocation tables and runs every package
// initialiser of the Xray core, which maps nearly all of its code and tables
// into the process (the kernel maps whole windows around each page it faults
// in). Once the first instance runs, almost none of that is needed again, yet it
// stays resident. Release drops the library's clean, read-only file pages from
// the process; whatever is used later comes back from the page cache on its
// first touch. Pages the process wrote (relocated data, the data segment) are
// anonymous and never dropped.
package loadpages

import (
	"bufio"
	"io"
	"strconv"
	"strings"
)

// Span is one mapping of a file, in the process's address space.
type Span struct {
	Start, End uintptr
}

// cleanSpans reads /proc/<pid>/smaps text and returns the mappings of the file
// that holds pc which are private, not writable and hold no anonymous page.
func cleanSpans(smaps io.Reader, pc uintptr) []Span {
	type mapping struct {
		span      Span
		perms     string
		path      string
		anonymous int64
	}
	var all []mapping
	scanner := bufio.NewScanner(smaps)
	scanner.Buffer(make([]byte, 0, 64*1024), 1024*1024)
	for scanner.Scan() {
		line := scanner.Text()
		fields := strings.Fields(line)
		if len(fields) >= 5 && strings.Contains(fields[0], "-") && !strings.HasSuffix(fields[0], ":") {
			bounds := strings.SplitN(fields[0], "-", 2)
			start, err1 := strconv.ParseUint(bounds[0], 16, 64)
			end, err2 := strconv.ParseUint(bounds[1], 16, 64)
			if err1 != nil || err2 != nil || end <= start {
				continue
			}
			m := mapping{span: Span{uintptr(start), uintptr(end)}, perms: fields[1], anonymous: -1}
			if len(fields) >= 6 {
				m.path = strings.Join(fields[5:], " ")
			}
			all = append(all, m)
			continue
		}
		if len(all) > 0 && len(fields) >= 2 && fields[0] == "Anonymous:" {
			if n, err := strconv.ParseInt(fields[1], 10, 64); err == nil {
				all[len(all)-1].anonymous = n
			}
		}
	}
	path := ""
	for _, m := range all {
		if m.span.Start <= pc && pc < m.span.End {
			path = m.path
			break
		}
	}
	if !strings.HasPrefix(path, "/") {
		return nil
	}
	var spans []Span
	for _, m := range all {
		if m.path != path || len(m.perms) < 4 || m.perms[1] == 'w' || m.perms[3] != 'p' || m.anonymous != 0 {
			continue
		}
		spans = append(spans, m.span)
	}
	return spans
}
