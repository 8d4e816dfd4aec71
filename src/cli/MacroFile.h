#pragma once

#include "shape/Records.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The macro mousectl gives a button: one group of a macro file (the format
// the editor exports, frontend/MacroFileReader.h).
struct MacroFile {
    std::wstring name;
    int32_t repeat = 1;
    std::vector<MacroItem> items;
};

struct MacroFileResult {
    bool ok = false;
    MacroFile macro;
    std::string error;  // one line, when not ok
};

// Reads the file with the editor's checks and takes the group named `group`
// (exactly), or the file's only group when `group` is none. The group needs
// one to 60 items, as many as the mouse keeps.
MacroFileResult readMacroFile(const std::filesystem::path& path, const std::optional<std::string>& group = std::nullopt);
