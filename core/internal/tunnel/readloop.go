package tunnel

import (
	"os"
	"sync"
	"time"

	"gvisor.dev/gvisor/pkg/tcpip/stack"
)

// readLoop is the part a link endpoint on a device file shares: the stack
// attaches a dispatcher to start the reading goroutine and detaches it (nil)
// to stop it, waiting until the goroutine has returned. mu also guards what
// the endpoint keeps beside it.
type readLoop struct {
	mu         sync.Mutex
	dispatcher stack.NetworkDispatcher
	stopping   bool
	reading    sync.WaitGroup
}

// attach starts read(dispatcher) on its own goroutine, once; a nil
// dispatcher ends a running read by an expired deadline on file and waits.
func (l *readLoop) attach(file *os.File, dispatcher stack.NetworkDispatcher, read func(stack.NetworkDispatcher)) {
	l.mu.Lock()
	if dispatcher == nil {
		if l.dispatcher != nil {
			l.dispatcher = nil
			l.stopping = true
			file.SetReadDeadline(time.Unix(1, 0))
		}
		l.mu.Unlock()
		l.reading.Wait()
		return
	}
	defer l.mu.Unlock()
	if l.dispatcher != nil {
		return
	}
	l.dispatcher = dispatcher
	l.stopping = false
	file.SetReadDeadline(time.Time{})
	l.reading.Add(1)
	go read(dispatcher)
}
