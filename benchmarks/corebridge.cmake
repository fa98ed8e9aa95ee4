# The core library's C interface on both implementations in one run, each
# loaded by path: lib/libcore.so (Xray in this process) and lib/libv2raybridge.so
# (the former bridge, a v2ray child process; skipped without /usr/bin/v2ray).
# Start to first byte, start/stop, GetTraffic, 100 outbound probes 8 at once
# (against the shadowsocks inbounds of one tovana-peer) and idle resident memory.
#   build/bin/corebridge_benchmark [--benchmark_filter=libcore.so/...]
find_package(Threads REQUIRED)
add_executable(corebridge_benchmark ${CMAKE_CURRENT_LIST_DIR}/corebridge/startcore_benchmark.cpp)
set_target_properties(corebridge_benchmark PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
# Only the header: the libraries are opened with dlopen, never linked.
target_include_directories(corebridge_benchmark PRIVATE "${PROJECT_SOURCE_DIR}/src/corebridge")
target_link_libraries(corebridge_benchmark PRIVATE benchmark::benchmark Threads::Threads ${CMAKE_DL_LIBS})
target_compile_definitions(corebridge_benchmark PRIVATE
  TOVANA_BENCH_LIBCORE="${TOVANA_LIBCORE_FILE}"
  TOVANA_BENCH_PEER="${TOVANA_PEER_PROGRAM}")
add_dependencies(corebridge_benchmark core tovana-peer)
if(TARGET v2raybridge)
  add_dependencies(corebridge_benchmark v2raybridge)
  target_compile_definitions(corebridge_benchmark PRIVATE TOVANA_BENCH_V2RAYBRIDGE="$<TARGET_FILE:v2raybridge>")
endif()
