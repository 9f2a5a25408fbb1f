# The course's own activity programs, staged in the program folder's Activities/ with their
# configuration databases. Their file names follow the folder's fixed pattern "*.exe".

set(LRV_ACTIVITY_DIR ${CMAKE_SOURCE_DIR}/src/activity_programs)
set(LRV_ACTIVITIES_OUT ${LORVANTA_PROGRAM_DIR}/Activities)

add_library(lrv_activity_kit STATIC
  ${LRV_ACTIVITY_DIR}/study_set_file.cpp
  ${LRV_ACTIVITY_DIR}/activity_texts.cpp
  ${LRV_ACTIVITY_DIR}/score_row.cpp
  ${LRV_ACTIVITY_DIR}/activity_window.cpp
  ${LRV_ACTIVITY_DIR}/flashcards_window.cpp
  ${LRV_ACTIVITY_DIR}/quiz_window.cpp
  ${LRV_ACTIVITY_DIR}/spelling.cpp
  ${LRV_ACTIVITY_DIR}/card_settings.cpp
  ${LRV_ACTIVITY_DIR}/wave_samples.cpp
  ${LRV_ACTIVITY_DIR}/voice_capture.cpp
  ${LRV_ACTIVITY_DIR}/voice_panel.cpp
  ${LRV_ACTIVITY_DIR}/waveform_view.cpp
  ${LRV_ACTIVITY_DIR}/writing_window.cpp
  ${LRV_ACTIVITY_DIR}/button_pictures.cpp)
target_link_libraries(lrv_activity_kit PUBLIC lrv_platform)
# The recording loads SDL2 when first needed; only its headers are used here.
target_include_directories(lrv_activity_kit PRIVATE
  $<TARGET_PROPERTY:SDL2::SDL2,INTERFACE_INCLUDE_DIRECTORIES>)

foreach(activity Flashcards ListeningQuiz WriteIt)
  if(activity STREQUAL "Flashcards")
    set(main flashcards_main.cpp)
  elseif(activity STREQUAL "ListeningQuiz")
    set(main quiz_main.cpp)
  else()
    set(main writing_main.cpp)
  endif()
  add_executable(${activity} ${LRV_ACTIVITY_DIR}/${main} $<TARGET_OBJECTS:lrv_resources>)
  target_link_libraries(${activity} PRIVATE lrv_activity_kit)
  set_target_properties(${activity} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${LRV_ACTIVITIES_OUT} SUFFIX ".exe")
endforeach()

if(TARGET lrv_content_builder)
  add_executable(lrv-activity-cfg ${LRV_ACTIVITY_DIR}/cfg_main.cpp)
  target_link_libraries(lrv-activity-cfg PRIVATE lrv_activity_kit lrv_content_builder)
  set(LRV_ACTIVITY_CFGS ${LRV_ACTIVITIES_OUT}/Flashcards.cfg ${LRV_ACTIVITIES_OUT}/ListeningQuiz.cfg
    ${LRV_ACTIVITIES_OUT}/WriteIt.cfg)
  add_custom_command(
    OUTPUT ${LRV_ACTIVITY_CFGS}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${LRV_ACTIVITIES_OUT}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen
            $<TARGET_FILE:lrv-activity-cfg> flashcards ${LRV_ACTIVITIES_OUT}/Flashcards.cfg
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen
            $<TARGET_FILE:lrv-activity-cfg> quiz ${LRV_ACTIVITIES_OUT}/ListeningQuiz.cfg
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=offscreen
            $<TARGET_FILE:lrv-activity-cfg> writing ${LRV_ACTIVITIES_OUT}/WriteIt.cfg
    DEPENDS lrv-activity-cfg
    COMMENT "Drawing the activity buttons into their configuration databases"
    VERBATIM)
  add_custom_target(lrv_activities ALL DEPENDS Flashcards ListeningQuiz WriteIt ${LRV_ACTIVITY_CFGS})
endif()

# The activity tests drive the programs' windows in-process.
if(TARGET tests_activities)
  target_link_libraries(tests_activities PRIVATE lrv_activity_kit)
endif()

if(TARGET catalogue_bench)
  add_executable(activities_bench ${CMAKE_SOURCE_DIR}/bench/activities_bench.cpp $<TARGET_OBJECTS:lrv_resources>)
  target_link_libraries(activities_bench PRIVATE lrv_ui lrv_activity_kit lrv_content_builder)
  target_include_directories(activities_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)
endif()
