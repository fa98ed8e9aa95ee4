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
	"reflect"
	"strings"
	"sync"

	"tovana.vn/core/internal/loadpages"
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

// answer hands f's text to the caller; a panic in f becomes onPanic's text,
// so that no export takes the host down.
func answer(f func() string, onPanic func(r any) string) (out *C.char) {
	defer func() {
		if r := recover(); r != nil {
			out = owned(onPanic(r))
		}
	}()
	return owned(f())
}

// reason names a panic as the reason an operation failed.
func reason(what string) func(any) string {
	return func(r any) string { return fmt.Sprintf("%s: core panic: %v", what, r) }
}

// fixed answers the same text whatever the panic.
func fixed(text string) func(any) string {
	return func(any) string { return text }
}

// loaded hands back, once the first instance runs, the pages that loading
// this library touched and nothing uses again.
var loaded sync.Once

//export StartCore
func StartCore(configJSON *C.char) *C.char {
	config := []byte(text(configJSON))
	return answer(func() string {
		failure := connection.Start(config)
		if failure == "" {
			loaded.Do(func() { loadpages.Release(reflect.ValueOf(StartCore).Pointer()) })
		}
		return failure
	}, reason("core start failed"))
}

//export StopCore
func StopCore() *C.char {
	return answer(func() string { connection.Stop(); return "" }, fixed(""))
}

//export CoreRunning
func CoreRunning() C.int {
	defer func() { _ = recover() }()
	if connection.Running() {
		return 1
	}
	return 0
}

//export GetTraffic
func GetTraffic() *C.char {
	return answer(connection.Traffic, fixed("0,0"))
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
	return answer(xcore.Version, fixed("unavailable"))
}

//export CheckConfig
func CheckConfig(configJSON *C.char) *C.char {
	config := []byte(text(configJSON))
	return answer(func() string { return xcore.Check(config) }, reason("core check failed"))
}

func main() {}
