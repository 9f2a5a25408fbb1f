# The eight editions as products, and the program folders of editions staged beside the
# configured one (LORVANTA_PROGRAM_CODE, in program/) from the same libraries: each extra edition
# gets its own program (main.cpp built with its code), content and a copy of the activities in
# program-<code>/.

# code | package name (lorvanta-<name>, desktop id example.lorvanta.<Name>) | title |
# learner language | the taught language as the learner writes it in a sentence
set(LRV_EDITION_TABLE
  "lrvspa|spanish|Lorvanta Spanish|English|Spanish"
  "lrvfre|french|Lorvanta French|English|French"
  "lrvger|german|Lorvanta German|English|German"
  "lrvita|italian|Lorvanta Italian|English|Italian"
  "lrveng|ingles|Lorvanta Inglés|Spanish|inglés"
  "lrvfra|frances|Lorvanta Francés|Spanish|francés"
  "lrvale|aleman|Lorvanta Alemán|Spanish|alemán"
  "lrvito|italiano|Lorvanta Italiano|Spanish|italiano")

# Sets <prefix>_PACKAGE, _APP_ID, _TITLE, _LEARNER, _LANGUAGE for an edition's code.
function(lrv_edition code prefix)
  foreach(row ${LRV_EDITION_TABLE})
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 0 rowCode)
    if(rowCode STREQUAL code)
      list(GET fields 1 package)
      string(SUBSTRING ${package} 0 1 first)
      string(TOUPPER ${first} first)
      string(SUBSTRING ${package} 1 -1 rest)
      list(GET fields 2 title)
      list(GET fields 3 learner)
      list(GET fields 4 language)
      set(${prefix}_PACKAGE ${package} PARENT_SCOPE)
      set(${prefix}_APP_ID example.lorvanta.${first}${rest} PARENT_SCOPE)
      set(${prefix}_TITLE "${title}" PARENT_SCOPE)
      set(${prefix}_LEARNER ${learner} PARENT_SCOPE)
      set(${prefix}_LANGUAGE "${language}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "\"${code}\" is not a program code: one of lrvspa lrvfre lrvger lrvita "
                      "lrveng lrvfra lrvale lrvito")
endfunction()

lrv_edition(${LORVANTA_PROGRAM_CODE} LRV_MAIN)

# Test builds stage one Spanish-speaking edition too, so that its program is started by a test.
if(LORVANTA_TESTS AND NOT LORVANTA_PROGRAM_CODE STREQUAL "lrvale")
  set(lrv_default_extra lrvale)
else()
  set(lrv_default_extra "")
endif()
set(LORVANTA_EXTRA_EDITIONS "${lrv_default_extra}" CACHE STRING
    "Editions staged beside LORVANTA_PROGRAM_CODE in program-<code>/ (a list, or \"all\")")
if(LORVANTA_EXTRA_EDITIONS STREQUAL "all")
  set(LRV_EXTRA_EDITIONS lrvspa lrvfre lrvger lrvita lrveng lrvfra lrvale lrvito)
else()
  set(LRV_EXTRA_EDITIONS ${LORVANTA_EXTRA_EDITIONS})
endif()
list(REMOVE_ITEM LRV_EXTRA_EDITIONS ${LORVANTA_PROGRAM_CODE})
list(REMOVE_DUPLICATES LRV_EXTRA_EDITIONS)

# Every staged edition: code and program folder, the configured one first.
set(LRV_STAGED_EDITIONS ${LORVANTA_PROGRAM_CODE})
set(LRV_STAGED_DIRS ${LORVANTA_PROGRAM_DIR})

get_target_property(lrv_program_sources lorvanta SOURCES)
get_target_property(lrv_program_libraries lorvanta LINK_LIBRARIES)
foreach(code ${LRV_EXTRA_EDITIONS})
  lrv_edition(${code} LRV_EXTRA)  # refuses an unknown code
  set(dir ${CMAKE_BINARY_DIR}/program-${code})
  file(MAKE_DIRECTORY ${dir})
  add_executable(lorvanta-${code} ${lrv_program_sources})
  target_link_libraries(lorvanta-${code} PRIVATE ${lrv_program_libraries})
  target_compile_definitions(lorvanta-${code} PRIVATE LRV_EDITION_CODE="${code}")
  set_target_properties(lorvanta-${code} PROPERTIES OUTPUT_NAME lorvanta
                        RUNTIME_OUTPUT_DIRECTORY ${dir})
  if(COMMAND lrv_add_content_step)
    lrv_add_content_step(${code} ${dir} lrv_content_${code})
  endif()
  # The activity programs read their texts' language from the study set: the same programs
  # and configurations serve every edition.
  if(TARGET lrv_activities)
    set(copied ${dir}/Activities/Flashcards.exe ${dir}/Activities/ListeningQuiz.exe
               ${dir}/Activities/WriteIt.exe ${dir}/Activities/Flashcards.cfg
               ${dir}/Activities/ListeningQuiz.cfg ${dir}/Activities/WriteIt.cfg)
    add_custom_command(
      OUTPUT ${copied}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}/Activities
      COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:Flashcards>
              $<TARGET_FILE:ListeningQuiz> $<TARGET_FILE:WriteIt> ${LRV_ACTIVITY_CFGS}
              ${dir}/Activities
      DEPENDS Flashcards ListeningQuiz WriteIt ${LRV_ACTIVITY_CFGS}
      COMMENT "Copying the activities into ${dir}"
      VERBATIM)
    add_custom_target(lrv_activities_${code} ALL DEPENDS ${copied})
  endif()
  # The modules loaded from the program folder's lib/ when needed: the classroom client and the
  # reader of the earlier edition's files.
  add_custom_command(
    OUTPUT ${dir}/lib/liblrv-classroom.so ${dir}/lib/lorvanta-jet-reader.so
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}/lib
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:lrv_classroom>
            $<TARGET_FILE:lrv_mdb_module> ${dir}/lib
    DEPENDS lrv_classroom lrv_mdb_module
    VERBATIM)
  add_custom_target(lrv_modules_${code} ALL
                    DEPENDS ${dir}/lib/liblrv-classroom.so ${dir}/lib/lorvanta-jet-reader.so)
  list(APPEND LRV_STAGED_EDITIONS ${code})
  list(APPEND LRV_STAGED_DIRS ${dir})
endforeach()

# The staged Spanish-speaking edition used for real: started, a first profile made, logged in and
# its subjects listed, every window named in Spanish (tests/e2e/journey.py).
find_package(Python3 COMPONENTS Interpreter)
if(LORVANTA_TESTS AND Python3_Interpreter_FOUND AND TARGET lorvanta-lrvale)
  add_test(NAME e2e.lrvale_subjects
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/e2e/journey.py ${CMAKE_BINARY_DIR}
                   --edition lrvale --until-subjects
                   --artefacts ${CMAKE_BINARY_DIR}/e2e/artefacts-lrvale)
  set_tests_properties(e2e.lrvale_subjects PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77
                       RESOURCE_LOCK x_journeys ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()
