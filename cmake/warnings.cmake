# Every target of the project gets the same warnings; CI turns them into errors.
add_library(tonvale_warnings INTERFACE)
target_compile_options(tonvale_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow)
if(TONVALE_WERROR)
    target_compile_options(tonvale_warnings INTERFACE -Werror)
endif()

# Sanitizers come from the asan preset through CMAKE_CXX_FLAGS, so they reach every target alike.

# GCC 12 reports overlapping copies in inlined std::string code at -O2 and above that cannot happen (fixed in 13).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(tonvale_warnings INTERFACE -Wno-restrict)
endif()
