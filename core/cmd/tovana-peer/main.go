// tovana-peer runs an Xray server configuration on this machine, for tests
// and the demo. It also makes the keys and certificates such servers need.
//
//	tovana-peer CONFIG         run the configuration until SIGTERM, SIGINT or the parent's end
//	tovana-peer x25519         print a REALITY key pair: "private KEY" and "public KEY"
//	tovana-peer cert DIR NAME  write DIR/cert.pem and DIR/key.pem for NAME; print the certificate's SHA-256
package main

import (
	"crypto/ecdh"
	"crypto/ecdsa"
	"crypto/elliptic"
	"crypto/rand"
	"crypto/sha256"
	"crypto/x509"
	"crypto/x509/pkix"
	"encoding/base64"
	"encoding/hex"
	"encoding/pem"
	"fmt"
	"math/big"
	"net"
	"os"
	"os/signal"
	"path/filepath"
	"syscall"
	"time"

	"github.com/xtls/xray-core/core"
	"tovana.vn/core/internal/xcore"
)

func usage() {
	fmt.Fprintln(os.Stderr, "usage: tovana-peer CONFIG | x25519 | cert DIR NAME")
	os.Exit(2)
}

func main() {
	if len(os.Args) < 2 {
		usage()
	}
	switch os.Args[1] {
	case "x25519":
		x25519()
	case "cert":
		if len(os.Args) != 4 {
			usage()
		}
		if err := writeCert(os.Args[2], os.Args[3]); err != nil {
			fmt.Fprintln(os.Stderr, "tovana-peer:", err)
			os.Exit(1)
		}
	default:
		if len(os.Args) != 2 {
			usage()
		}
		os.Exit(serve(os.Args[1]))
	}
}

func x25519() {
	key, err := ecdh.X25519().GenerateKey(rand.Reader)
	if err != nil {
		fmt.Fprintln(os.Stderr, "tovana-peer:", err)
		os.Exit(1)
	}
	fmt.Println("private", base64.RawURLEncoding.EncodeToString(key.Bytes()))
	fmt.Println("public", base64.RawURLEncoding.EncodeToString(key.PublicKey().Bytes()))
}

func writeCert(dir, name string) error {
	key, err := ecdsa.GenerateKey(elliptic.P256(), rand.Reader)
	if err != nil {
		return err
	}
	template := &x509.Certificate{
		SerialNumber: big.NewInt(time.Now().UnixNano()),
		Subject:      pkix.Name{CommonName: name},
		NotBefore:    time.Now().Add(-time.Hour),
		NotAfter:     time.Now().Add(30 * 24 * time.Hour),
		KeyUsage:     x509.KeyUsageDigitalSignature,
		ExtKeyUsage:  []x509.ExtKeyUsage{x509.ExtKeyUsageServerAuth},
	}
	if ip := net.ParseIP(name); ip != nil {
		template.IPAddresses = []net.IP{ip}
	} else {
		template.DNSNames = []string{name}
	}
	der, err := x509.CreateCertificate(rand.Reader, template, template, &key.PublicKey, key)
	if err != nil {
		return err
	}
	keyDer, err := x509.MarshalPKCS8PrivateKey(key)
	if err != nil {
		return err
	}
	certPem := pem.EncodeToMemory(&pem.Block{Type: "CERTIFICATE", Bytes: der})
	keyPem := pem.EncodeToMemory(&pem.Block{Type: "PRIVATE KEY", Bytes: keyDer})
	if err := os.WriteFile(filepath.Join(dir, "cert.pem"), certPem, 0o644); err != nil {
		return err
	}
	if err := os.WriteFile(filepath.Join(dir, "key.pem"), keyPem, 0o600); err != nil {
		return err
	}
	sum := sha256.Sum256(der)
	fmt.Println(hex.EncodeToString(sum[:]))
	return nil
}

func serve(path string) int {
	// End with the parent: a test or demo that dies must not leave servers behind.
	parent := os.Getppid()
	_ = setParentDeathSignal()
	if os.Getppid() != parent {
		return 1
	}
	text, err := os.ReadFile(path)
	if err != nil {
		fmt.Fprintln(os.Stderr, "tovana-peer:", err)
		return 1
	}
	c, err := xcore.Decode(text)
	if err != nil {
		fmt.Fprintln(os.Stderr, "tovana-peer:", err)
		return 1
	}
	built, err := xcore.Build(c, true)
	if err != nil {
		fmt.Fprintln(os.Stderr, "tovana-peer:", err)
		return 1
	}
	instance, err := core.New(built)
	if err != nil {
		fmt.Fprintln(os.Stderr, "tovana-peer:", err)
		return 1
	}
	if err := instance.Start(); err != nil {
		fmt.Fprintln(os.Stderr, "tovana-peer:", err)
		return 1
	}
	stop := make(chan os.Signal, 1)
	signal.Notify(stop, syscall.SIGTERM, syscall.SIGINT, syscall.SIGHUP)
	<-stop
	instance.Close()
	return 0
}
