#pragma once

#include "config/ProfileStore.h"
#include "shape/ButtonAssignmentKind.h"
#include "shape/Records.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// What a button can be given. Every front end resolves its own way of naming
// the choice (a tab of the editor, a command-line argument) to one of these.
struct OwnFunctionChoice {};
struct MacroChoice {
    std::wstring group;  // the macro's name
    int32_t repeat = 1;
    std::vector<MacroItem> items;
};
struct SingleKeyChoice {
    int32_t keyCode = 0;
};
struct FunctionKeyChoice {
    MacroFuncKey entry;  // an entry of the configured function-key list
};
struct CombinationChoice {
    MacroCombKey entry;  // an entry of the configured combination-key list
};
using ButtonChoice = std::variant<OwnFunctionChoice, MacroChoice, SingleKeyChoice, FunctionKeyChoice, CombinationChoice>;

// A record for one button, the kind it is published with, and whether the
// profile keeps it (the button's own function is kept as no record at all).
struct AssignmentRecord {
    RecordGroup record;
    ButtonAssignmentKind kind = kAssignOwnFunction;
    bool recorded = false;
};

// The record of `choice` for button `code` named `buttonName`. A macro record
// carries the button's name and the macro's; a key, function key or
// combination record carries the key's or entry's name, which is what the
// button picture tells. None for a combination without keys.
std::optional<AssignmentRecord> buildButtonAssignment(int32_t code, const std::wstring& buttonName,
                                                      const ButtonChoice& choice);

// The profile assignments go to: the selected one, or a new one when none is selected.
ProfileGroup& workingProfile(ProfileStore& store);

// Replaces the first record of the assignment's button in `profile` by the
// assignment's record (or by nothing, for the button's own function).
void recordButtonAssignment(ProfileGroup& profile, const AssignmentRecord& assignment);

// Removes the first record of button `code` from the profile, if any.
void removeButtonRecord(ProfileGroup& profile, int32_t code);

// The first record of button `code` in the profile; null when there is none.
const RecordGroup* findButtonRecord(const ProfileGroup& profile, int32_t code);
