package xcore

import (
	"os"

	"github.com/xtls/xray-core/common/log"
)

// The core's log records, when no configuration logger takes them: dropped,
// or, when TOVANA_CORE_LOG=stderr, warnings and errors written to standard
// error. Access records and debug chatter are dropped before they are
// formatted. (Records may quote addresses from a configuration: they never
// reach the client's own log.)
type logSink struct {
	stderr bool
}

// The sink is the core's log handler until a configuration brings a logger
// of its own (only the peer program keeps one).
func init() {
	log.RegisterHandler(&logSink{stderr: os.Getenv("TOVANA_CORE_LOG") == "stderr"})
}

func (s *logSink) Handle(msg log.Message) {
	if !s.stderr {
		return
	}
	general, ok := msg.(*log.GeneralMessage)
	if !ok || general.Severity > log.Severity_Warning || general.Severity == log.Severity_Unknown {
		return
	}
	os.Stderr.WriteString("[core] " + general.String() + "\n")
}
