# Writes a man page from a program's --help with help2man. With SUBCOMMANDS set, the help of every command
# that `PROGRAM --help` lists under "Subcommands:" becomes a section of its own.
#   cmake -DHELP2MAN=... -DPROGRAM=... -DNAME=... -DVERSION=... -DOUT=... [-DSUBCOMMANDS=ON] -P man_page.cmake
set(include)
if(SUBCOMMANDS)
    execute_process(COMMAND "${PROGRAM}" --help OUTPUT_VARIABLE help RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${PROGRAM} --help failed")
    endif()
    string(REGEX REPLACE ".*\nSubcommands:\n" "" listed "${help}")
    string(REGEX MATCHALL "(^|\n)  [a-z-]+" commands "${listed}")
    set(section "[COMMANDS]\n")
    foreach(command IN LISTS commands)
        string(STRIP "${command}" command)
        execute_process(COMMAND "${PROGRAM}" ${command} --help OUTPUT_VARIABLE text RESULT_VARIABLE result)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "${PROGRAM} ${command} --help failed")
        endif()
        # Kept as printed: backslashes escaped, and no line may start a roff request.
        string(REPLACE "\\" "\\e" text "${text}")
        string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
        string(APPEND section ".SS ${command}\n.nf\n${text}.fi\n")
    endforeach()
    file(WRITE "${OUT}.include" "${section}")
    set(include "--include=${OUT}.include")
endif()

execute_process(
    COMMAND "${HELP2MAN}" --no-info --no-discard-stderr "--name=${NAME}" "--version-string=${VERSION}"
            ${include} "--output=${OUT}" "${PROGRAM}"
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "help2man failed for ${PROGRAM}")
endif()
