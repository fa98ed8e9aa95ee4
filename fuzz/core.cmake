# libFuzzer host for the core library: each input is a configuration for
# StartCore (then StopCore), in lib/libcore.so loaded with dlopen. The host is
# clang, libFuzzer, AddressSanitizer and UBSan; the library is the build's own
# Go library, not instrumented (see fuzz/core/startcorefuzzer.cpp).
#   core_fuzzer            the instrumented host (bin/core_fuzzer)
#   ctest -R core_fuzz     replays the committed corpus once (no fuzzing)
#   scripts/fuzz-core      the long run
#   core_cov_fuzzer        the host with the core's Go code instrumented too (below)
if(NOT TARGET core OR NOT TOVANA_LIBCORE_FILE)
  message(STATUS "The core library is not part of this build: core_fuzzer skipped")
  return()
endif()

tovana_clang_fuzzer(core_fuzzer
  MAIN "${CMAKE_CURRENT_SOURCE_DIR}/core/startcorefuzzer.cpp"
  FLAGS "-I${PROJECT_SOURCE_DIR}/src/corebridge" "-DTOVANA_FUZZ_LIBCORE_DEFAULT=\"${TOVANA_LIBCORE_FILE}\""
  LIBS -ldl -lpthread)
add_dependencies(core_fuzzer core)

tovana_fuzz_replay(core_fuzz_corpus core_fuzzer "${CMAKE_CURRENT_SOURCE_DIR}/core/corpus" core)

# core_cov_fuzzer: the same host with the core linked in as an archive whose Go
# code is instrumented for libFuzzer, so that what the core's own code does
# guides the mutations (core_fuzzer sees only its own code). Go's
# instrumentation refers to libFuzzer's hooks PC-relative, which a shared
# library cannot hold: hence an archive, built from the same sources. Not part
# of `all`: the instrumented Go build takes minutes the first time.
#   TOVANA_FUZZ_GO_COVERAGE=1 scripts/fuzz-core     the long run with it
file(GLOB_RECURSE _core_fuzz_go_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/core/*.go")
set(_cov_dir "${CMAKE_BINARY_DIR}/fuzz-obj/core_cov_fuzzer")
set(_cov_archive "${_cov_dir}/libcore-cov.a")
set(_cov_object "${_cov_dir}/startcorefuzzer.o")
set(_cov_binary "${CMAKE_BINARY_DIR}/bin/core_cov_fuzzer")
add_custom_command(
  OUTPUT "${_cov_archive}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${_cov_dir}"
  COMMAND ${CMAKE_COMMAND} -E env CGO_ENABLED=1 GOFLAGS=-mod=readonly GOTOOLCHAIN=local
          "${TOVANA_GO}" build -trimpath -buildmode=c-archive -tags=libfuzzer "-gcflags=all=-d=libfuzzer"
          -o "${_cov_archive}" ./libcore
  WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}/core"
  DEPENDS ${_core_fuzz_go_sources} "${PROJECT_SOURCE_DIR}/core/go.mod" "${PROJECT_SOURCE_DIR}/core/go.sum"
  COMMENT "Building the core as an archive with libFuzzer instrumentation (Go)"
  VERBATIM)
add_custom_command(
  OUTPUT "${_cov_object}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${_cov_dir}"
  COMMAND ${CMAKE_CXX_COMPILER_LAUNCHER} "${TOVANA_FUZZ_CXX}" -std=c++20 -g -O1 -fno-omit-frame-pointer -fPIC
          -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
          "-I${PROJECT_SOURCE_DIR}/src/corebridge" -DTOVANA_FUZZ_CORE_LINKED
          -MD -MF "${_cov_object}.d" -c "${CMAKE_CURRENT_SOURCE_DIR}/core/startcorefuzzer.cpp" -o "${_cov_object}"
  DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/core/startcorefuzzer.cpp"
  DEPFILE "${_cov_object}.d"
  COMMENT "Fuzzer core_cov_fuzzer: fuzz/core/startcorefuzzer.cpp"
  VERBATIM)
add_custom_command(
  OUTPUT "${_cov_binary}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/bin"
  COMMAND "${TOVANA_FUZZ_CXX}" -fsanitize=fuzzer,address,undefined "${_cov_object}"
          -Wl,--whole-archive "${_cov_archive}" -Wl,--no-whole-archive -lpthread -ldl -lresolv -o "${_cov_binary}"
  DEPENDS "${_cov_object}" "${_cov_archive}"
  COMMENT "Linking the core_cov_fuzzer fuzzer with ${TOVANA_FUZZ_CXX}"
  VERBATIM)
add_custom_target(core_cov_fuzzer DEPENDS "${_cov_binary}")
