#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "config/ProfileStore.h"

// Macro-group files for export and import: a "macro" element holding one
// "group" (attribute "name") per macro group and one "item" ("code",
// "state", "delay", "name") per step, as in the profile file.

// Writes the groups to `path`, replacing it atomically; false on failure,
// with why in `failure` when given.
bool writeMacroFile(const std::filesystem::path& path, const std::vector<MacroGroup>& groups,
                    std::string* failure = nullptr);

enum class MacroFileResult {
    Ok,
    Unreadable,    // missing, not a regular file, too large, unreadable or not well-formed XML
    NotMacroFile,  // well-formed, but its root is not a "macro" element
    BadContents,   // an item the mouse cannot take (frontend/MacroFileReader.h)
};

// Reads the groups of a macro file with mousectl's reader and checks (a
// file of mousectl's one-macro form is one group); `groups` is filled only on
// Ok. For a file that cannot be used `reason`, when given, says why.
MacroFileResult readMacroFile(const std::filesystem::path& path, std::vector<MacroGroup>& groups,
                              std::string* reason = nullptr);

// Appends `imported` to `library`, renaming groups whose name is taken to
// the first free of "name (2)", "name (3)", ... ; linear in the groups.
void appendImportedGroups(std::vector<MacroGroup>& library, const std::vector<MacroGroup>& imported);
