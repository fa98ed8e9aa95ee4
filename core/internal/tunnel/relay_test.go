package tunnel

import (
	"bytes"
	"errors"
	"io"
	"testing"
)

// chunkReader hands out its data in reads of at most step bytes, then ends
// with err (io.EOF for a clean end).
type chunkReader struct {
	data  []byte
	step  int
	err   error
	sizes []int // the buffer sizes it was asked to fill
}

func (r *chunkReader) Read(p []byte) (int, error) {
	r.sizes = append(r.sizes, len(p))
	if len(r.data) == 0 {
		return 0, r.err
	}
	n := min(len(p), r.step, len(r.data))
	copy(p, r.data[:n])
	r.data = r.data[n:]
	return n, nil
}

type failingWriter struct{}

func (failingWriter) Write([]byte) (int, error) { return 0, errors.New("peer reset") }

func TestPipe(t *testing.T) {
	payload := bytes.Repeat([]byte("0123456789abcdef"), 64<<10) // 1 MiB
	cases := []struct {
		name      string
		step      int
		end       error
		dst       io.Writer
		clean     bool
		largest   int // the largest buffer the copy moved up to
		copiesAll bool
	}{
		{"bulk moves up to the largest buffer", 1 << 20, io.EOF, &bytes.Buffer{}, true, 256 << 10, true},
		{"small reads keep the smallest buffer", 1000, io.EOF, &bytes.Buffer{}, true, 16 << 10, true},
		{"a read error is not a clean end", 1 << 20, errors.New("reset"), &bytes.Buffer{}, false, 256 << 10, true},
		{"a write error stops the copy", 1 << 20, io.EOF, failingWriter{}, false, 16 << 10, false},
	}
	for _, c := range cases {
		t.Run(c.name, func(t *testing.T) {
			src := &chunkReader{data: payload, step: c.step, err: c.end}
			if got := pipe(c.dst, src); got != c.clean {
				t.Fatalf("pipe() = %v, want %v", got, c.clean)
			}
			if largest := max(src.sizes[0], src.sizes[len(src.sizes)-1]); largest != c.largest {
				t.Errorf("largest buffer %d, want %d (sizes %v)", largest, c.largest, src.sizes)
			}
			if buf, ok := c.dst.(*bytes.Buffer); ok && c.copiesAll && !bytes.Equal(buf.Bytes(), payload) {
				t.Errorf("copied %d bytes, want the %d sent, in order", buf.Len(), len(payload))
			}
		})
	}
}
