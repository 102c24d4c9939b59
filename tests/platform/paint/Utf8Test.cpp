// Utf8Test: well-formed text round-trips; every kind of broken byte costs one U+FFFD and no more.
#include "platform/paint/Utf8.h"

#include <cstring>
#include <memory>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace {

// Drives paint::DecodeUtf8 with text whose answer is known, with hand-broken bytes, with cut text
// and with random bytes. Encode builds the valid input, and the tests reach the decoder through
// DecodeExact. The first two tests compare whole results; the last two check only properties that
// must hold for their input, such as never more code points than bytes.
constexpr char32_t R = paint::kReplacementCharacter;

// Independent of the decoder, straight from the bit layout.
std::string Encode(char32_t c) {
    // The range picks the shortest form: 0x20AC takes the three-byte branch and gives E2 82 AC.
    // Surrogates and values above 0x10FFFF are not rejected, so callers must pass valid code
    // points.
    std::string s;
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    } else {
        s += char(0xF0 | (c >> 18));
        s += char(0x80 | ((c >> 12) & 0x3F));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
    return s;
}

// Decodes from a heap block of exactly the text's length, so AddressSanitizer sees any read past
// the end (a std::string would hide it behind its terminating zero).
std::u32string DecodeExact(const std::string& bytes) {
    auto block = std::make_unique<char[]>(bytes.size());
    std::memcpy(block.get(), bytes.data(), bytes.size());
    return paint::DecodeUtf8(std::string_view(block.get(), bytes.size()));
}

TEST(Utf8, WellFormedTextRoundTrips) {
    // Both sides of each change in length (0x7F/0x80, 0x7FF/0x800, 0xFFFF/0x10000), the neighbours
    // of the surrogate gap, and the last code point. 0xFFFD is valid input too and must come back
    // as itself.
    const char32_t points[] = {U'S',   0x7F,   0x80,   0xE9,   0x7FF,   0x800,   0x20AC,
                               0xD7FF, 0xE000, 0xFFFD, 0xFFFF, 0x10000, 0x1F600, 0x10FFFF};
    std::string bytes;
    std::u32string expected;
    for (char32_t c : points) {
        bytes += Encode(c);
        expected += c;
    }
    EXPECT_EQ(DecodeExact(bytes), expected);
    EXPECT_EQ(DecodeExact("Best: 2163"), U"Best: 2163");
    EXPECT_TRUE(DecodeExact("").empty());
}

TEST(Utf8, BrokenSequencesBecomeOneReplacementEach) {
    const struct {
        const char* name;
        std::string bytes;
        // Bytes that could still begin a valid sequence share one replacement, so E2 82 gives one.
        // In ED A0 80, A0 may not follow ED, so each byte costs its own.
        std::u32string decoded;
    } cases[] = {
        {"stray continuation", "a\x80z", {U'a', R, U'z'}},
        {"two stray continuations", "\x80\xBF", {R, R}},
        {"truncated two-byte at the end", "a\xC3", {U'a', R}},
        {"truncated three-byte at the end", "\xE2\x82", {R}},
        {"truncated four-byte then text",
         "\xF0\x9F\x98"
         "A",
         {R, U'A'}},
        {"lead byte interrupted by a lead byte", "\xE2\xC3\xA9", {R, 0xE9}},
        {"overlong two-byte", "\xC0\xAF", {R, R}},
        {"overlong three-byte", "\xE0\x80\xAF", {R, R, R}},
        {"surrogate", "\xED\xA0\x80", {R, R, R}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
        {"bytes never used", "\xF5\xFE\xFF", {R, R, R}},
        {"broken between good ones", "\xC3\xA9\xFF\xE2\x82\xAC", {0xE9, R, 0x20AC}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeExact(c.bytes), c.decoded);
    }
}

TEST(Utf8, EveryPrefixOfMultiByteTextDecodesSafely) {
    // Ten bytes, 3 + 4 + 2 + 1. At n = 4 the cut falls after F0, giving 0x20AC and one
    // replacement.
    const std::string text = Encode(0x20AC) + Encode(0x1F600) + Encode(0xE9) + "3";
    for (size_t n = 0; n <= text.size(); ++n) {
        SCOPED_TRACE(n);
        const std::u32string out = DecodeExact(text.substr(0, n));
        EXPECT_LE(out.size(), n);
        // A cut sequence leaves exactly one replacement, at the end.
        for (size_t i = 0; i + 1 < out.size(); ++i)
            EXPECT_NE(out[i], R);
    }
}

TEST(Utf8, RandomBytesGiveOnlyValidCodePoints) {
    std::mt19937 rng(20261223);
    // The distribution is over int because the standard does not allow char types here; values are
    // narrowed when stored.
    std::uniform_int_distribution<int> byte(0, 255), length(0, 40);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes(size_t(length(rng)), '\0');
        for (char& b : bytes)
            b = char(byte(rng));
        const std::u32string out = DecodeExact(bytes);
        ASSERT_LE(out.size(), bytes.size());
        for (char32_t c : out) {
            ASSERT_LE(c, 0x10FFFFu);
            ASSERT_FALSE(c >= 0xD800 && c <= 0xDFFF) << "surrogate " << uint32_t(c);
        }
    }
}

}  // namespace
