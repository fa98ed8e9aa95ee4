package xcore

import (
	"context"
	"errors"
	"fmt"
	"io"
	"net"
	"net/http"
	"net/url"
	"os"
	"path/filepath"
	"runtime/debug"
	"strconv"
	"strings"
	"sync"
	"sync/atomic"
	"time"

	xnet "github.com/xtls/xray-core/common/net"
	"github.com/xtls/xray-core/core"
	"github.com/xtls/xray-core/features/stats"
	"github.com/xtls/xray-core/infra/conf"
)

// Probe time limits: the TLS handshake, then the whole request.
const (
	ProbeHandshakeTimeout = 5 * time.Second
	ProbeTotalTimeout     = 8 * time.Second
)

// DefaultMemoryLimitMiB is the Go heap's soft limit when the environment names none.
const DefaultMemoryLimitMiB = 256

// MemoryLimitVariable names the environment variable that overrides the limit (MiB).
const MemoryLimitVariable = "TOVANA_CORE_MEMORY_LIMIT_MIB"

// A running connection: the instance and the counters of its inbounds.
type running struct {
	instance *core.Instance
	uplink   []stats.Counter
	downlink []stats.Counter
}

// Runtime holds the one connection of the process. Start and Stop run one at
// a time; Traffic and the probes read a snapshot and may run on any thread
// meanwhile.
type Runtime struct {
	lifecycle sync.Mutex
	current   atomic.Pointer[running]
}

// Start stops what runs, then loads and starts the configuration. "" when the
// instance runs, otherwise the core's reason.
func (r *Runtime) Start(configJSON []byte) string {
	r.lifecycle.Lock()
	defer r.lifecycle.Unlock()
	r.stopLocked()

	var tags []string
	instance, err := create(configJSON, func(c *conf.Config) {
		// The counters are read in-process: no API server. (Xray's API server
		// can take the process down when it is stopped right after its start.)
		c.API = nil
		tags = CountInbounds(c)
	})
	if err != nil {
		return err.Error()
	}
	if err := instance.Start(); err != nil {
		instance.Close()
		return err.Error()
	}
	run := &running{instance: instance}
	if m, ok := instance.GetFeature(stats.ManagerType()).(stats.Manager); ok {
		for _, tag := range tags {
			if c := m.GetCounter("inbound>>>" + tag + ">>>traffic>>>uplink"); c != nil {
				run.uplink = append(run.uplink, c)
			}
			if c := m.GetCounter("inbound>>>" + tag + ">>>traffic>>>downlink"); c != nil {
				run.downlink = append(run.downlink, c)
			}
		}
	}
	r.current.Store(run)
	return ""
}

// Stop closes the running instance, if any.
func (r *Runtime) Stop() {
	r.lifecycle.Lock()
	defer r.lifecycle.Unlock()
	r.stopLocked()
}

func (r *Runtime) stopLocked() {
	if run := r.current.Swap(nil); run != nil {
		run.instance.Close()
	}
}

// Running tells whether an instance runs: one was started and has not been
// closed since, by Stop or by anything else.
func (r *Runtime) Running() bool {
	run := r.current.Load()
	return run != nil && run.instance.IsRunning()
}

// Traffic answers "download,upload": the byte totals of the running
// instance's inbounds since it started, "0,0" when none runs.
func (r *Runtime) Traffic() string {
	run := r.current.Load()
	if run == nil {
		return "0,0"
	}
	var down, up int64
	for _, c := range run.downlink {
		down += c.Value()
	}
	for _, c := range run.uplink {
		up += c.Value()
	}
	return strconv.FormatInt(down, 10) + "," + strconv.FormatInt(up, 10)
}

// MeasureDelay probes the URL through the running instance: milliseconds, or
// -1 when nothing runs or the probe failed.
func (r *Runtime) MeasureDelay(probeURL string) int64 {
	run := r.current.Load()
	if run == nil {
		return -1
	}
	return Probe(run.instance, probeURL)
}

// MeasureOutboundDelay probes the URL through a temporary instance built from
// the configuration (no inbounds: it is dialled in-process), then closes it.
func MeasureOutboundDelay(configJSON []byte, probeURL string) int64 {
	if !probeable(probeURL) {
		return -1
	}
	instance, err := create(configJSON, ForProbe)
	if err != nil {
		return -1
	}
	defer instance.Close()
	if err := instance.Start(); err != nil {
		return -1
	}
	return Probe(instance, probeURL)
}

func probeable(probeURL string) bool {
	u, err := url.Parse(probeURL)
	return err == nil && (u.Scheme == "http" || u.Scheme == "https") && u.Host != ""
}

// Probe times one GET of the URL dialled through the instance: from the
// request to the answer's head, at least 1 ms; -1 on any failure or an
// answer outside 200-399. Redirects are not followed.
func Probe(instance *core.Instance, probeURL string) int64 {
	if !probeable(probeURL) {
		return -1
	}
	transport := &http.Transport{
		Proxy: nil,
		DialContext: func(ctx context.Context, network, address string) (net.Conn, error) {
			dest, err := xnet.ParseDestination("tcp:" + address)
			if err != nil {
				return nil, err
			}
			// The link lives as long as this context: no cancel on return.
			return core.Dial(ctx, instance, dest)
		},
		DisableKeepAlives:     true,
		TLSHandshakeTimeout:   ProbeHandshakeTimeout,
		ResponseHeaderTimeout: ProbeTotalTimeout,
		ForceAttemptHTTP2:     false,
	}
	defer transport.CloseIdleConnections()
	client := &http.Client{
		Transport: transport,
		Timeout:   ProbeTotalTimeout,
		CheckRedirect: func(*http.Request, []*http.Request) error {
			return http.ErrUseLastResponse
		},
	}
	req, err := http.NewRequest(http.MethodGet, probeURL, nil)
	if err != nil {
		return -1
	}
	req.Header.Set("User-Agent", "Tovana")
	begin := time.Now()
	resp, err := client.Do(req)
	if err != nil {
		return -1
	}
	elapsed := time.Since(begin)
	io.Copy(io.Discard, io.LimitReader(resp.Body, 1<<20))
	resp.Body.Close()
	if resp.StatusCode < 200 || resp.StatusCode >= 400 {
		return -1
	}
	ms := (elapsed.Microseconds() + 500) / 1000
	if ms < 1 {
		ms = 1
	}
	return ms
}

// Check answers whether the core accepts the configuration without starting
// it: "" or the core's reason (the core's test mode: load, build, create).
func Check(configJSON []byte) string {
	instance, err := create(configJSON, nil)
	if err != nil {
		return err.Error()
	}
	instance.Close()
	return ""
}

// create loads the configuration, lets prepare adjust it, and creates an
// instance that has not started yet (without the configuration's logger).
func create(configJSON []byte, prepare func(*conf.Config)) (*core.Instance, error) {
	c, err := Decode(configJSON)
	if err != nil {
		return nil, err
	}
	if err := Screen(c); err != nil {
		return nil, err
	}
	if prepare != nil {
		prepare(c)
	}
	built, err := Build(c, false)
	if err != nil {
		return nil, err
	}
	return core.New(built)
}

// ApplyMemoryLimit sets the Go heap's soft limit from the environment
// (MemoryLimitVariable, MiB) or the default. Answers the limit in bytes.
func ApplyMemoryLimit() int64 {
	mib := int64(DefaultMemoryLimitMiB)
	if text := strings.TrimSpace(os.Getenv(MemoryLimitVariable)); text != "" {
		if v, err := strconv.ParseInt(text, 10, 64); err == nil && v >= 16 && v <= 1<<20 {
			mib = v
		}
	}
	limit := mib << 20
	debug.SetMemoryLimit(limit)
	return limit
}

// SetAssetLocation tells the core where geoip.dat and geosite.dat lie.
func SetAssetLocation(dir string) error {
	if dir == "" {
		return nil
	}
	if !filepath.IsAbs(dir) {
		return fmt.Errorf("asset location %q is not absolute", dir)
	}
	return errors.Join(os.Setenv("xray.location.asset", filepath.Clean(dir)),
		os.Setenv("XRAY_LOCATION_ASSET", filepath.Clean(dir)))
}

// Version answers the core's name and version.
func Version() string {
	return "Xray " + core.Version()
}
