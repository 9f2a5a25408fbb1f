# Static libraries, one per layer; every source file of a folder belongs to its layer.

# Data layer: SQLite and the standard library only.
file(GLOB LRV_DATA_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/data/*.cpp)
add_library(lrv_data STATIC ${LRV_DATA_SOURCES})
target_include_directories(lrv_data PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(lrv_data PUBLIC SQLite::SQLite3)

# Loading a shared library when a rare path first needs it (no Qt, so every layer may use it).
add_library(lrv_dynlib STATIC ${CMAKE_SOURCE_DIR}/src/platform/dynamic_library.cpp)
target_include_directories(lrv_dynlib PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(lrv_dynlib PUBLIC ${CMAKE_DL_LIBS})

# Reading files of the earlier (Jet 4.0) format. libmdb and GLib live in a module of their own
# in the program folder's lib/, loaded when such a file is met, so that no start resolves them.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBMDB REQUIRED IMPORTED_TARGET libmdb)
set(LRV_MDB_SHARED_SOURCES
  ${CMAKE_SOURCE_DIR}/src/legacy/jet_signature.cpp
  ${CMAKE_SOURCE_DIR}/src/legacy/jet_stream.cpp
  ${CMAKE_SOURCE_DIR}/src/legacy/jet_table.cpp)
add_library(lrv_mdb_module MODULE ${CMAKE_SOURCE_DIR}/src/legacy/mdb_module/mdb_module.cpp
  ${LRV_MDB_SHARED_SOURCES})
target_include_directories(lrv_mdb_module PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(lrv_mdb_module PRIVATE PkgConfig::LIBMDB)
set_target_properties(lrv_mdb_module PROPERTIES PREFIX "" OUTPUT_NAME lorvanta-jet-reader
  LIBRARY_OUTPUT_DIRECTORY ${LORVANTA_PROGRAM_DIR}/lib)
file(GLOB LRV_LEGACY_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/legacy/*.cpp)
add_library(lrv_legacy STATIC ${LRV_LEGACY_SOURCES})
target_link_libraries(lrv_legacy PUBLIC lrv_data PRIVATE lrv_dynlib)
# Programs run from the build tree (tests, tools) find the module where the build puts it.
target_compile_definitions(lrv_legacy PRIVATE
  LRV_MDB_MODULE_BUILT="$<TARGET_FILE:lrv_mdb_module>")
add_dependencies(lrv_legacy lrv_mdb_module)

# Pictures, icons and the click sound, compiled in. An object library, so that the linker
# cannot drop the resources as it would from a static library.
set(CMAKE_AUTORCC ON)
add_library(lrv_resources OBJECT ${CMAKE_SOURCE_DIR}/resources/resources.qrc)
target_link_libraries(lrv_resources PUBLIC Qt6::Core)

# Pictures that every start shows, drawn from their SVG at build time at the size the program
# draws them at (twice the size of their place, for high-density screens), under ":/drawn/".
add_executable(lrv-pictures ${CMAKE_SOURCE_DIR}/tools/lrv-pictures/main.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/toolkit/drawn_picture.cpp)
target_include_directories(lrv-pictures PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(lrv-pictures PRIVATE Qt6::Gui Qt6::Svg)
set_target_properties(lrv-pictures PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
set(LRV_DRAWN_DIR ${CMAKE_BINARY_DIR}/drawn)
set(LRV_DRAWN_FILES)
# lrv_draw_pictures(<width> <height> <folder> <name>...): resources/<folder>/<name>.svg into
# :/drawn/<folder>/<name>.argb.
function(lrv_draw_pictures width height folder)
  set(arguments)
  set(svgs)
  set(drawn)
  foreach(name ${ARGN})
    set(svg ${CMAKE_SOURCE_DIR}/resources/${folder}/${name}.svg)
    set(out ${LRV_DRAWN_DIR}/${folder}/${name}.argb)
    list(APPEND arguments ${svg} ${out})
    list(APPEND svgs ${svg})
    list(APPEND drawn ${out})
  endforeach()
  add_custom_command(
    OUTPUT ${drawn}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LRV_DRAWN_DIR}/${folder}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:lrv-pictures> ${width} ${height} ${arguments}
    DEPENDS lrv-pictures ${svgs}
    COMMENT "Drawing the pictures of resources/${folder}"
    VERBATIM)
  set(LRV_DRAWN_FILES ${LRV_DRAWN_FILES} ${drawn} PARENT_SCOPE)
endfunction()
lrv_draw_pictures(500 160 logos 1 2 3 4 5 6 7 8)
lrv_draw_pictures(64 64 pictures tile)
# Kept as they are, so that reading one is a copy of the program's own bytes.
qt_add_resources(lrv_resources drawn_pictures PREFIX /drawn BASE ${LRV_DRAWN_DIR}
  FILES ${LRV_DRAWN_FILES} OPTIONS --no-compress)

# Shared state and edition table (Qt Core only).
set(CMAKE_AUTOMOC ON)
add_library(lrv_state STATIC
  ${CMAKE_SOURCE_DIR}/src/app/shared_state.cpp
  ${CMAKE_SOURCE_DIR}/src/app/edition.cpp)
target_include_directories(lrv_state PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
target_link_libraries(lrv_state PUBLIC Qt6::Core)
configure_file(${CMAKE_SOURCE_DIR}/src/app/build_info.h.in ${CMAKE_BINARY_DIR}/generated/app/build_info.h @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/src/app/configured_edition.h.in
  ${CMAKE_BINARY_DIR}/generated/app/configured_edition.h @ONLY)

# Platform: toolkit over Qt Widgets, services, settings, sound, downloads, dialogs.
# libcurl is loaded at the first download (download.cpp): its headers only, not the library.
file(GLOB_RECURSE LRV_PLATFORM_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/*.cpp)
list(REMOVE_ITEM LRV_PLATFORM_SOURCES ${CMAKE_SOURCE_DIR}/src/platform/dynamic_library.cpp)
add_library(lrv_platform STATIC ${LRV_PLATFORM_SOURCES})
target_link_libraries(lrv_platform PUBLIC lrv_state lrv_data lrv_dynlib Qt6::Widgets Qt6::Svg)
# So is the sound library, at the first sound (sound.cpp).
target_include_directories(lrv_platform PRIVATE
  $<TARGET_PROPERTY:CURL::libcurl,INTERFACE_INCLUDE_DIRECTORIES>
  $<TARGET_PROPERTY:SDL2::SDL2,INTERFACE_INCLUDE_DIRECTORIES>)

# The windows and their controllers.
set(LRV_UI_FOLDERS app catalogue activities profiles editor tracking mainwindow phrases update data/gui
  legacy/gui userdb)
set(LRV_UI_SOURCES)
foreach(folder ${LRV_UI_FOLDERS})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
  list(APPEND LRV_UI_SOURCES ${sources})
endforeach()
list(REMOVE_ITEM LRV_UI_SOURCES
  ${CMAKE_SOURCE_DIR}/src/app/main.cpp
  ${CMAKE_SOURCE_DIR}/src/app/shared_state.cpp
  ${CMAKE_SOURCE_DIR}/src/app/edition.cpp)
add_library(lrv_ui STATIC ${LRV_UI_SOURCES})
target_link_libraries(lrv_ui PUBLIC lrv_platform lrv_legacy ${CMAKE_DL_LIBS})

# The classroom server's client: a module over libpq in the program folder's lib/, loaded only
# in classroom mode, so that the program itself does not link libpq.
pkg_check_modules(LIBPQ REQUIRED IMPORTED_TARGET libpq)
add_library(lrv_classroom MODULE
  ${CMAKE_SOURCE_DIR}/src/userdb/server/pg_classroom_server.cpp
  ${CMAKE_SOURCE_DIR}/src/userdb/server/classroom_schema.cpp
  ${CMAKE_SOURCE_DIR}/src/userdb/server/classroom_schema_3.cpp)
target_include_directories(lrv_classroom PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(lrv_classroom PRIVATE PkgConfig::LIBPQ)
set_target_properties(lrv_classroom PROPERTIES OUTPUT_NAME lrv-classroom
  LIBRARY_OUTPUT_DIRECTORY ${LORVANTA_PROGRAM_DIR}/lib CXX_VISIBILITY_PRESET hidden)

add_executable(lorvanta ${CMAKE_SOURCE_DIR}/src/app/main.cpp $<TARGET_OBJECTS:lrv_resources>)
target_link_libraries(lorvanta PRIVATE lrv_ui)
set_target_properties(lorvanta PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${LORVANTA_PROGRAM_DIR})
add_dependencies(lorvanta lrv_classroom)
