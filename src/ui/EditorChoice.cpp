#include "ui/EditorChoice.h"

#include "frontend/MouseTables.h"

namespace {

// The list entry a profile index chooses: the index itself, or the list's cursor when negative.
template <class Shape>
const typename Shape::Element* chosenEntry(const Shape& list, int32_t index)
{
    const uint32_t chosen = index < 0 ? list.index() : static_cast<uint32_t>(index);
    if (chosen >= list.length()) {
        return nullptr;
    }
    return list.data() + chosen;
}

}  // namespace

std::optional<ButtonChoice> editorChoice(const ProfileGroup& profile, const ProfileStore& store,
                                         const FuncKeyListShape& funcKeys, const CombKeyListShape& combKeys)
{
    const int32_t page = profile.param.page;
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
