//go:build linux

// Package netnstest runs a test in a network namespace of its own, so that
// it can make devices and routes without touching the machine's network.
package netnstest

import (
	"context"
	"os"
	"os/exec"
	"regexp"
	"strings"
	"testing"
	"time"

	"github.com/vishvananda/netlink"
)

const inside = "TOVANA_NETNS_TEST"

// Enter tells a top-level test where it runs. In the test process it skips
// the test unless root with unshare(1); otherwise it runs the same test
// again in a new network namespace, reports that run's output and result,
// and returns false. In the namespace it brings the loopback up and
// returns true: the caller does its work there.
func Enter(t *testing.T) bool {
	t.Helper()
	if os.Getenv(inside) == t.Name() {
		lo, err := netlink.LinkByName("lo")
		if err == nil {
			err = netlink.LinkSetUp(lo)
		}
		if err != nil {
			t.Fatalf("loopback: %v", err)
		}
		return true
	}
	if os.Geteuid() != 0 {
		t.Skip("needs root: the test makes network devices in a network namespace of its own")
	}
	unshare, err := exec.LookPath("unshare")
	if err != nil {
		t.Skip("needs unshare (util-linux) to make a network namespace")
	}
	if out, err := exec.Command(unshare, "--net", "--", "true").CombinedOutput(); err != nil {
		t.Skipf("cannot make a network namespace here: %v %s", err, out)
	}

	ctx, cancel := context.WithTimeout(context.Background(), 4*time.Minute)
	defer cancel()
	cmd := exec.CommandContext(ctx, unshare, "--net", "--", os.Args[0],
		"-test.run", "^"+regexp.QuoteMeta(t.Name())+"$", "-test.count=1", "-test.v")
	cmd.Env = append(os.Environ(), inside+"="+t.Name())
	out, err := cmd.CombinedOutput()
	t.Logf("in a network namespace of its own:\n%s", strings.TrimSpace(string(out)))
	if err != nil {
		t.Fatalf("failed in its network namespace: %v", err)
	}
	switch {
	case strings.Contains(string(out), "--- SKIP: "+t.Name()+" "):
		t.Skip("skipped in its network namespace")
	case !strings.Contains(string(out), "--- PASS: "+t.Name()+" "):
		t.Fatal("did not run in its network namespace")
	}
	return false
}

// AddOtherLink makes an interface called name that is not a TUN device: a
// dummy, or a bridge where the kernel has no dummy driver. It returns the
// kind made.
func AddOtherLink(t *testing.T, name string) string {
	t.Helper()
	links := []netlink.Link{
		&netlink.Dummy{LinkAttrs: netlink.LinkAttrs{Name: name}},
		&netlink.Bridge{LinkAttrs: netlink.LinkAttrs{Name: name}},
	}
	var errs []string
	for _, link := range links {
		err := netlink.LinkAdd(link)
		if err == nil {
			return link.Type()
		}
		errs = append(errs, link.Type()+": "+err.Error())
	}
	t.Fatalf("cannot make interface %s: %s", name, strings.Join(errs, "; "))
	return ""
}
