#pragma once

#include <array>
#include <cstdint>
#include <optional>

// Tables every front end of the mouse shares.

// Kinds of assignment as a profile record keeps them (RecordGroup::page and
// ProfileParam::page), which are also the assignment editor's tab pages.
inline constexpr int32_t kPageMacro = 0;
inline constexpr int32_t kPageSingleKey = 1;
inline constexpr int32_t kPageFunctionKey = 2;
inline constexpr int32_t kPageCombinationKey = 3;

// DPI of each level a stage can take.
inline constexpr std::array<int, 13> kDpiValueTable{500,  750,  1000, 1200, 1600, 2000, 2400,
                                                    3000, 3200, 3500, 4000, 4500, 4800};

// DPI value of a level, none outside the table.
constexpr std::optional<int> dpiValueOfLevel(int level)
{
    if (level < 0 || static_cast<std::size_t>(level) >= kDpiValueTable.size()) {
        return std::nullopt;
    }
    return kDpiValueTable[static_cast<std::size_t>(level)];
}
