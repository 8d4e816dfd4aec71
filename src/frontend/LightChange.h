#pragma once

#include "shape/Records.h"

#include <array>
#include <cstdint>
#include <optional>

// A change to the current light effect's settings; absent fields stay as the
// mouse has them.
struct LightChange {
    std::optional<uint8_t> brightness;
    std::optional<uint8_t> speed;
    std::optional<int32_t> colorIndex;
    std::optional<int32_t> direction;
    std::array<std::optional<RgbColor>, LightDat::kAreaCount> areas;

    // True when an area colour changes: such a change is sent even when the
    // value looks unchanged.
    bool changesColor() const;
    void applyTo(LightDat& light) const;
};
