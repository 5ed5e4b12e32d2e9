#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace tonvale::testing {

// Keeps a copy of a JSON object that the command line printed, so that a check after the whole suite can validate
// every one against the published schema. The build gives the folder (TONVALE_JSON_ARCHIVE); a copy that cannot be
// made is skipped.
inline void ArchiveJson([[maybe_unused]] std::string_view text) {
#ifdef TONVALE_JSON_ARCHIVE
    static std::atomic<unsigned> counter{0};
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = (test ? std::string(test->test_suite_name()) + "." + test->name() : std::string("run")) +
                             "-" + std::to_string(counter++) + ".json";
    const std::filesystem::path archive = TONVALE_JSON_ARCHIVE;
    std::error_code ignored;
    std::filesystem::create_directories(archive, ignored);
    std::ofstream(archive / name, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
#endif
}

}  // namespace tonvale::testing
