// Package xcore runs Xray instances inside this process: the one connection
// the client drives, temporary instances for latency probes, and the servers
// of the test peer program.
package xcore

import (
	"bytes"
	"fmt"
	"strconv"
	"strings"

	applog "github.com/xtls/xray-core/app/log"
	"github.com/xtls/xray-core/common/serial"
	"github.com/xtls/xray-core/core"
	"github.com/xtls/xray-core/infra/conf"
	jsonconf "github.com/xtls/xray-core/infra/conf/serial"

	// Every protocol, transport and app the configurations may name.
	_ "github.com/xtls/xray-core/main/distro/all"
)

// Decode reads an Xray JSON configuration the way the core's own loader does.
func Decode(configJSON []byte) (*conf.Config, error) {
	if len(bytes.TrimSpace(configJSON)) == 0 {
		return nil, fmt.Errorf("empty configuration")
	}
	return jsonconf.DecodeJSONConfig(bytes.NewReader(configJSON))
}

// Screen refuses what the core's loader takes but cannot do right: a numeric
// inbound port above 65535 (it would listen on the number's low 16 bits), and
// the core's own TUN inbound (its device stays up after the instance closes;
// TUN mode runs through the client's own helper instead).
func Screen(c *conf.Config) error {
	for i, in := range c.InboundConfigs {
		name := in.Tag
		if name == "" {
			name = "#" + strconv.Itoa(i+1)
		}
		if strings.EqualFold(strings.TrimSpace(in.Protocol), "tun") {
			return fmt.Errorf("inbound %s: the tun inbound is not supported here; TUN mode runs through the client's own helper", name)
		}
		if in.PortList == nil {
			continue
		}
		for _, r := range in.PortList.Range {
			if r.From > 65535 || r.To > 65535 {
				return fmt.Errorf("inbound %s: port %d is out of range (0-65535)", name, max(r.From, r.To))
			}
		}
	}
	return nil
}

// Build turns a decoded configuration into the core's own form. Unless keepLog
// is set, the configuration's logger is left out: log records then reach the
// process-wide handler of this package and never the terminal or a file.
func Build(c *conf.Config, keepLog bool) (*core.Config, error) {
	built, err := c.Build()
	if err != nil {
		return nil, err
	}
	if !keepLog {
		logType := serial.GetMessageType(&applog.Config{})
		apps := built.App[:0]
		for _, app := range built.App {
			if app.GetType() != logType {
				apps = append(apps, app)
			}
		}
		built.App = apps
	}
	return built, nil
}

// CountInbounds turns on the per-inbound traffic counters and gives every
// inbound a tag (the counters are named after it). It answers the tags.
func CountInbounds(c *conf.Config) []string {
	if c.Stats == nil {
		c.Stats = &conf.StatsConfig{}
	}
	if c.Policy == nil {
		c.Policy = &conf.PolicyConfig{}
	}
	if c.Policy.System == nil {
		c.Policy.System = &conf.SystemPolicy{}
	}
	c.Policy.System.StatsInboundUplink = true
	c.Policy.System.StatsInboundDownlink = true

	taken := make(map[string]bool, len(c.InboundConfigs))
	for _, in := range c.InboundConfigs {
		taken[in.Tag] = true
	}
	tags := make([]string, 0, len(c.InboundConfigs))
	next := 1
	for i := range c.InboundConfigs {
		in := &c.InboundConfigs[i]
		if in.Tag == "" {
			for taken["inbound-"+strconv.Itoa(next)] {
				next++
			}
			in.Tag = "inbound-" + strconv.Itoa(next)
			taken[in.Tag] = true
		}
		tags = append(tags, in.Tag)
	}
	return tags
}

// ForProbe strips what a temporary probe instance must not have: inbounds
// (it is dialled in-process), the API, metrics and statistics (which may
// bind ports of their own).
func ForProbe(c *conf.Config) {
	c.InboundConfigs = nil
	c.API = nil
	c.Metrics = nil
	c.Stats = nil
	if c.Policy != nil {
		c.Policy.System = nil
	}
}
