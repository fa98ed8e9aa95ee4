# libFuzzer target for the panel's answers: error texts, sign-in, user info,
# subscription, subscription list and switch, update check, the stored
# subscription's derived values and the public-IP answer, read by the same
# functions the requests use, with the log mask and the log ring running.
#   panel_fuzzer            the instrumented binary (bin/panel_fuzzer)
#   ctest -R panel_fuzz     replays the committed corpus once (no fuzzing)
#   scripts/fuzz-panel      the long run
# The account sources are linked as they are. Functions of theirs the fuzzer
# does not reach (requests) are mostly dropped by the linker's section garbage
# collection; what they still refer to of the store and the device identity
# is panel/unreached.cpp, which aborts if it is ever called (apart from the
# store's "is it open?", which the log mask asks: never, here).
pkg_check_modules(_PANEL_FUZZ QUIET Qt6Core Qt6Network)
find_path(_PANEL_FUZZ_QCORO QCoroTask PATH_SUFFIXES qcoro6/QCoro)

if(_PANEL_FUZZ_FOUND AND _PANEL_FUZZ_QCORO)
  get_filename_component(_panel_fuzz_qcoro_root "${_PANEL_FUZZ_QCORO}" DIRECTORY)
  set(_app "${PROJECT_SOURCE_DIR}/src/app")
  tovana_clang_fuzzer(panel_fuzzer
    MAIN "${CMAKE_CURRENT_SOURCE_DIR}/panel/panelfuzzer.cpp"
    SOURCES ${_app}/account/accountlog.cpp ${_app}/account/httputils.cpp ${_app}/account/jsonmap.cpp
            ${_app}/account/panelanswers.cpp ${_app}/account/payloadtext.cpp ${_app}/account/subscriptioncard.cpp
            ${_app}/account/subscriptioninfo.cpp ${_app}/account/updatecheck.cpp
            ${_app}/account/updatedialogmodel.cpp ${_app}/account/webmodel.cpp
            ${_app}/engine/publicipanswer.cpp ${_app}/frame/logring.cpp ${_app}/frame/screenpresence.cpp
            ${_app}/links/textcodec.cpp ${_app}/storage/appconfig.cpp ${_app}/storage/logmask.cpp ${_app}/storage/storagelog.cpp
            "${CMAKE_CURRENT_SOURCE_DIR}/panel/unreached.cpp"
    MOC ${_app}/frame/logring.h ${_app}/account/subscriptioninfo.h ${_app}/account/updatecheck.h ${_app}/account/updatedialogmodel.h
    FLAGS ${_PANEL_FUZZ_CFLAGS} "-I${_PANEL_FUZZ_QCORO}" "-I${_panel_fuzz_qcoro_root}"
          "-I${_panel_fuzz_qcoro_root}/qcoro"
          -ffunction-sections -fdata-sections
          # clang 14 cannot emit UBSan's function-type prologue for coroutine
          # parts placed in sections of their own; that one check stays off here.
          -fno-sanitize=function
    LIBS -Wl,--gc-sections ${_PANEL_FUZZ_LDFLAGS} -lQCoro6Network -lQCoro6Core)

  tovana_fuzz_replay(panel_fuzz_corpus panel_fuzzer "${CMAKE_CURRENT_SOURCE_DIR}/panel/corpus" account)
else()
  message(STATUS "Qt6Core, Qt6Network or QCoro headers not found: panel_fuzzer skipped")
endif()
