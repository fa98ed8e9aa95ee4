# libFuzzer target for the node-list import: hidden text, AES-256-CBC, Base64,
# line split, share links, flags, and the stored list's JSON form.
#   import_fuzzer           the instrumented binary (bin/import_fuzzer)
#   ctest -R import_fuzz    replays the committed corpus once (no fuzzing)
#   scripts/fuzz-import     the long run
pkg_check_modules(_IMPORT_FUZZ QUIET liburiparser Qt6Core libcrypto)

if(_IMPORT_FUZZ_FOUND)
  file(GLOB _import_fuzz_links CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/app/links/*.cpp")
  set(_app "${PROJECT_SOURCE_DIR}/src/app")
  tovana_clang_fuzzer(import_fuzzer
    MAIN "${CMAKE_CURRENT_SOURCE_DIR}/import/importfuzzer.cpp"
    SOURCES ${_import_fuzz_links}
            ${_app}/account/accountlog.cpp ${_app}/account/countryflag.cpp ${_app}/account/encodeutil.cpp
            ${_app}/account/hiddentext.cpp ${_app}/account/nodelistdecoder.cpp ${_app}/account/payloadtext.cpp
            ${_app}/storage/appconfig.cpp ${_app}/storage/server.cpp ${_app}/storage/storagelog.cpp
    FLAGS ${_IMPORT_FUZZ_CFLAGS}
    LIBS ${_IMPORT_FUZZ_LDFLAGS})

  tovana_fuzz_replay(import_fuzz_corpus import_fuzzer "${CMAKE_CURRENT_SOURCE_DIR}/import/corpus" account)
else()
  message(STATUS "Qt6Core, libcrypto or liburiparser not found through pkg-config: import_fuzzer skipped")
endif()
