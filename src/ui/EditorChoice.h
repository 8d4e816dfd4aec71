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

// Points the editor's state in `profile` at what a button holds now (its
// `record`; null for the button's own function), so that the editor opens on
// it: the record's page, and the macro group of that name with the record's
// repeat, its single key, or the list entry of that name. What cannot be
// found (a group since renamed, an entry no longer configured) keeps the
// profile's choice; the button's own function opens on the macro page.
void pointEditorAtAssignment(ProfileGroup& profile, const RecordGroup* record, const FuncKeyListShape& funcKeys,
                             const CombKeyListShape& combKeys);
