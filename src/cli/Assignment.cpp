/*
 * Turns a parsed assign request into an AssignmentRecord. choiceOf maps the request's kind to a
 * ButtonChoice, looking function and combination keys up in the configured lists. planAssignment
 * adds the button's name and hands both to buildButtonAssignment. Every failure comes back as an
 * AssignmentPlanResult with no record and a one-line message.
 */
#include "cli/Assignment.h"

#include "config/Utf8Text.h"

#include "cli/NumberArgument.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cwctype>
#include <variant>

namespace {

bool equalIgnoringCase(std::wstring_view left, std::wstring_view right)
{
    // ranges::equal also compares lengths, so "F1" never matches "F10". Case is folded per
    // character by towlower under the current C locale.
    return std::ranges::equal(left, right, [](wchar_t a, wchar_t b) { return std::towlower(a) == std::towlower(b); });
}

// The entry a list argument names: by name (letter case ignored), else by index.
template <class Entry>
const Entry* findEntry(const std::vector<Entry>& entries, const std::string& argument)
{
    const std::wstring wide = wideFromUtf8(argument);
    // A name match wins over an index, so an entry named "2" is taken before the entry at index 2.
    const auto named = std::ranges::find_if(entries, [&](const Entry& entry) { return equalIgnoringCase(entry.name, wide); });
    if (named != entries.end()) {
        return &*named;
    }
    // The index must lie from 0 to size minus 1. With three entries, "2" picks the third.
    const std::optional<int> index = parseNumberInRange(argument, 0, static_cast<int>(entries.size()) - 1);
    return index ? &entries[static_cast<std::size_t>(*index)] : nullptr;
}

AssignmentPlanResult failure(std::string message)
{
    return AssignmentPlanResult{std::nullopt, std::move(message)};
}

// The choice a request names, or the reason it names none.
std::variant<ButtonChoice, std::string> choiceOf(const AssignmentRequest& request,
                                                 const std::vector<MacroFuncKey>& functionKeys,
                                                 const std::vector<MacroCombKey>& combinationKeys,
                                                 const MacroFile& macro)
{
    switch (request.kind) {
    case AssignmentKind::Default:
        return OwnFunctionChoice{};
    case AssignmentKind::Key:
        return SingleKeyChoice{request.keyCode};
    case AssignmentKind::Macro:
        // The only place the macro is used; its name, repeat and items are copied into the choice.
        return MacroChoice{macro.name, macro.repeat, macro.items};
    case AssignmentKind::FunctionKey:
        if (const MacroFuncKey* entry = findEntry(functionKeys, request.argument)) {
            return FunctionKeyChoice{*entry};
        }
        return "config.xml lists no function key '" + request.argument + "'";
    case AssignmentKind::Combination:
        if (const MacroCombKey* entry = findEntry(combinationKeys, request.argument)) {
            return CombinationChoice{*entry};
        }
        return "config.xml lists no combination key '" + request.argument + "'";
    }
    // Reached only when request.kind holds a value outside the listed enumerators.
    return std::string("unknown assignment");
}

}  // namespace

AssignmentPlanResult planAssignment(const AssignmentRequest& request, const std::map<int, std::wstring>& buttonNames,
                                    const std::vector<MacroFuncKey>& functionKeys,
                                    const std::vector<MacroCombKey>& combinationKeys, const MacroFile& macro)
{
    const auto choice = choiceOf(request, functionKeys, combinationKeys, macro);
    if (const auto* reason = std::get_if<std::string>(&choice)) {
        return failure(*reason);
    }
    const auto named = buttonNames.find(request.button);
    // A button missing from buttonNames gets an empty name rather than a failure.
    const std::wstring buttonName = named != buttonNames.end() ? named->second : std::wstring();
    std::optional<AssignmentRecord> assignment =
        buildButtonAssignment(request.button, buttonName, std::get<ButtonChoice>(choice));
    // Any empty result from buildButtonAssignment is reported as a combination key without keys.
    if (!assignment) {
        return failure("combination key '" + request.argument + "' has no keys in config.xml");
    }
    return AssignmentPlanResult{std::move(assignment), {}};
}
