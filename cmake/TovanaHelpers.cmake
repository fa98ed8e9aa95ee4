# Shared helpers for the subsystem libraries, tests and benchmarks.

# tovana_subsystem(NAME [DEPS ...])
# Builds every .cpp/.h in the calling folder into the static library tovana_<NAME>.
# Sources include each other as "<subsystem>/<file>.h" from src/app.
function(tovana_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  list(FILTER _sources INCLUDE REGEX "\\.cpp$")
  if(NOT _sources)
    # Nothing written yet: an interface library keeps the dependency graph whole.
    add_library(tovana_${name} INTERFACE)
    target_include_directories(tovana_${name} INTERFACE "${PROJECT_SOURCE_DIR}/src/app")
    target_link_libraries(tovana_${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  file(GLOB _headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  add_library(tovana_${name} STATIC ${_sources} ${_headers})
  target_include_directories(tovana_${name} PUBLIC "${PROJECT_SOURCE_DIR}/src/app")
  target_link_libraries(tovana_${name} PUBLIC ${ARG_DEPS})
  target_compile_options(tovana_${name} PRIVATE -Wall -Wextra)
endfunction()

# tovana_test_target(LABEL TARGET)
# Records that the tests labelled LABEL run TARGET: tests/CMakeLists.txt writes
# the list to <build>/test-targets.txt ("label target" per line), so that a
# script can build only the tests of some areas (scripts/test-asan --ci).
function(tovana_test_target label target)
  set_property(GLOBAL APPEND PROPERTY TOVANA_TEST_TARGETS "${label} ${target}")
endfunction()

# tovana_test_timeout(OUT seconds): a test's time limit in this build, the
# seconds multiplied by TOVANA_TEST_TIMEOUT_FACTOR (the sanitizers run every
# test a few times slower). For tests registered without tovana_gtest().
function(tovana_test_timeout out seconds)
  set(_factor 1)
  if(TOVANA_TEST_TIMEOUT_FACTOR GREATER 1)
    set(_factor ${TOVANA_TEST_TIMEOUT_FACTOR})
  endif()
  math(EXPR _seconds "${seconds} * ${_factor}")
  set(${out} ${_seconds} PARENT_SCOPE)
endfunction()

# tovana_gtest(NAME SOURCES ... LIBS ... [LABELS ...] [TIMEOUT s] [LOCAL_PROXY_PORTS])
# One GoogleTest executable; its cases are discovered when ctest runs.
# LOCAL_PROXY_PORTS: the cases start connections that prefer the fixed local
# ports (10809, 10810) and check them afterwards, so they never run alongside
# another such case under ctest -j.
function(tovana_gtest name)
  cmake_parse_arguments(ARG "LOCAL_PROXY_PORTS" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  # The sanitizer build runs every case a few times slower.
  if(TOVANA_TEST_TIMEOUT_FACTOR GREATER 1)
    math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * ${TOVANA_TEST_TIMEOUT_FACTOR}")
  endif()
  # Discovered tests take one label (list-valued properties do not survive
  # discovery): the area, i.e. the first one given that is not "unit" or
  # "integration" (the first one when all are).
  set(_label "")
  if(ARG_LABELS)
    list(GET ARG_LABELS 0 _label)
    set(_areas ${ARG_LABELS})
    list(REMOVE_ITEM _areas unit integration)
    if(_areas)
      list(GET _areas 0 _label)
    endif()
  endif()
  tovana_test_target("${_label}" ${name})
  set(_lock "")
  if(ARG_LOCAL_PROXY_PORTS)
    set(_lock RESOURCE_LOCK local_proxy_ports)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} tovana_testsupport GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS "${_label}" ${_lock})
  # The shared test main sets QT_QPA_PLATFORM, TOVANA_SOURCE_DIR and
  # TOVANA_BINARY_DIR when they are not set already.
endfunction()
