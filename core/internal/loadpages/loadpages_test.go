package loadpages

import (
	"reflect"
	"runtime"
	"strings"
	"testing"
)

const smapsFixture = `55d0c0000000-55d0c0100000 r--p 00000000 fe:01 100 /opt/app/bin/client
Rss:                 400 kB
Anonymous:             0 kB
7f0000000000-7f0000400000 r--p 00000000 fe:01 200 /opt/app/lib/libcore.so
Size:               4096 kB
Rss:                3772 kB
Anonymous:             0 kB
7f0000400000-7f0001000000 r-xp 00400000 fe:01 200 /opt/app/lib/libcore.so
Rss:               11484 kB
Anonymous:             0 kB
7f0001000000-7f0001400000 r--p 01000000 fe:01 200 /opt/app/lib/libcore.so
Rss:                4112 kB
Anonymous:          3416 kB
7f0001400000-7f0001500000 rw-p 01400000 fe:01 200 /opt/app/lib/libcore.so
Anonymous:           268 kB
7f0001500000-7f0001600000 r--s 00000000 fe:01 200 /opt/app/lib/libcore.so
Anonymous:             0 kB
7f0001600000-7f0001700000 rw-p 00000000 00:00 0
Anonymous:           100 kB
7f0002000000-7f0002100000 r-xp 00000000 fe:01 300 /opt/app/lib/with space.so
Anonymous:             0 kB
7ffc00000000-7ffc00021000 rw-p 00000000 00:00 0                          [stack]
Anonymous:           132 kB
`

func TestCleanSpans(t *testing.T) {
	cases := []struct {
		name string
		pc   uintptr
		want []Span
	}{
		// Relocated data, the data segment and a shared mapping stay.
		{"library", 0x7f0000500000, []Span{{0x7f0000000000, 0x7f0000400000}, {0x7f0000400000, 0x7f0001000000}}},
		{"the program", 0x55d0c0000010, []Span{{0x55d0c0000000, 0x55d0c0100000}}},
		{"a path with a space", 0x7f0002000000, []Span{{0x7f0002000000, 0x7f0002100000}}},
		{"anonymous memory", 0x7f0001600000, nil},
		{"the stack", 0x7ffc00000100, nil},
		{"no mapping", 0x1000, nil},
	}
	for _, c := range cases {
		got := cleanSpans(strings.NewReader(smapsFixture), c.pc)
		if !reflect.DeepEqual(got, c.want) {
			t.Errorf("%s: got %x, want %x", c.name, got, c.want)
		}
	}
}

func TestCleanSpansUnreadable(t *testing.T) {
	for _, text := range []string{"", "garbage\n", "zz-yy r-xp 0 0 0 /lib.so\nAnonymous: 0 kB\n"} {
		if got := cleanSpans(strings.NewReader(text), 0x10); got != nil {
			t.Errorf("%q: got %x", text, got)
		}
	}
}

var written = map[string][]int{"kept": {1, 2, 3}}

func TestReleaseKeepsTheProcessWhole(t *testing.T) {
	if runtime.GOOS != "linux" {
		t.Skip("drops pages on Linux only")
	}
	written["kept"] = append(written["kept"], 4)
	pc := reflect.ValueOf(TestReleaseKeepsTheProcessWhole).Pointer()
	advised, err := Release(pc)
	if err != nil {
		t.Fatal(err)
	}
	if advised == 0 {
		t.Fatal("no clean page of the test program was found")
	}
	// Code, tables and written data all still answer.
	if got := written["kept"]; !reflect.DeepEqual(got, []int{1, 2, 3, 4}) {
		t.Fatalf("written data changed: %v", got)
	}
	if s := strings.Repeat("ab", 3); s != "ababab" {
		t.Fatal(s)
	}
}
