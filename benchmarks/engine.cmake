# VPN service: startVPN until CONNECTED in proxy mode, against the core's own
# start-to-listen time and the bridge's StartCore. Goal: the service adds at
# most 100 ms to the core's own time. Run: bin/engine_benchmarks
add_executable(engine_benchmarks ${CMAKE_CURRENT_LIST_DIR}/engine/startvpn_bench.cpp)
target_link_libraries(engine_benchmarks PRIVATE tovana_engine benchmark::benchmark Qt6::Core Qt6::Network QCoro6::Core)
target_compile_definitions(engine_benchmarks PRIVATE TOVANA_BINARY_DIR_DEFAULT="${PROJECT_BINARY_DIR}")
if(TARGET core)
  add_dependencies(engine_benchmarks core tovana-peer)
endif()
