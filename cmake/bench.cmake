# Benchmarks: plain programs run by hand on a Release build; figures go to docs/performance.md.

add_executable(data_bench ${CMAKE_SOURCE_DIR}/bench/data_bench.cpp)
target_link_libraries(data_bench PRIVATE lrv_data)

add_executable(startup_bench ${CMAKE_SOURCE_DIR}/bench/startup_bench.cpp $<TARGET_OBJECTS:lrv_resources>)
target_link_libraries(startup_bench PRIVATE lrv_ui)
