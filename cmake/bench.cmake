# Benchmarks: plain programs on a Release build, run together by bench/run-all, which writes
# docs/performance.md. They never run in the test suite; only the report logic is tested.

add_executable(data_bench ${CMAKE_SOURCE_DIR}/bench/data_bench.cpp)
target_link_libraries(data_bench PRIVATE lrv_data)

add_executable(startup_bench ${CMAKE_SOURCE_DIR}/bench/startup_bench.cpp $<TARGET_OBJECTS:lrv_resources>)
target_link_libraries(startup_bench PRIVATE lrv_ui)

add_executable(platform_bench ${CMAKE_SOURCE_DIR}/bench/platform_bench.cpp
  ${CMAKE_SOURCE_DIR}/tests/platform/loopback_server.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/http_server.cpp $<TARGET_OBJECTS:lrv_resources>)
target_include_directories(platform_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/platform
  ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(platform_bench PRIVATE lrv_ui)

add_executable(catalogue_bench ${CMAKE_SOURCE_DIR}/bench/catalogue_bench.cpp $<TARGET_OBJECTS:lrv_resources>)
target_link_libraries(catalogue_bench PRIVATE lrv_ui lrv_content_builder)
target_include_directories(catalogue_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)

add_executable(phrases_bench ${CMAKE_SOURCE_DIR}/bench/phrases_bench.cpp $<TARGET_OBJECTS:lrv_resources>)
target_link_libraries(phrases_bench PRIVATE lrv_ui lrv_content_builder)
target_include_directories(phrases_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)

add_executable(tracking_bench ${CMAKE_SOURCE_DIR}/bench/tracking_bench.cpp $<TARGET_OBJECTS:lrv_resources>)
target_link_libraries(tracking_bench PRIVATE lrv_ui lrv_content_builder)

add_executable(update_bench ${CMAKE_SOURCE_DIR}/bench/update_bench.cpp
  ${CMAKE_SOURCE_DIR}/tests/support/http_server.cpp $<TARGET_OBJECTS:lrv_resources>)
target_include_directories(update_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(update_bench PRIVATE lrv_ui)

add_executable(scaling_bench ${CMAKE_SOURCE_DIR}/bench/scaling_bench.cpp $<TARGET_OBJECTS:lrv_resources>)
target_link_libraries(scaling_bench PRIVATE lrv_ui lrv_content_builder)
target_include_directories(scaling_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)

add_executable(mainwindow_bench ${CMAKE_SOURCE_DIR}/bench/mainwindow_bench.cpp $<TARGET_OBJECTS:lrv_resources>)
target_link_libraries(mainwindow_bench PRIVATE lrv_ui lrv_content_builder)

add_executable(editor_bench ${CMAKE_SOURCE_DIR}/bench/editor_bench.cpp $<TARGET_OBJECTS:lrv_resources>)
target_link_libraries(editor_bench PRIVATE lrv_ui lrv_content_builder)
target_include_directories(editor_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)

add_executable(legacy_bench ${CMAKE_SOURCE_DIR}/bench/legacy_bench.cpp)
target_link_libraries(legacy_bench PRIVATE lrv_legacy)
target_compile_definitions(legacy_bench PRIVATE
  LRV_LEGACY_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/legacy/data")

# The report logic of bench/run-all (goals, ratios, growth) on canned output; no timing.
find_program(LRV_PYTHON3 python3)
if(LRV_PYTHON3)
  add_test(NAME bench_report COMMAND ${LRV_PYTHON3} ${CMAKE_SOURCE_DIR}/bench/report_test.py)
endif()

# Classroom mode against a server of the benchmark's own; the client module is staged beside it.
add_executable(classroom_bench ${CMAKE_SOURCE_DIR}/bench/classroom_bench.cpp
  ${CMAKE_SOURCE_DIR}/tests/userdb/pg_server.cpp)
target_include_directories(classroom_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(classroom_bench PRIVATE lrv_ui lrv_content_builder PkgConfig::LIBPQ)
add_dependencies(classroom_bench lrv_classroom)
target_compile_definitions(classroom_bench PRIVATE LRV_BENCH_PROGRAM_DIR="${LORVANTA_PROGRAM_DIR}")
