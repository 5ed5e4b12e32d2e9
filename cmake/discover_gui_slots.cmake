# Run after the window tests are built: lists each suite's slots through Qt Test's -functions and writes one ctest
# entry per slot into CTEST_FILE, so that a failure names its slot and new slots need no list by hand.
# Takes EXE (the test executable), EMULATOR (what runs it where it was cross-built, or nothing), CTEST_FILE and
# PROPERTIES (more test properties, a list of names and values) and ENVIRONMENT (more variables of the tests,
# NAME=VALUE each) and DISABLED (suite.slot of the slots that are listed but not run here).
# Listing ends the process before Qt has let go of fontconfig's caches; under LeakSanitizer those would fail the build.
cmake_policy(SET CMP0057 NEW)  # if(... IN_LIST ...)
set(ENV{ASAN_OPTIONS} "detect_leaks=0")
execute_process(COMMAND ${EMULATOR} "${EXE}" --suites OUTPUT_VARIABLE suites RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${EXE} --suites failed: ${result}")
endif()
string(REGEX MATCHALL "[A-Za-z0-9_]+" suites "${suites}")
list(JOIN PROPERTIES " " properties)
list(PREPEND ENVIRONMENT QT_QPA_PLATFORM=offscreen)
set(command "")
foreach(word IN LISTS EMULATOR ITEMS "${EXE}")
    string(APPEND command " [==[${word}]==]")
endforeach()

set(content "")
foreach(suite IN LISTS suites)
    execute_process(COMMAND ${EMULATOR} "${EXE}" ${suite} -functions OUTPUT_VARIABLE functions RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${EXE} ${suite} -functions failed: ${result}")
    endif()
    string(REGEX MATCHALL "[A-Za-z0-9_]+\\(\\)" functions "${functions}")
    foreach(function IN LISTS functions)
        string(REPLACE "()" "" slot "${function}")
        string(APPEND content
            "add_test([==[Gui.${suite}.${slot}]==]${command} ${suite} ${slot})\n"
            # The runner gives each run a runtime folder of its own (XDG_RUNTIME_DIR), which Qt then makes.
            "set_tests_properties([==[Gui.${suite}.${slot}]==] PROPERTIES ENVIRONMENT [==[${ENVIRONMENT}]==] TIMEOUT 120 ${properties})\n")
        if("${suite}.${slot}" IN_LIST DISABLED)
            string(APPEND content "set_tests_properties([==[Gui.${suite}.${slot}]==] PROPERTIES DISABLED TRUE)\n")
        endif()
    endforeach()
endforeach()
file(WRITE "${CTEST_FILE}" "${content}")
