# The Windows build takes its header-only and source-only dependencies from the build machine's Debian packages,
# without putting the host's /usr/include on the cross compiler's path (its C library headers would shadow
# mingw-w64's).

# CLI11: its headers are copied into the build tree and used from there.
find_path(TONVALE_CLI11_HEADERS CLI/CLI.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(COPY ${TONVALE_CLI11_HEADERS}/CLI DESTINATION ${CMAKE_BINARY_DIR}/cli11/include)
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/cli11/include)

# nlohmann-json: header-only, copied the same way.
find_path(TONVALE_NLOHMANN_JSON_HEADERS nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(COPY ${TONVALE_NLOHMANN_JSON_HEADERS}/nlohmann DESTINATION ${CMAKE_BINARY_DIR}/nlohmann_json/include)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/nlohmann_json/include)

# GoogleTest: built from the sources that Debian's googletest package ships.
if(TONVALE_BUILD_TESTS)
    set(TONVALE_GOOGLETEST_SOURCES /usr/src/googletest CACHE PATH "GoogleTest's sources, built for the target")
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(${TONVALE_GOOGLETEST_SOURCES} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
endif()

# The window: Qt built for Windows, which scripts/build-windows-qt.sh makes once per machine.
if(TONVALE_BUILD_GUI AND NOT TONVALE_WINDOWS_QT)
    message(FATAL_ERROR "The Windows build of the window needs a Qt built for Windows: run\n"
        "    TONVALE_WINDOWS_QT=$(scripts/build-windows-qt.sh) cmake --preset windows\n"
        "(scripts/test-windows.sh does), or configure with -DTONVALE_BUILD_GUI=OFF for the command line alone.")
endif()
