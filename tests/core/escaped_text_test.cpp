#include "core/escaped_text.h"

#include <string>

#include <gtest/gtest.h>

namespace tonvale {
namespace {

TEST(EscapedTextTest, ControlBytesAnywhereBecomeHexAndTheRestStays) {
    struct Case {
        std::string text;
        std::string controls;     // EscapeControls
        std::string unprintable;  // EscapeUnprintable
    };
    // The length 8 keeps the NUL inside its string, where a bare literal would stop after "nul".
    const Case cases[] = {
        {"", "", ""},
        {"plain text", "plain text", "plain text"},
        {"\nfirst", "\\x0Afirst", "\\x0Afirst"},
        {"mid\tdle\r\n", "mid\\x09dle\\x0D\\x0A", "mid\\x09dle\\x0D\\x0A"},
        {std::string("nul\0end\x7F", 8), "nul\\x00end\\x7F", "nul\\x00end\\x7F"},
        {"caf\xC3\xA9 \x1B", "caf\xC3\xA9 \\x1B", "caf\\xC3\\xA9 \\x1B"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EscapeControls(c.text), c.controls) << c.controls;
        EXPECT_EQ(EscapeUnprintable(c.text), c.unprintable) << c.unprintable;
    }
}

TEST(EscapedTextTest, AQuotedExcerptShowsSixtyBytesAndTheLengthOfALongerPiece) {
    EXPECT_EQ(QuotedExcerpt(""), "''");
    EXPECT_EQ(QuotedExcerpt(std::string(60, 'A')), "'" + std::string(60, 'A') + "'");
    EXPECT_EQ(QuotedExcerpt(std::string(61, 'A')), "'" + std::string(60, 'A') + "...' (61 bytes)");
    // Escapes are made after the cut: sixty bytes shown, each as four characters.
    EXPECT_EQ(QuotedExcerpt(std::string(10'000'000, '\0')).size(), 1 + 60 * 4 + 4 + std::string(" (10000000 bytes)").size());
}

}  // namespace
}  // namespace tonvale
