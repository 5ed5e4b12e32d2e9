# Cross-builds for 64-bit Windows with Debian's mingw-w64 (the POSIX thread model, which std::thread needs).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Libraries and headers come from the mingw-w64 tree only, never from the host's /usr; the Qt built for Windows
# (TONVALE_WINDOWS_QT, the folder scripts/build-windows-qt.sh prints) joins it, with the host's Qt tools (moc, rcc,
# uic) of the same version generating its code.
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(TONVALE_WINDOWS_QT "" CACHE PATH "A static Qt built for Windows (scripts/build-windows-qt.sh)")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TONVALE_WINDOWS_QT)
if(TONVALE_WINDOWS_QT)
    list(APPEND CMAKE_FIND_ROOT_PATH ${TONVALE_WINDOWS_QT})
    set(QT_HOST_PATH /usr)
    execute_process(COMMAND dpkg-architecture -qDEB_HOST_MULTIARCH OUTPUT_VARIABLE host_multiarch
        OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${host_multiarch}/cmake)
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One .exe without the compiler's runtime DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
