#pragma once

#include "config/ProfileStore.h"
#include "frontend/ButtonAssignment.h"
#include "shape/Channels.h"

#include <optional>

// The choice the assignment editor left in `profile` (the one it worked on):
// the store's current macro (repeated as the profile says), the selected
// profile's single key, or an entry of the function-key or combination-key
// list (a negative index means the list's cursor). None when the choice is
// missing or out of range, or for an unknown page.
std::optional<ButtonChoice> editorChoice(const ProfileGroup& profile, const ProfileStore& store,
                                         const FuncKeyListShape& funcKeys, const CombKeyListShape& combKeys);
