# Configuration builder: a balanced group of 1,000 servers against the time
# the core needs to load what it produced (tovana-cli check).
add_executable(config_benchmarks ${CMAKE_CURRENT_LIST_DIR}/config/balancedbuild_bench.cpp)
target_link_libraries(config_benchmarks PRIVATE tovana_config benchmark::benchmark Qt6::Core QCoro6::Core)
target_compile_definitions(config_benchmarks PRIVATE TOVANA_BINARY_DIR_DEFAULT="${PROJECT_BINARY_DIR}")
add_dependencies(config_benchmarks tovana-cli core)
