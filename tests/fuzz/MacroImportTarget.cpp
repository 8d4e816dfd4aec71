// A macro-group file the user imports into the macro editor: from another
// machine, another version, or not a macro file at all. What reads must
// join the library under names of its own and survive an export unchanged.
// Naming must stay linear: the groups read are also imported many times
// over into a library that already holds their names, which must finish
// in a time no user would call a freeze.

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "FuzzScratch.h"
#include "FuzzTarget.h"

#include "ui/MacroFile.h"

#include <chrono>
#include <set>
#include <string>
#include <vector>

namespace {

// Enough copies that a search per name that rescans the library would take
// many seconds, while a linear one takes milliseconds.
constexpr std::size_t kCopiedGroups = 20000;
constexpr auto kImportLimit = std::chrono::seconds(3);

void checkLargeImport(const std::vector<MacroGroup>& imported)
{
    if (imported.empty())
        return;
    std::vector<MacroGroup> many;
    many.reserve(kCopiedGroups);
    while (many.size() < kCopiedGroups)
        many.push_back(MacroGroup{imported[many.size() % imported.size()].name, {}});
    std::vector<MacroGroup> library = many;
    const auto start = std::chrono::steady_clock::now();
    appendImportedGroups(library, many);
    fuzzRequire(std::chrono::steady_clock::now() - start < kImportLimit, "a large import finishes quickly");
    std::set<std::wstring> names;
    for (std::size_t i = kCopiedGroups; i < library.size(); ++i)
        names.insert(library[i].name);
    fuzzRequire(names.size() == kCopiedGroups, "every imported copy has a name of its own");
}

} // namespace

FUZZ_TARGET(macro_import)
{
    const std::filesystem::path file = fuzzScratchDirectory() / "import.xml";
    writeScratchFile(file, fuzzText(data, size));
    std::vector<MacroGroup> imported{MacroGroup{L"untouched", {}}};
    const MacroFileResult result = readMacroFile(file, imported);
    if (result != MacroFileResult::Ok) {
        fuzzRequire(imported.size() == 1 && imported.front().name == L"untouched",
                    "a file that is not read leaves the groups alone");
        return;
    }

    std::vector<MacroGroup> library{MacroGroup{L"mine", {}}, MacroGroup{L"mine (2)", {}}};
    appendImportedGroups(library, imported);
    fuzzRequire(library.size() == 2 + imported.size(), "every imported group joins the library");
    std::set<std::wstring> names;
    for (const MacroGroup& group : library)
        names.insert(group.name);
    fuzzRequire(names.size() == library.size(), "no two groups of the library share a name");
    for (std::size_t i = 0; i < imported.size(); ++i)
        fuzzRequire(library[2 + i].items == imported[i].items, "imported steps are kept as read");

    const std::filesystem::path exported = fuzzScratchDirectory() / "export.xml";
    fuzzRequire(writeMacroFile(exported, imported), "imported groups can be exported");
    std::vector<MacroGroup> again;
    fuzzRequire(readMacroFile(exported, again) == MacroFileResult::Ok, "an exported file reads");
    fuzzRequire(again == imported, "groups survive an export and import unchanged");

    checkLargeImport(imported);
}
