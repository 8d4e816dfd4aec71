// A profile file as found beside the program: written by any version of it,
// edited by hand or cut short. Whatever loads must survive a save and load
// unchanged, and its macros must encode for the mouse.

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "FuzzScratch.h"
#include "FuzzTarget.h"

#include "config/ProfileStore.h"
#include "mouse/MacroEncoding.h"

#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>

namespace {

ProfileStore scratchStore()
{
    // Points loading and saving at the scratch folder and the mouse profile name, which is the
    // file the target has just written.
    ProfileStore store;
    store.fileName = kMouseProfileFileName;
    store.directory = fuzzScratchDirectory();
    return store;
}

std::string scratchFileBytes()
{
    // The file's whole content as raw bytes; a missing file reads as an empty string.
    std::ifstream in(fuzzScratchDirectory() / kMouseProfileFileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void checkEncodes(const RecordGroup& group)
{
    // Each group is encoded in both key modes, since the two modes may take different paths
    // through the encoder.
    for (const MacroKeyMode mode : {MacroKeyMode::TranslateToUsage, MacroKeyMode::Untranslated}) {
        const macrokey_dat_t slot = encodeMacro(group, mode);
        // For example, a repeat of 0x1234 must give the slot mode 0x34.
        fuzzRequire(slot.mode == static_cast<std::uint8_t>(group.repeat & 0xFF), "slot mode is the repeat's low byte");
        for (std::size_t i = 0; i < slot.items.size(); ++i) {
            // The delay-count bits of an item's timing; items past the group's own count must come
            // out as all zeros.
            const std::uint8_t count = slot.items[i].timing & kMacroDelayCountMask;
            if (i < group.items.size())
                fuzzRequire(count != 0, "a used item waits at least one step");
            else
                fuzzRequire(slot.items[i].key == 0 && slot.items[i].timing == 0, "unused items are zero");
        }
        // Called only to run the code path; its result is not checked.
        static_cast<void>(buttonFunctionCode(group, mode));
    }
}

void checkSelections(const ProfileStore& store)
{
    // Comparing pointers with the vector's bounds shows the selection points into the store
    // itself, not at a copy or a freed group.
    if (const ProfileGroup* selected = selectedProfileGroup(store))
        fuzzRequire(selected >= store.groups.data() && selected < store.groups.data() + store.groups.size(),
                    "the selected profile is one of the store's");
    if (const MacroGroup* macro = currentMacroGroup(store)) {
        const auto& macros = store.groups.front().macros;
        fuzzRequire(macro >= macros.data() && macro < macros.data() + macros.size(),
                    "the current macro is one of the first profile's");
    }
}

} // namespace

FUZZ_TARGET(profile_file)
{
    writeScratchFile(fuzzScratchDirectory() / kMouseProfileFileName, fuzzText(data, size));
    ProfileStore loaded = scratchStore();
    const bool parsed = loadProfileStore(loaded, kMouseProfileFileName);
    // The two flags must differ: a parsed file is never kept aside, and an unparsed one always is.
    fuzzRequire(parsed != loaded.keepUnreadableFile, "exactly the files that do not parse are kept aside");
    if (!parsed) {
        fuzzRequire(loaded.groups.empty(), "an unreadable file adds no profile");
        return;
    }
    checkSelections(loaded);
    fuzzRequire(loaded.groups.empty() || selectedProfileGroup(loaded) != nullptr,
                "a loaded selection names one of the profiles, so an assignment adds none");
    for (const ProfileGroup& group : loaded.groups) {
        for (const RecordGroup& record : group.records)
            checkEncodes(record);
        for (const MacroGroup& macro : group.macros)
            checkEncodes(RecordGroup{0, 0, group.param.repeat, macro.name, {}, macro.items});
    }

    fuzzRequire(saveProfileStore(loaded), "a loaded store can be saved");
    // The bytes of the first save are kept so the second save can be compared against them.
    const std::string saved = scratchFileBytes();
    ProfileStore reloaded = scratchStore();
    fuzzRequire(loadProfileStore(reloaded, kMouseProfileFileName), "a saved file loads");
    fuzzRequire(reloaded.sel == loaded.sel, "the selection survives a save");
    fuzzRequire(reloaded.groups == loaded.groups, "every profile survives a save unchanged");

    fuzzRequire(saveProfileStore(reloaded), "a reloaded store can be saved");
    // Byte-for-byte equality shows saving is stable: a second save of the reloaded store writes
    // exactly what the first save did.
    fuzzRequire(scratchFileBytes() == saved, "saving what was loaded from a saved file changes nothing");
}
