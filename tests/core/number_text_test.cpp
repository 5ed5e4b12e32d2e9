/*
 * Checks the conversions between text and 32-bit integers: numbers as a user types them, bare hex
 * digits, and hex output. The Try forms run over tables in which nullopt marks a refusal, while
 * the throwing forms are checked for the ConvertError they raise and its wording.
 */
#include "core/number_text.h"

#include <gtest/gtest.h>

#include "core/errors.h"

namespace tonvale {
namespace {

struct TextCase {
    const char* text;
    std::optional<std::int32_t> value;  // nothing: refused
};

// Leading spaces are skipped, but a trailing space or a leading tab is refused. The sign stands
// before the hex prefix, so "-$10" gives -16. Decimal text must fit the signed range, while hex
// may fill all 32 bits: "$FFFFFFFF" is -1.
TEST(TextToIntTest, AcceptsWholeNumbersAsTyped) {
    const TextCase cases[] = {
        {"100", 100},
        {"0", 0},
        {"  42", 42},
        {"+7", 7},
        {"-16160", -16160},
        {"$1F", 0x1F},
        {"$ff", 0xFF},
        {"x10", 16},
        {"X10", 16},
        {"0x10", 16},
        {"0X1a", 26},
        {"-$10", -16},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"$FFFFFFFF", -1},
        {"007", 7},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"abc", std::nullopt},
        {"12 ", std::nullopt},
        {"1.5", std::nullopt},
        {"2147483648", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"$100000000", std::nullopt},
        {"--1", std::nullopt},
        {"\t5", std::nullopt},
        {"5x", std::nullopt},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(std::string("text: '") + c.text + "'");
        EXPECT_EQ(TryTextToInt(c.text), c.value);
    }
}

TEST(TextToIntTest, RefusalNamesTheText) {
    try {
        (void)TextToInt("12a");
        FAIL() << "no error";
    } catch (const ConvertError& e) {
        EXPECT_STREQ(e.what(), "'12a' is not a valid integer value");
    }
}

TEST(HexToIntTest, TakesOnlyHexDigits) {
    const TextCase cases[] = {
        {"0A3F00", 0x0A3F00},     {"ffffff", 0xFFFFFF},    {"0", 0},
        {"7FFFFFFF", 0x7FFFFFFF}, {"80000000", INT32_MIN}, {"", std::nullopt},
        {"12345 ", std::nullopt}, {" 1", std::nullopt},    {"-1", std::nullopt},
        {"0x10", std::nullopt},   {"G1", std::nullopt},    {"123456789", std::nullopt},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(std::string("digits: '") + c.text + "'");
        EXPECT_EQ(TryHexToInt(c.text), c.value);
    }
    EXPECT_THROW((void)HexToInt("1 "), ConvertError);
    try {
        (void)HexToInt("zz");
    } catch (const ConvertError& e) {
        // The message shows a "$" that the caller did not pass.
        EXPECT_STREQ(e.what(), "'$zz' is not a valid integer value");
    }
}

// The width is a minimum: 0xABCDE gains one zero to reach six digits, while 0x1000000 keeps its
// seven. A negative value prints as its 32-bit pattern.
TEST(HexTextTest, PadsAndUsesUpperCase) {
    EXPECT_EQ(Hex6(0), "000000");
    EXPECT_EQ(Hex6(0xABCDE), "0ABCDE");
    EXPECT_EQ(Hex6(0x1000000), "1000000");
    EXPECT_EQ(Hex6(-1), "FFFFFFFF");
    EXPECT_EQ(Hex2(0x0A), "0A");
    EXPECT_EQ(Hex2(0xFF), "FF");
    EXPECT_EQ(Hex2(0x100), "100");
}

}  // namespace
}  // namespace tonvale
