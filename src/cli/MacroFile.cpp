/*
 * Takes one macro group out of a macro file and checks that it fits the mouse. Reader errors are
 * passed through unchanged; with --group the name must match exactly, and without it the file must
 * hold exactly one group. The chosen group then needs at least one item and no more than the
 * mouse's macro record holds.
 */
#include "cli/MacroFile.h"

#include "config/Utf8Text.h"
#include "frontend/MacroFileReader.h"

#include <pugixml.hpp>

#include <algorithm>

namespace {

// The limit follows the item count of the mouse's macro record.
constexpr std::size_t kMacroItemLimit = macrokey_dat_t::kItemCount;

MacroFileResult failure(const std::filesystem::path& path, const std::string& reason)
{
    return MacroFileResult{false, {}, "macro file " + path.string() + ": " + reason};
}

std::string namesOf(const std::vector<MacroFileGroup>& groups)
{
    std::string names;
    for (const MacroFileGroup& group : groups) {
        names += (names.empty() ? "\"" : ", \"") + pugi::as_utf8(group.name) + "\"";
    }
    return names;
}

}  // namespace

MacroFileResult readMacroFile(const std::filesystem::path& path, const std::optional<std::string>& group)
{
    MacroFileRead read = readMacroFileGroups(path);
    if (read.problem != MacroFileProblem::None) {
        return MacroFileResult{false, {}, read.error};
    }
    const MacroFileGroup* chosen = nullptr;
    if (group) {
        // The name is compared after conversion to wide text, exactly and case-sensitively.
        const std::wstring wanted = wideFromUtf8(*group);
        const auto named = std::ranges::find_if(read.groups, [&](const MacroFileGroup& g) { return g.name == wanted; });
        if (named == read.groups.end()) {
            // The message lists the file's group names when it has any.
            return failure(path, "has no macro named \"" + *group + "\"" +
                                     (read.groups.empty() ? std::string() : " (it has " + namesOf(read.groups) + ")"));
        }
        chosen = &*named;
    } else if (read.groups.size() == 1) {
        chosen = &read.groups.front();
    } else if (read.groups.empty()) {
        return failure(path, "has no items");
    } else {
        // Several groups and no --group is refused instead of guessing, and the message names each
        // group.
        return failure(path, "holds " + std::to_string(read.groups.size()) + " macros (" + namesOf(read.groups) +
                                 "); name one with --group NAME");
    }
    // Reached also with a named group that exists but is empty.
    if (chosen->items.empty()) {
        return failure(path, "has no items");
    }
    // A file with more items than the mouse keeps is refused, not cut short.
    if (chosen->items.size() > kMacroItemLimit) {
        return failure(path, "has " + std::to_string(chosen->items.size()) + " items; the mouse keeps at most " +
                                 std::to_string(kMacroItemLimit));
    }
    return MacroFileResult{true, MacroFile{chosen->name, chosen->repeat, chosen->items}, {}};
}
