# The course content: a small builder library (also used by test fixtures), the content
# tool, and the step that builds the databases, subjects and pages into the program folder.

file(GLOB LRV_CONTENT_BUILDER_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/tools/lrv-content/*.cpp)
list(REMOVE_ITEM LRV_CONTENT_BUILDER_SOURCES ${CMAKE_SOURCE_DIR}/tools/lrv-content/main.cpp)
add_library(lrv_content_builder STATIC ${LRV_CONTENT_BUILDER_SOURCES})
target_include_directories(lrv_content_builder PUBLIC ${CMAKE_SOURCE_DIR}/tools)
target_link_libraries(lrv_content_builder PUBLIC lrv_data)

add_executable(lrv-content ${CMAKE_SOURCE_DIR}/tools/lrv-content/main.cpp)
target_link_libraries(lrv-content PRIVATE lrv_content_builder)
# Plain C++ on the data layer: no Qt code generators.
set_target_properties(lrv_content_builder lrv-content PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)

# The tool speaks every phrase; say so at configure time rather than halfway through a build.
find_program(LRV_ESPEAK_NG espeak-ng)
if(NOT LRV_ESPEAK_NG)
  message(WARNING "espeak-ng was not found: the course content cannot be built. "
                  "Install it with scripts/install-deps.")
  set(LRV_ESPEAK_NG espeak-ng)
endif()

set(LRV_CONTENT_DIR ${CMAKE_SOURCE_DIR}/content)
file(GLOB_RECURSE LRV_CONTENT_SOURCES CONFIGURE_DEPENDS
  ${LRV_CONTENT_DIR}/*.tsv ${LRV_CONTENT_DIR}/*.txt ${LRV_CONTENT_DIR}/*.htm)
# Builds one edition's content into a program folder whenever a source or the tool changes.
function(lrv_add_content_step code dir target)
  set(stamp ${CMAKE_BINARY_DIR}/content-${code}.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    # Leak checking is off here as in the tests: it cannot run everywhere the build runs.
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:lrv-content> ${code} ${LRV_CONTENT_DIR} ${dir} --speech ${LRV_ESPEAK_NG}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS lrv-content ${LRV_CONTENT_SOURCES}
    COMMENT "Building the course content (${code}) into ${dir}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${stamp})
endfunction()

lrv_add_content_step(${LORVANTA_PROGRAM_CODE} ${LORVANTA_PROGRAM_DIR} lrv_content)
