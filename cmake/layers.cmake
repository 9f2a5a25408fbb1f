# Static libraries, one per layer; every source file of a folder belongs to its layer.

# Data layer: SQLite and the standard library only.
file(GLOB LRV_DATA_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/data/*.cpp)
add_library(lrv_data STATIC ${LRV_DATA_SOURCES})
target_include_directories(lrv_data PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(lrv_data PUBLIC SQLite::SQLite3)

# Reading files of the earlier (Jet 4.0) format with libmdb, linked as its shared run-time library.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBMDB REQUIRED IMPORTED_TARGET libmdb)
file(GLOB LRV_LEGACY_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/legacy/*.cpp)
add_library(lrv_legacy STATIC ${LRV_LEGACY_SOURCES})
target_link_libraries(lrv_legacy PUBLIC lrv_data PRIVATE PkgConfig::LIBMDB)

# Pictures, icons and the click sound, compiled in. An object library, so that the linker
# cannot drop the resources as it would from a static library.
set(CMAKE_AUTORCC ON)
add_library(lrv_resources OBJECT ${CMAKE_SOURCE_DIR}/resources/resources.qrc)
target_link_libraries(lrv_resources PUBLIC Qt6::Core)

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
file(GLOB_RECURSE LRV_PLATFORM_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/*.cpp)
add_library(lrv_platform STATIC ${LRV_PLATFORM_SOURCES})
target_link_libraries(lrv_platform PUBLIC lrv_state lrv_data Qt6::Widgets Qt6::Svg SDL2::SDL2 CURL::libcurl)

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
target_link_libraries(lrv_ui PUBLIC lrv_platform lrv_legacy Qt6::Network ${CMAKE_DL_LIBS})

# The classroom server's client: a module over libpq in the program folder's lib/, loaded only
# in classroom mode, so that the program itself does not link libpq.
pkg_check_modules(LIBPQ REQUIRED IMPORTED_TARGET libpq)
add_library(lrv_classroom MODULE
  ${CMAKE_SOURCE_DIR}/src/userdb/server/pg_classroom_server.cpp
  ${CMAKE_SOURCE_DIR}/src/userdb/server/classroom_schema.cpp)
target_include_directories(lrv_classroom PRIVATE ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(lrv_classroom PRIVATE PkgConfig::LIBPQ)
set_target_properties(lrv_classroom PROPERTIES OUTPUT_NAME lrv-classroom
  LIBRARY_OUTPUT_DIRECTORY ${LORVANTA_PROGRAM_DIR}/lib CXX_VISIBILITY_PRESET hidden)

add_executable(lorvanta ${CMAKE_SOURCE_DIR}/src/app/main.cpp $<TARGET_OBJECTS:lrv_resources>)
target_link_libraries(lorvanta PRIVATE lrv_ui)
set_target_properties(lorvanta PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${LORVANTA_PROGRAM_DIR})
add_dependencies(lorvanta lrv_classroom)
