# libFuzzer target for the log mask: no planted secret survives any line, and
# the masked line stays within a bound of its input.
#   logmask_fuzzer          the instrumented binary (bin/logmask_fuzzer)
#   ctest -R logmask_fuzz   replays the committed corpus once (no fuzzing)
#   scripts/fuzz-logmask    the long run
pkg_check_modules(_LOGMASK_FUZZ QUIET Qt6Core)
find_path(_LOGMASK_FUZZ_QCORO QCoroTask PATH_SUFFIXES qcoro6/QCoro)

if(_LOGMASK_FUZZ_FOUND AND _LOGMASK_FUZZ_QCORO)
  get_filename_component(_logmask_fuzz_qcoro_root "${_LOGMASK_FUZZ_QCORO}" DIRECTORY)
  tovana_clang_fuzzer(logmask_fuzzer
    MAIN "${CMAKE_CURRENT_SOURCE_DIR}/logmask/logmaskfuzzer.cpp"
    SOURCES "${PROJECT_SOURCE_DIR}/src/app/storage/logmask.cpp"
            "${CMAKE_CURRENT_SOURCE_DIR}/logmask/cacheutil_closed.cpp"
    FLAGS ${_LOGMASK_FUZZ_CFLAGS} "-I${_LOGMASK_FUZZ_QCORO}" "-I${_logmask_fuzz_qcoro_root}"
          "-I${_logmask_fuzz_qcoro_root}/qcoro"
    LIBS ${_LOGMASK_FUZZ_LDFLAGS})

  tovana_fuzz_replay(logmask_fuzz_corpus logmask_fuzzer "${CMAKE_CURRENT_SOURCE_DIR}/logmask/corpus" logs)
else()
  message(STATUS "Qt6Core or QCoro headers not found: logmask_fuzzer skipped")
endif()
