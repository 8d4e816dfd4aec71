/*
 * Trims white space, takes one optional sign, then reads decimal digits and clamps the result to
 * 0..255; any character that is not a digit gives no component.
 */
#include "ui/ColourComponentText.h"

#include <cwctype>

std::optional<std::uint8_t> parseColourComponent(std::wstring_view text)
{
    const auto isSpace = [](wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; };
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    bool negative = false;
    if (!text.empty() && (text.front() == L'+' || text.front() == L'-')) {
        negative = text.front() == L'-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    // Past 255 the value is 255 whatever follows, so it never overflows.
    unsigned value = 0;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9') {
            return std::nullopt;
        }
        // "9999" grows 9, 99, 999, then stays at 999, which is clamped to 255 below.
        value = value > 255 ? value : value * 10 + static_cast<unsigned>(c - L'0');
    }
    // The digits are checked before this, so "-12" gives 0 but "-x" gives no component.
    if (negative) {
        return std::uint8_t{0};
    }
    return static_cast<std::uint8_t>(value > 255 ? 255 : value);
}
