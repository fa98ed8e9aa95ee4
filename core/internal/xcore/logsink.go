package xcore

import (
	"os"
	"sync"

	"github.com/xtls/xray-core/common/log"
)

// The core's log records, when no configuration logger takes them: warnings
// and errors are kept (the last few, for diagnostics) and, when the
// environment asks for it, written to standard error. Access records and
// debug chatter are dropped before they are formatted.
type logSink struct {
	mu     sync.Mutex
	lines  []string
	next   int
	stderr bool
}

const keptLogLines = 32

var sink = &logSink{lines: make([]string, 0, keptLogLines), stderr: os.Getenv("TOVANA_CORE_LOG") == "stderr"}

// The sink is the core's log handler until a configuration brings a logger
// of its own (only the peer program keeps one).
func init() {
	log.RegisterHandler(sink)
}

func (s *logSink) Handle(msg log.Message) {
	general, ok := msg.(*log.GeneralMessage)
	if !ok || general.Severity > log.Severity_Warning || general.Severity == log.Severity_Unknown {
		return
	}
	line := general.String()
	s.mu.Lock()
	if len(s.lines) < keptLogLines {
		s.lines = append(s.lines, line)
	} else {
		s.lines[s.next] = line
	}
	s.next = (s.next + 1) % keptLogLines
	s.mu.Unlock()
	if s.stderr {
		os.Stderr.WriteString("[core] " + line + "\n")
	}
}

// RecentLog answers the kept warnings and errors, oldest first.
func RecentLog() []string {
	sink.mu.Lock()
	defer sink.mu.Unlock()
	out := make([]string, 0, len(sink.lines))
	if len(sink.lines) < keptLogLines {
		return append(out, sink.lines...)
	}
	out = append(out, sink.lines[sink.next:]...)
	return append(out, sink.lines[:sink.next]...)
}
