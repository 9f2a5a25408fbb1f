# Benchmarks: plain programs run by hand on a Release build; figures go to docs/performance.md.

add_executable(data_bench ${CMAKE_SOURCE_DIR}/bench/data_bench.cpp)
target_link_libraries(data_bench PRIVATE lrv_data)
