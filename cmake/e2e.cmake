# The whole journey of a new user through the real staged program, on a private X display with
# real pointer and key events (tests/e2e/journey.py). Pictures of every window are left in
# <build>/e2e/artefacts. Skipped (status 77) where the X server tools are not installed.

find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME e2e.journey
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/e2e/journey.py ${CMAKE_BINARY_DIR})
  # Generous against a loaded machine; the journey itself gives up after 240 s with the step.
  set_tests_properties(e2e.journey PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77 RESOURCE_LOCK x_journeys
                       ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()

# Bad input in one table: damaged, foreign and hostile files, folders and names, a full disk and
# a save cut off by a kill, each through the real program (tests/e2e/bad_input.py).
if(Python3_Interpreter_FOUND)
  add_test(NAME e2e.bad_input
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/e2e/bad_input.py ${CMAKE_BINARY_DIR})
  set_tests_properties(e2e.bad_input PROPERTIES TIMEOUT 480 SKIP_RETURN_CODE 77 RESOURCE_LOCK x_journeys
                       ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()

# The activity programs as the main menu starts them: their own reading of the command line, the
# refusal of study sets they cannot use (exit status 2) and a run to the end by keys
# (tests/e2e/activity_programs.py).
if(Python3_Interpreter_FOUND)
  add_test(NAME e2e.activity_programs
           COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/e2e/activity_programs.py
                   ${CMAKE_BINARY_DIR})
  set_tests_properties(e2e.activity_programs PROPERTIES TIMEOUT 240 SKIP_RETURN_CODE 77
                       RESOURCE_LOCK x_journeys ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
endif()
