# Runs the real program with command lines of every kind, without any display: a mistake is
# refused with one line on stderr and exit code 2 before a window could be asked for (were the
# windows started, the program would complain that there is no display instead).
# cmake -DPROGRAM=<lorvanta> -P command_line_run.cmake

set(failures 0)

# run(<expected exit code> <stdout regex> <stderr regex> <arguments>...)
function(run code out err)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
            --unset=QT_QPA_PLATFORM "${PROGRAM}" ${ARGN}
    RESULT_VARIABLE result OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr TIMEOUT 60)
  if(NOT result STREQUAL "${code}" OR NOT stdout MATCHES "${out}" OR NOT stderr MATCHES "${err}")
    message(SEND_ERROR "lorvanta ${ARGN}: exit ${result} (expected ${code})\n"
                       "stdout: ${stdout}\nstderr: ${stderr}")
  endif()
endfunction()

run(2 "^$" "^lorvanta: unknown option '--bogus'; try 'lorvanta --help'\n$" --bogus)
run(2 "^$" "^lorvanta: unknown option '-x'; try 'lorvanta --help'\n$" -x)
run(2 "^$" "^lorvanta: option '--convert' needs FILE...; try 'lorvanta --help'\n$" --convert)
# Qt reads "-platform NAME" only: the "=" form would leave the program without a display.
run(2 "^$" "^lorvanta: option '-platform' takes its value as the next argument: '-platform offscreen'; try 'lorvanta --help'\n$" -platform=offscreen)
run(2 "^$" "^lorvanta: unexpected argument 'Users.dat'; try 'lorvanta --help'\n$" Users.dat)
run(0 "^Usage: lorvanta .*\n +--convert FILE\\.\\.\\. " "^$" --help)
run(0 "^Usage: lorvanta " "^$" -h)
run(0 "^lorvanta \\(Lorvanta [A-Za-z]+, edition lrv[a-z]+\\) [0-9]+\\.[0-9]+\\.[0-9]+\n" "^$" --version)
