package main

import (
	"bufio"
	"bytes"
	"context"
	"errors"
	"os"
	"os/exec"
	"path/filepath"
	"runtime"
	"strconv"
	"strings"
	"syscall"
	"testing"
	"time"

	"github.com/vishvananda/netlink"
	"tovana.vn/core/internal/tunnel/netnstest"
)

// buildBurrow builds the program into a folder others may read, so that
// it can also run as an unprivileged user.
func buildBurrow(t *testing.T) string {
	t.Helper()
	goTool, err := exec.LookPath("go")
	if err != nil {
		goTool = filepath.Join(runtime.GOROOT(), "bin", "go")
	}
	if _, err := os.Stat(goTool); err != nil {
		t.Skip("needs the go command to build burrow")
	}
	dir := t.TempDir()
	for d := dir; d != filepath.Dir(os.TempDir()) && d != "/"; d = filepath.Dir(d) {
		os.Chmod(d, 0o755)
	}
	bin := filepath.Join(dir, "burrow")
	ctx, cancel := context.WithTimeout(context.Background(), 3*time.Minute)
	defer cancel()
	if out, err := exec.CommandContext(ctx, goTool, "build", "-o", bin, ".").CombinedOutput(); err != nil {
		t.Fatalf("go build: %v\n%s", err, out)
	}
	return bin
}

func writeConfig(t *testing.T, dir, name, text string) string {
	t.Helper()
	path := filepath.Join(dir, name)
	if err := os.WriteFile(path, []byte(text), 0o644); err != nil {
		t.Fatal(err)
	}
	return path
}

func configFor(device string) string {
	return "tunnel:\n  name: " + device + "\n  mtu: 8500\n  ipv4: 198.18.0.1\n  ipv6: 'fc00::1'\n  multi-queue: false\n\n" +
		"socks5:\n  address: 127.0.0.1\n  port: 10808\n  udp: 'udp'\n"
}

func deviceExists(t *testing.T, name string) bool {
	t.Helper()
	_, err := netlink.LinkByName(name)
	var notFound netlink.LinkNotFoundError
	if err != nil && !errors.As(err, &notFound) {
		t.Fatal(err)
	}
	return err == nil
}

// started is burrow running, once it has said its device is up.
type started struct {
	cmd    *exec.Cmd
	stdout chan string // the lines after the "up" line
	stderr *bytes.Buffer
}

func start(t *testing.T, bin, config, device string) *started {
	t.Helper()
	return startCommand(t, exec.Command(bin, config), device)
}

func startCommand(t *testing.T, cmd *exec.Cmd, device string) *started {
	t.Helper()
	out, err := cmd.StdoutPipe()
	if err != nil {
		t.Fatal(err)
	}
	s := &started{cmd: cmd, stdout: make(chan string, 16), stderr: &bytes.Buffer{}}
	cmd.Stderr = s.stderr
	if err := cmd.Start(); err != nil {
		t.Fatal(err)
	}
	t.Cleanup(func() { cmd.Process.Kill(); cmd.Wait() })
	go func() {
		defer close(s.stdout)
		lines := bufio.NewScanner(out)
		for lines.Scan() {
			s.stdout <- lines.Text()
		}
	}()
	select {
	case line := <-s.stdout:
		if want := "burrow: " + device + " up, mtu 8500, relaying to socks5 127.0.0.1:10808 (udp on)"; line != want {
			t.Fatalf("first line %q, want %q (stderr %q)", line, want, s.stderr)
		}
	case <-time.After(30 * time.Second):
		t.Fatalf("burrow did not come up (stderr %q)", s.stderr)
	}
	return s
}

// wait is burrow's exit status, and the rest of what it wrote.
func (s *started) wait(t *testing.T) (int, string) {
	t.Helper()
	done := make(chan error, 1)
	go func() { done <- s.cmd.Wait() }()
	select {
	case <-done:
	case <-time.After(30 * time.Second):
		t.Fatal("burrow did not end")
	}
	var rest []string
	for line := range s.stdout {
		rest = append(rest, line)
	}
	return s.cmd.ProcessState.ExitCode(), strings.Join(rest, "\n")
}

func TestBurrow(t *testing.T) {
	if !netnstest.Enter(t) {
		return
	}
	bin := buildBurrow(t)
	dir := filepath.Dir(bin)

	t.Run("runs until told to stop", func(t *testing.T) {
		s := start(t, bin, writeConfig(t, dir, "run.yaml", configFor("tovana0")), "tovana0")
		pid := s.cmd.Process.Pid
		if comm, _ := os.ReadFile("/proc/" + strconv.Itoa(pid) + "/comm"); strings.TrimSpace(string(comm)) != "burrow" {
			t.Errorf("process name %q, want burrow", comm)
		}
		if status, err := os.ReadFile("/proc/" + strconv.Itoa(pid) + "/status"); err == nil {
			for _, line := range strings.Split(string(status), "\n") {
				if strings.HasPrefix(line, "VmRSS:") || strings.HasPrefix(line, "Threads:") {
					t.Logf("burrow idle: %s", strings.Join(strings.Fields(line), " "))
				}
			}
		}
		if !deviceExists(t, "tovana0") {
			t.Fatal("no device tovana0 while burrow runs")
		}
		s.cmd.Process.Signal(syscall.SIGTERM)
		code, rest := s.wait(t)
		if code != 0 || rest != "burrow: tovana0 down" || s.stderr.Len() != 0 {
			t.Errorf("after SIGTERM: exit %d, stdout %q, stderr %q; want 0, \"burrow: tovana0 down\", nothing", code, rest, s.stderr)
		}
		if deviceExists(t, "tovana0") {
			t.Error("device tovana0 is left behind")
		}
	})

	t.Run("killed, leaves nothing behind", func(t *testing.T) {
		s := start(t, bin, writeConfig(t, dir, "kill.yaml", configFor("tovana1")), "tovana1")
		s.cmd.Process.Kill()
		s.wait(t)
		if deviceExists(t, "tovana1") {
			t.Error("device tovana1 is left behind after SIGKILL")
		}
	})

	t.Run("follows its client out when its input ends", func(t *testing.T) {
		cmd := exec.Command(bin, "--until-input-ends", writeConfig(t, dir, "input.yaml", configFor("tovana3")))
		input, err := cmd.StdinPipe()
		if err != nil {
			t.Fatal(err)
		}
		s := startCommand(t, cmd, "tovana3")
		// A client that dies closes its end of the pipe, as this does.
		input.Write([]byte("password line the helper ignores\n"))
		input.Close()
		code, rest := s.wait(t)
		if code != 0 || rest != "burrow: tovana3 down" {
			t.Errorf("exit %d, stdout %q; want 0 and the device's end", code, rest)
		}
		if deviceExists(t, "tovana3") {
			t.Error("device tovana3 is left behind")
		}
	})

	t.Run("device removed under it", func(t *testing.T) {
		s := start(t, bin, writeConfig(t, dir, "lost.yaml", configFor("tovana2")), "tovana2")
		link, err := netlink.LinkByName("tovana2")
		if err == nil {
			err = netlink.LinkDel(link)
		}
		if err != nil {
			t.Fatal(err)
		}
		code, _ := s.wait(t)
		if msg := s.stderr.String(); code != 1 || !strings.HasPrefix(msg, "burrow: device tovana2 stopped working: ") {
			t.Errorf("exit %d, stderr %q; want 1 and the device's end", code, msg)
		}
	})

	t.Run("version", func(t *testing.T) {
		out, err := exec.Command(bin, "--version").Output()
		if err != nil || !strings.HasPrefix(string(out), "burrow ") {
			t.Errorf("--version: %q, %v", out, err)
		}
	})

	kind := netnstest.AddOtherLink(t, "taken0")
	cases := []struct {
		name   string
		args   []string
		nobody bool
		code   int
		stderr string // what it starts with, on one line
	}{
		{"no arguments", nil, false, 2, "usage: burrow [--until-input-ends] CONFIG | --version\n"},
		{"missing file", []string{filepath.Join(dir, "none.yaml")}, false, 2,
			"burrow: cannot read the configuration: open " + filepath.Join(dir, "none.yaml") + ": no such file or directory\n"},
		{"bad YAML", []string{writeConfig(t, dir, "bad.yaml", "tunnel: [\n")}, false, 2, "burrow: " + filepath.Join(dir, "bad.yaml") + ": not valid YAML: line 1: "},
		{"bad value", []string{writeConfig(t, dir, "mtu.yaml", strings.Replace(configFor("tovana2"), "8500", "99999", 1))}, false, 2,
			"burrow: " + filepath.Join(dir, "mtu.yaml") + ": tunnel.mtu: 99999 is out of range 576..65535\n"},
		{"name taken", []string{writeConfig(t, dir, "taken.yaml", configFor("taken0"))}, false, 1,
			"burrow: device taken0 is busy: an interface of that name exists (type " + kind + ")\n"},
		{"no permission", []string{writeConfig(t, dir, "user.yaml", configFor("tovana3"))}, true, 1,
			"burrow: no permission to create tun device tovana3: run as root or with CAP_NET_ADMIN\n"},
	}
	for _, tc := range cases {
		t.Run(tc.name, func(t *testing.T) {
			ctx, cancel := context.WithTimeout(context.Background(), 30*time.Second)
			defer cancel()
			cmd := exec.CommandContext(ctx, bin, tc.args...)
			var stdout, stderr bytes.Buffer
			cmd.Stdout, cmd.Stderr = &stdout, &stderr
			if tc.nobody {
				cmd.SysProcAttr = &syscall.SysProcAttr{Credential: &syscall.Credential{Uid: 65534, Gid: 65534}}
			}
			cmd.Run()
			code := cmd.ProcessState.ExitCode()
			if code != tc.code || !strings.HasPrefix(stderr.String(), tc.stderr) || strings.Count(stderr.String(), "\n") > 1 {
				t.Errorf("exit %d, stderr %q; want %d, one line starting %q", code, stderr.String(), tc.code, tc.stderr)
			}
			if stdout.Len() != 0 {
				t.Errorf("stdout %q, want nothing", stdout.String())
			}
		})
	}
}
