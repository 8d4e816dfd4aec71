/*
 * Translates between a profile's editor state and a button's assignment. editorChoice reads the
 * page, the current macro, the single key or a list index from the profile and store, and builds a
 * ButtonChoice from them. pointEditorAtAssignment goes the other way: it writes a button's record
 * into the profile's page, macro selection and indices. Both resolve list entries against the
 * function-key and combination-key lists they are given.
 */
#include "ui/EditorChoice.h"

#include "frontend/MouseTables.h"

#include <algorithm>

namespace {

// The list entry a profile index chooses: the index itself, or the list's cursor when negative.
template <class Shape>
const typename Shape::Element* chosenEntry(const Shape& list, int32_t index)
{
    // Index -1 with the cursor at 3 picks entry 3; index 7 in a list of length 5 gives null.
    const uint32_t chosen = index < 0 ? list.index() : static_cast<uint32_t>(index);
    if (chosen >= list.length()) {
        return nullptr;
    }
    return list.data() + chosen;
}

// Index of the first list entry named `name`, or none.
template <class Shape>
std::optional<int32_t> entryNamed(const Shape& list, const std::wstring& name)
{
    for (uint32_t i = 0; i < list.length(); ++i) {
        if (list.data()[i].name == name) {
            return static_cast<int32_t>(i);
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<ButtonChoice> editorChoice(const ProfileGroup& profile, const ProfileStore& store,
                                         const FuncKeyListShape& funcKeys, const CombKeyListShape& combKeys)
{
    const int32_t page = profile.param.page;
    // The macro page takes the store's current macro group, not the selected profile's parameters,
    // so it returns before selectedProfileParam is checked.
    if (page == kPageMacro) {
        const MacroGroup* macro = currentMacroGroup(store);
        if (macro == nullptr) {
            return std::nullopt;
        }
        return MacroChoice{macro->name, profile.param.repeat, macro->items};
    }
    const ProfileParam* param = selectedProfileParam(store);
    if (param == nullptr) {
        return std::nullopt;
    }
    switch (page) {
    case kPageSingleKey:
        return SingleKeyChoice{param->skcode};
    case kPageFunctionKey:
        // media holds the function-key list index and function holds the combination-key index.
        if (const MacroFuncKey* entry = chosenEntry(funcKeys, param->media)) {
            return FunctionKeyChoice{*entry};
        }
        return std::nullopt;
    case kPageCombinationKey:
        if (const MacroCombKey* entry = chosenEntry(combKeys, param->function)) {
            return CombinationChoice{*entry};
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

void pointEditorAtAssignment(ProfileGroup& profile, const RecordGroup* record, const FuncKeyListShape& funcKeys,
                             const CombKeyListShape& combKeys)
{
    ProfileParam& param = profile.param;
    // A null record is the button's own function, which opens on the macro page.
    if (record == nullptr) {
        param.page = kPageMacro;
        return;
    }
    // The page is set before the switch, and an unknown page is then reset to the macro page by
    // the default case.
    param.page = record->page;
    switch (record->page) {
    case kPageMacro: {
        const auto found = std::ranges::find_if(profile.macros,
                                                [record](const MacroGroup& group) { return group.name == record->group; });
        if (found != profile.macros.end()) {
            // macroSel changes only when a group with the record's group name exists, but repeat
            // is copied either way.
            profile.macroSel = static_cast<int32_t>(found - profile.macros.begin());
        }
        param.repeat = record->repeat;
        break;
    }
    case kPageSingleKey:
        if (!record->items.empty()) {
            // Only the first item's code is used; an empty record keeps the old skcode.
            param.skcode = record->items.front().code;
        }
        break;
    case kPageFunctionKey:
        if (const std::optional<int32_t> index = entryNamed(funcKeys, record->name)) {
            param.media = *index;
        }
        break;
    case kPageCombinationKey:
        if (const std::optional<int32_t> index = entryNamed(combKeys, record->name)) {
            param.function = *index;
        }
        break;
    default:
        param.page = kPageMacro;
        break;
    }
}
