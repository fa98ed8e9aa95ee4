# libFuzzer target for the share-link parser, compiled with clang++ directly
# from the links sources (the main build may use another compiler).
#   links_fuzzer            the instrumented binary (bin/links_fuzzer)
#   ctest -R links_fuzz     runs the seed corpus plus a short bounded fuzz
#   scripts/fuzz-links      the long run
file(GLOB _links_fuzz_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/app/links/*.cpp")
file(GLOB _links_fuzz_headers CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/app/links/*.h")
set(_links_fuzzer "${CMAKE_BINARY_DIR}/bin/links_fuzzer")
set(_links_fuzz_main "${CMAKE_CURRENT_SOURCE_DIR}/links/parsefromurlfuzzer.cpp")

find_package(PkgConfig QUIET)
pkg_check_modules(_LINKS_FUZZ_URI QUIET liburiparser)

add_custom_command(
  OUTPUT "${_links_fuzzer}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/bin"
  COMMAND "${TOVANA_FUZZ_CXX}" -std=c++20 -g -O1 -fno-omit-frame-pointer
          -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
          "-I${PROJECT_SOURCE_DIR}/src/app" ${_LINKS_FUZZ_URI_CFLAGS}
          ${_links_fuzz_main} ${_links_fuzz_sources}
          ${_LINKS_FUZZ_URI_LDFLAGS} -o "${_links_fuzzer}"
  DEPENDS ${_links_fuzz_main} ${_links_fuzz_sources} ${_links_fuzz_headers}
  COMMENT "Building the share-link fuzzer with ${TOVANA_FUZZ_CXX}"
  VERBATIM)
add_custom_target(links_fuzzer ALL DEPENDS "${_links_fuzzer}")

# The seed corpus must run clean; new inputs go to a scratch folder in the
# build tree, never into the source tree.
add_test(NAME links_fuzz_corpus
  COMMAND sh -c "mkdir -p \"$1\" && exec \"$0\" -dict=\"$2\" -runs=20000 -max_total_time=60 -timeout=10 -rss_limit_mb=2048 \"$1\" \"$3\""
          "${_links_fuzzer}" "${CMAKE_BINARY_DIR}/fuzz-links-scratch"
          "${CMAKE_CURRENT_SOURCE_DIR}/links/links.dict" "${CMAKE_CURRENT_SOURCE_DIR}/links/corpus")
set_tests_properties(links_fuzz_corpus PROPERTIES TIMEOUT 180 LABELS "fuzz;links"
  ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
