#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace tonvale::testing {

// Whether file permissions bind this process: a file it may not read stays closed to it. Root passes over them.
[[nodiscard]] inline bool PermissionsBind() {
    const TempDir dir;
    WriteFileBytes(dir / "probe", "x");
    std::filesystem::permissions(dir / "probe", std::filesystem::perms::none);
    return !std::ifstream(dir / "probe").is_open();
}

}  // namespace tonvale::testing

// For tests of what file permissions refuse. Such tests are named "...AsUser" and carry the ctest label
// "unprivileged", which scripts/test-unprivileged.sh runs as a user that permissions bind; there (it sets
// TONVALE_PERMISSIONS_BIND) a test that finds they do not fails instead of skipping.
#define TONVALE_SKIP_UNLESS_PERMISSIONS_BIND()                                                            \
    do {                                                                                                  \
        if (::tonvale::testing::PermissionsBind()) break;                                                 \
        if (std::getenv("TONVALE_PERMISSIONS_BIND") != nullptr) FAIL() << "file permissions do not bind"; \
        GTEST_SKIP() << "file permissions do not bind this user";                                         \
    } while (false)
