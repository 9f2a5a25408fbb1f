# One test program per folder of tests/, linking the layer it tests.
# Window tests run on the offscreen platform with the dummy sound driver.

file(GLOB LRV_TEST_SUPPORT CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
add_library(lrv_test_support STATIC ${LRV_TEST_SUPPORT})
target_include_directories(lrv_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(lrv_test_support PUBLIC lrv_ui Qt6::Test GTest::gtest GTest::gmock)
target_compile_definitions(lrv_test_support PUBLIC
  LRV_TEST_PROGRAM_DIR="${LORVANTA_PROGRAM_DIR}")
# Fixture builders for small databases of every kind.
if(TARGET lrv_content_builder)
  target_link_libraries(lrv_test_support PUBLIC lrv_content_builder)
endif()

set(LRV_TEST_ENV
  QT_QPA_PLATFORM=offscreen
  SDL_AUDIODRIVER=dummy
  ASAN_OPTIONS=detect_leaks=0)

function(lrv_add_test_folder folder)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" name "tests_${folder}")
  if(folder STREQUAL "data")
    add_executable(${name} ${sources})
    # The data layer is tested without any window code.
    target_link_libraries(${name} PRIVATE lrv_data GTest::gtest_main)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  elseif(folder STREQUAL "content")
    # The content tool and its builders have no window code either.
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE lrv_content_builder GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE LRV_TEST_PROGRAM_DIR="${LORVANTA_PROGRAM_DIR}"
      LRV_TEST_PROGRAM_CODE="${LORVANTA_PROGRAM_CODE}"
      LRV_SOURCE_CONTENT_DIR="${CMAKE_SOURCE_DIR}/content")
  else()
    add_executable(${name} ${sources} $<TARGET_OBJECTS:lrv_resources>)
    target_link_libraries(${name} PRIVATE lrv_test_support)
  endif()
  if(folder STREQUAL "userdb")
    # One PostgreSQL server for the whole program: run as one test, not one process per case.
    add_test(NAME userdb.classroom COMMAND ${name})
    set_tests_properties(userdb.classroom PROPERTIES ENVIRONMENT "${LRV_TEST_ENV}" TIMEOUT 900)
    return()
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${LRV_TEST_ENV}" TIMEOUT 120)
endfunction()

foreach(folder data platform app catalogue activities profiles editor tracking mainwindow phrases update content
    legacy userdb)
  lrv_add_test_folder(${folder})
endforeach()

# The content tests read the built program folder.
if(TARGET tests_content AND TARGET lrv_content)
  add_dependencies(tests_content lrv_content)
endif()

# The classroom tests load the module from the program folder and use the login fixture.
if(TARGET tests_userdb)
  add_dependencies(tests_userdb lrv_classroom)
  # The tests look into the server as its superuser.
  target_link_libraries(tests_userdb PRIVATE PkgConfig::LIBPQ)
  target_compile_definitions(tests_userdb PRIVATE
    LRV_CAPTIONS_TSV="${CMAKE_SOURCE_DIR}/content/captions.tsv")
  # The upgrade test builds a server of the first schema version.
  target_sources(tests_userdb PRIVATE ${CMAKE_SOURCE_DIR}/tests/profiles/profiles_fixture.cpp
    ${CMAKE_SOURCE_DIR}/src/userdb/server/classroom_schema.cpp
    ${CMAKE_SOURCE_DIR}/src/userdb/server/classroom_schema_3.cpp)
endif()

# The public earlier-format test files.
if(TARGET tests_legacy)
  target_compile_definitions(tests_legacy PRIVATE
    LRV_LEGACY_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/legacy/data")
  # The start-up and login tests use the main-window and login fixtures.
  target_sources(tests_legacy PRIVATE ${CMAKE_SOURCE_DIR}/tests/catalogue/catalogue_fixture.cpp
    ${CMAKE_SOURCE_DIR}/tests/profiles/profiles_fixture.cpp)
endif()

# The real program's command line, without a display: mistakes refused, help and version.
add_test(NAME app.command_line
         COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:lorvanta>
                 -P ${CMAKE_SOURCE_DIR}/tests/app/command_line_run.cmake)
set_tests_properties(app.command_line PROPERTIES TIMEOUT 120
                     ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
