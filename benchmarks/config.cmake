# Configuration builder: a balanced group of 1,000 servers against the time
# v2ray needs to load what it produced.
add_executable(config_benchmarks ${CMAKE_CURRENT_LIST_DIR}/config/balancedbuild_bench.cpp)
target_link_libraries(config_benchmarks PRIVATE tovana_config benchmark::benchmark Qt6::Core QCoro6::Core)
