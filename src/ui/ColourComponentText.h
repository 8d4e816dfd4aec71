#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// A red, green or blue component as the user types it: a whole decimal
// number, with white space around it and an optional sign. A number beyond
// 0 to 255 is brought to the nearer end; anything else (empty, letters,
// "12a", "1.5") is no component.
std::optional<std::uint8_t> parseColourComponent(std::wstring_view text);
