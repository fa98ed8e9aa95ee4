# Node-list import: 10,000 nodes in all three payload layers, storage included
# (in-memory store). Goal: at most 150 ms of CPU time and 30 MB of extra peak memory.
if(TARGET panelsim_layers)
  add_executable(account_benchmarks ${CMAKE_CURRENT_LIST_DIR}/account/import_bench.cpp)
  target_link_libraries(account_benchmarks PRIVATE tovana_account panelsim_layers benchmark::benchmark
                        Qt6::Core QCoro6::Core)
endif()
