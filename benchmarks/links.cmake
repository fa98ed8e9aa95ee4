# Share-link parsing speed: bin/links_bench --benchmark_repetitions=5
add_executable(links_bench "${CMAKE_CURRENT_SOURCE_DIR}/links/linkparsebench.cpp")
target_link_libraries(links_bench PRIVATE tovana_links benchmark::benchmark)
