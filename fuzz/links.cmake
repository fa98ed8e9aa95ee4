# libFuzzer target for the share-link parser, compiled with clang++ from the
# links sources (the main build may use another compiler).
#   links_fuzzer            the instrumented binary (bin/links_fuzzer)
#   ctest -R links_fuzz     replays the committed corpus once (no fuzzing)
#   scripts/fuzz-links      the long run
pkg_check_modules(_LINKS_FUZZ_URI QUIET liburiparser)

file(GLOB _links_fuzz_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/app/links/*.cpp")
tovana_clang_fuzzer(links_fuzzer
  MAIN "${CMAKE_CURRENT_SOURCE_DIR}/links/parsefromurlfuzzer.cpp"
  SOURCES ${_links_fuzz_sources}
  FLAGS ${_LINKS_FUZZ_URI_CFLAGS}
  LIBS ${_LINKS_FUZZ_URI_LDFLAGS})

tovana_fuzz_replay(links_fuzz_corpus links_fuzzer "${CMAKE_CURRENT_SOURCE_DIR}/links/corpus" links)
