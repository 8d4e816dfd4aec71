/*
 * Applies a partial change to a light effect: each optional field that is set overwrites the
 * matching LightDat field, and unset ones leave it untouched.
 */
#include "frontend/LightChange.h"

bool LightChange::changesColor() const
{
    for (const std::optional<RgbColor>& area : areas) {
        if (area) {
            return true;
        }
    }
    return false;
}

// Area colours are copied index for index, so area 2 of the change sets area_colors[2].
void LightChange::applyTo(LightDat& light) const
{
    if (brightness) {
        light.brightness = *brightness;
    }
    if (speed) {
        light.speed = *speed;
    }
    if (colorIndex) {
        light.color_index = *colorIndex;
    }
    if (direction) {
        light.direction = *direction;
    }
    for (std::size_t area = 0; area < areas.size(); ++area) {
        if (areas[area]) {
            light.area_colors[area] = *areas[area];
        }
    }
}
