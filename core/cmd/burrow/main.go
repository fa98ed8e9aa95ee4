// burrow is Tovana's TUN helper: it creates the TUN device a configuration
// file names and relays every TCP connection and UDP datagram entering it to
// the core's SOCKS5 inbound. The client routes traffic into the device.
//
//	burrow CONFIG                     run until SIGTERM, SIGINT or SIGHUP (exit 0)
//	burrow --until-input-ends CONFIG  the same, and also stop (exit 0) once
//	                                  standard input ends: the client holds it
//	                                  open, so the helper follows the client
//	                                  out however the client ends
//	burrow --version                  print the version
//
// Progress goes to standard output ("burrow: tovana0 up, …" once the device
// carries traffic, "burrow: tovana0 down" at the end), trouble to standard
// error, one line each starting with "burrow: ". Exit status: 1 when the
// device cannot be made or fails, 2 when the configuration cannot be read
// or is wrong.
package main

import (
	"context"
	"fmt"
	"io"
	"os"
	"os/signal"
	"runtime"
	"runtime/pprof"
	"syscall"

	"tovana.vn/core/internal/tunnel"
)

// version is set by release builds (-ldflags "-X main.version=…").
var version = "dev"

func main() {
	// One thread runs Go code at a time, unless GOMAXPROCS says otherwise:
	// the relay is a pipeline that needs about half a core at full speed,
	// and with more threads, waking each other for every few packets
	// costs more than running in parallel brings.
	if os.Getenv("GOMAXPROCS") == "" {
		runtime.GOMAXPROCS(1)
	}
	os.Exit(run(os.Args[1:]))
}

func run(args []string) int {
	if len(args) == 1 && (args[0] == "--version" || args[0] == "-version") {
		fmt.Printf("burrow %s (%s, %s/%s)\n", version, runtime.Version(), runtime.GOOS, runtime.GOARCH)
		return 0
	}
	untilInputEnds := len(args) == 2 && args[0] == "--until-input-ends"
	if untilInputEnds {
		args = args[1:]
	}
	if len(args) != 1 || args[0] == "" || args[0][0] == '-' {
		fmt.Fprintln(os.Stderr, "usage: burrow [--until-input-ends] CONFIG | --version")
		return 2
	}
	path := args[0]
	data, err := os.ReadFile(path)
	if err != nil {
		fmt.Fprintf(os.Stderr, "burrow: cannot read the configuration: %v\n", err)
		return 2
	}
	cfg, err := tunnel.ParseConfig(data)
	if err != nil {
		fmt.Fprintf(os.Stderr, "burrow: %s: %v\n", path, err)
		return 2
	}

	ctx, stop := signal.NotifyContext(context.Background(), syscall.SIGTERM, syscall.SIGINT, syscall.SIGHUP)
	defer stop()
	if untilInputEnds {
		var cancel context.CancelFunc
		ctx, cancel = context.WithCancel(ctx)
		defer cancel()
		go func() {
			// Whatever arrives is not for us; the end of it is.
			io.Copy(io.Discard, os.Stdin)
			cancel()
		}()
	}
	// A CPU profile for tuning, only when asked for; not documented above,
	// as it is no part of the helper's interface. It ends as soon as the
	// helper is told to stop, before the slower teardown.
	if out := os.Getenv("BURROW_CPUPROFILE"); out != "" {
		if f, err := os.Create(out); err == nil && pprof.StartCPUProfile(f) == nil {
			go func() {
				<-ctx.Done()
				pprof.StopCPUProfile()
				f.Close()
			}()
		}
	}
	err = tunnel.Run(ctx, cfg, tunnel.LogTo(os.Stdout, os.Stderr))
	if err != nil {
		fmt.Fprintf(os.Stderr, "burrow: %v\n", err)
		return 1
	}
	return 0
}
