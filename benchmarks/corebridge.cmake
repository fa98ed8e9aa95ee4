# Core bridge: StartCore until every inbound listens, against the bare core doing the same.
add_executable(corebridge_benchmark ${CMAKE_CURRENT_LIST_DIR}/corebridge/startcore_benchmark.cpp)
target_link_libraries(corebridge_benchmark PRIVATE core benchmark::benchmark)
