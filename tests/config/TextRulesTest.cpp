/*
 * Tests two text rules: converting between UTF-8 bytes and wide strings, and handing out distinct
 * names. Each decode case pairs input bytes with the wide text expected. The case also checks that
 * encoding that text and decoding it again gives it back, and that validUtf8 returns the same
 * bytes as that round trip. UniqueNames first learns the names in use through markTaken. Then
 * claim returns the base name if it is free, or else the base with the lowest free " (n)" suffix,
 * counting from 2.
 */
#include "config/UniqueNames.h"
#include "config/Utf8Text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <unordered_set>

namespace {

struct DecodeCase {
    const char* label;
    std::string utf8;
    std::wstring wide;
};

void PrintTo(const DecodeCase& row, std::ostream* out) { *out << row.label; }

class Utf8DecodeTest : public testing::TestWithParam<DecodeCase> {};

// Each bad sequence is one U+FFFD and the characters after it stay; valid
// text of every length comes through unchanged, and what is written back
// is valid UTF-8 that decodes to the same text.
TEST_P(Utf8DecodeTest, ReplacesEachBadSequenceAndKeepsTheRest)
{
    const std::wstring wide = wideFromUtf8(GetParam().utf8);
    EXPECT_EQ(wide, GetParam().wide);
    const std::string written = utf8FromWide(wide);
    EXPECT_EQ(wideFromUtf8(written), wide);
    // Cleaning the raw bytes with validUtf8 and doing a full decode and encode must give identical
    // output.
    EXPECT_EQ(validUtf8(GetParam().utf8), written);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8DecodeTest,
    testing::Values(DecodeCase{"Ascii", "Fire 1", L"Fire 1"},
                    DecodeCase{"AllLengths", "\xC3\xA9\xE5\xAE\x8F\xF0\x9F\x8E\xAE", L"\u00E9\u5B8F\U0001F3AE"},
                    DecodeCase{"Latin1Byte", "Caf\xE9 macro", L"Caf\uFFFD macro"},
                    DecodeCase{"OverlongNul", "My \xC0\x80secret", L"My \uFFFD\uFFFDsecret"},
                    DecodeCase{"OverlongThreeBytes", "a\xE0\x80\xAF" "b", L"a\uFFFD\uFFFD\uFFFDb"},
                    DecodeCase{"EncodedSurrogate", "a\xED\xA0\x80" "b", L"a\uFFFD\uFFFD\uFFFDb"},
                    DecodeCase{"BeyondU10FFFF", "a\xF4\x90\x80\x80" "b", L"a\uFFFD\uFFFD\uFFFD\uFFFDb"},
                    DecodeCase{"TruncatedThenValid", "a\xE5\xAE" "b", L"a\uFFFDb"},
                    DecodeCase{"TruncatedAtEnd", "ab\xF0\x9F\x8E", L"ab\uFFFD"},
                    DecodeCase{"LoneContinuations", "\x80\xBF" "x", L"\uFFFD\uFFFDx"},
                    DecodeCase{"InvalidLeads", "\xF8\xFF" "x", L"\uFFFD\uFFFDx"}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.label); });

TEST(Utf8EncodeTest, WideTextUtf8CannotCarryBecomesReplacementNotTheEnd)
{
    // A NUL, a lone surrogate value and a value above the Unicode range each become one
    // replacement sequence. The trailing 'b' still comes out, so encoding does not stop at the
    // NUL.
    const std::wstring wide{L'a', L'\0', static_cast<wchar_t>(0xD800), static_cast<wchar_t>(0x110000), L'b'};
    EXPECT_EQ(utf8FromWide(wide), "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "b");
}

TEST(UniqueNamesTest, TakenNamesGetTheFirstFreeSuffix)
{
    UniqueNames names;
    for (const wchar_t* taken : {L"Fire", L"Fire (2)", L"Fire (4)", L"Jump"})
        names.markTaken(taken);
    // "Fire (2)" is taken, so this gets "(3)"; "(4)" is taken next, so the following claim gets
    // "(5)". Claiming "Fire (3)" then appends a new suffix rather than raising the existing
    // number.
    EXPECT_EQ(names.claim(L"Fire"), L"Fire (3)");
    EXPECT_EQ(names.claim(L"Fire"), L"Fire (5)");
    EXPECT_EQ(names.claim(L"Fire (3)"), L"Fire (3) (2)");
    EXPECT_EQ(names.claim(L"New"), L"New");
    EXPECT_EQ(names.claim(L"New"), L"New (2)");
    // The empty name is an ordinary base: the first claim returns it unchanged and the second
    // returns " (2)".
    EXPECT_EQ(names.claim(L""), L"");
    EXPECT_EQ(names.claim(L""), L" (2)");
}

// Fifty thousand groups of one name: every name distinct, and in a time no
// user would notice (the old search took seconds for three thousand).
TEST(UniqueNamesTest, ManyEqualNamesStayDistinctAndFast)
{
    constexpr int kCount = 50000;
    const auto start = std::chrono::steady_clock::now();
    UniqueNames names;
    // Because "Same" is already taken, the first claim yields "Same (2)" and the 50000th yields
    // "Same (50001)".
    names.markTaken(L"Same");
    std::unordered_set<std::wstring> given;
    for (int i = 0; i < kCount; ++i)
        given.insert(names.claim(L"Same"));
    EXPECT_EQ(given.size(), static_cast<std::size_t>(kCount));
    EXPECT_EQ(given.count(L"Same (2)"), 1u);
    EXPECT_EQ(given.count(L"Same (50001)"), 1u);
    // If every claim rescanned suffixes from 2, the 50000 claims would take about 1.25 billion
    // checks; the five-second bound is there to catch that.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

} // namespace
