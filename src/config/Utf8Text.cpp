/*
 * Converts between UTF-8 and wide text one code point at a time. decodeOne reads a single
 * character, or a single invalid subpart, from the front of the bytes. decodeAll repeats it until
 * the input is used up and hands each code point to a callback. appendUtf8 encodes a code point
 * and turns values UTF-8 cannot carry into U+FFFD. The three public functions combine these,
 * differing only in how U+0000 is treated.
 */
#include "config/Utf8Text.h"

#include <cstdint>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0U) == 0x80U;
}

// Decodes the character at the front of text; `length` receives how many
// bytes it (or the invalid subpart replaced by U+FFFD) took.
char32_t decodeOne(std::string_view text, std::size_t& length)
{
    // text must not be empty: decodeAll calls this only while bytes remain.
    const auto lead = static_cast<unsigned char>(text[0]);
    length = 1;
    if (lead < 0x80U)
        return lead;
    std::size_t needed = 0;
    char32_t value = 0;
    // The second byte's range excludes overlong forms, surrogates and values beyond U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2U && lead <= 0xDFU) {
        needed = 1;
        value = lead & 0x1FU;
    } else if (lead >= 0xE0U && lead <= 0xEFU) {
        needed = 2;
        value = lead & 0x0FU;
        // E0 needs a second byte of A0 or above to exclude overlong three-byte forms; ED stops at
        // 9F so that D800..DFFF, the surrogates, are refused.
        if (lead == 0xE0U)
            low = 0xA0;
        if (lead == 0xEDU)
            high = 0x9F;
    } else if (lead >= 0xF0U && lead <= 0xF4U) {
        needed = 3;
        value = lead & 0x07U;
        // F0 needs 90 or above to exclude overlong forms; F4 stops at 8F so nothing beyond
        // U+10FFFF decodes.
        if (lead == 0xF0U)
            low = 0x90;
        if (lead == 0xF4U)
            high = 0x8F;
    } else {
        // Leads 80..C1 (stray continuations, or C0/C1, which only start overlong forms) and F5..FF
        // each become one U+FFFD of one byte.
        return kReplacement;
    }
    for (std::size_t i = 1; i <= needed; ++i) {
        if (i >= text.size())
            return kReplacement;
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool inRange = i == 1 ? (byte >= low && byte <= high) : isContinuation(byte);
        if (!inRange)
            return kReplacement;
        value = (value << 6) | (byte & 0x3FU);
        // length grows only past accepted bytes, so E2 82 41 yields U+FFFD of length 2 and then
        // 'A' is decoded on its own.
        length = i + 1;
    }
    return value;
}

void appendUtf8(std::string& out, char32_t c)
{
    if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = kReplacement;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        // U+00E9 gives C0|3 = C3, then 80|29 = A9.
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

template <class Append>
void decodeAll(std::string_view utf8, Append append)
{
    while (!utf8.empty()) {
        std::size_t length = 0;
        append(decodeOne(utf8, length));
        utf8.remove_prefix(length);
    }
}

} // namespace

std::wstring wideFromUtf8(std::string_view utf8)
{
    // Each wchar_t holds a whole code point, so no surrogate pairs are built.
    static_assert(sizeof(wchar_t) == 4, "wide text holds one code point per character");
    std::wstring wide;
    wide.reserve(utf8.size());
    decodeAll(utf8, [&](char32_t c) { wide.push_back(static_cast<wchar_t>(c)); });
    return wide;
}

std::string utf8FromWide(std::wstring_view wide)
{
    std::string utf8;
    utf8.reserve(wide.size());
    for (const wchar_t c : wide)
        appendUtf8(utf8, static_cast<char32_t>(static_cast<std::uint32_t>(c)));
    return utf8;
}

std::string validUtf8(std::string_view utf8)
{
    std::string valid;
    valid.reserve(utf8.size());
    // U+0000 is kept as the byte it is: only text a C string ends at has none.
    decodeAll(utf8, [&](char32_t c) {
        if (c == 0)
            valid.push_back('\0');
        else
            appendUtf8(valid, c);
    });
    return valid;
}
