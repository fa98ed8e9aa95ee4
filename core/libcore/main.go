// The core library: the C interface of src/corebridge/libcore.h over Xray
// instances that run in this process. Built with -buildmode=c-shared.
package main

/*
#include <stdint.h>
#include <stdlib.h>
*/
import "C"

import (
	"fmt"
	"strings"

	"tovana.vn/core/internal/xcore"
)

var connection xcore.Runtime

func text(s *C.char) string {
	if s == nil {
		return ""
	}
	return C.GoString(s)
}

// owned copies s into a malloc'd buffer the caller releases with free.
func owned(s string) *C.char {
	return C.CString(strings.ToValidUTF8(strings.ReplaceAll(s, "\x00", ""), "\uFFFD"))
}

// guard turns a panic into text, so that no export takes the host down.
func guard(what string, result *string) {
	if r := recover(); r != nil {
		*result = fmt.Sprintf("%s: core panic: %v", what, r)
	}
}

//export StartCore
func StartCore(configJSON *C.char) *C.char {
	var result string
	func() {
		defer guard("core start failed", &result)
		result = connection.Start([]byte(text(configJSON)))
	}()
	return owned(result)
}

//export StopCore
func StopCore() *C.char {
	var ignored string
	func() {
		defer guard("core stop", &ignored)
		connection.Stop()
	}()
	return owned("")
}

//export GetTraffic
func GetTraffic() *C.char {
	result := "0,0"
	func() {
		var failed string
		defer func() {
			guard("traffic", &failed)
			if failed != "" {
				result = "0,0"
			}
		}()
		result = connection.Traffic()
	}()
	return owned(result)
}

func probe(run func() int64) (ms int64) {
	ms = -1
	defer func() {
		if recover() != nil {
			ms = -1
		}
	}()
	return run()
}

//export MeasureOutboundDelay
func MeasureOutboundDelay(configJSON *C.char, probeURL *C.char) C.int64_t {
	config, url := []byte(text(configJSON)), text(probeURL)
	return C.int64_t(probe(func() int64 { return xcore.MeasureOutboundDelay(config, url) }))
}

//export MeasureDelay
func MeasureDelay(probeURL *C.char) C.int64_t {
	url := text(probeURL)
	return C.int64_t(probe(func() int64 { return connection.MeasureDelay(url) }))
}

//export SetMemoryLimit
func SetMemoryLimit() {
	defer func() { _ = recover() }()
	xcore.ApplyMemoryLimit()
}

//export InitEnv
func InitEnv(resourcesPath *C.char, unused *C.char) {
	defer func() { _ = recover() }()
	_ = xcore.SetAssetLocation(text(resourcesPath))
}

//export LibVersion
func LibVersion() *C.char {
	result := "unavailable"
	func() {
		var failed string
		defer guard("version", &failed)
		result = xcore.Version()
	}()
	return owned(result)
}

//export CheckConfig
func CheckConfig(configJSON *C.char) *C.char {
	var result string
	func() {
		defer guard("core check failed", &result)
		result = xcore.Check([]byte(text(configJSON)))
	}()
	return owned(result)
}

func main() {}
