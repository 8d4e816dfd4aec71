#pragma once

#include "shape/Records.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The macro file the editor exports and mousectl reads:
//     <macro>
//         <group name="copy" repeat="1">
//             <item code="162" state="0" delay="30" name="CtrlLeft"/>
//             ...
//         </group>
//     </macro>
// A file of the earlier one-macro form, items straight under the top-level
// "macro" element with its "name" and "repeat", reads as one group.

// How often a macro may run: the mouse keeps the count in one byte, and a
// count of 0 would run it never.
inline constexpr int kMacroRepeatMin = 1;
inline constexpr int kMacroRepeatMax = 255;

struct MacroFileGroup {
    std::wstring name;
    int32_t repeat = 1;  // "repeat", kMacroRepeatMin to kMacroRepeatMax; 1 when absent
    std::vector<MacroItem> items;

    bool operator==(const MacroFileGroup&) const = default;
};

enum class MacroFileProblem {
    None,
    Unreadable,    // missing, not a regular file, too large, unreadable or not well-formed XML
    NotMacroFile,  // well-formed, but its top-level element is not "macro"
    BadContents,   // a value the mouse cannot take
};

struct MacroFileRead {
    MacroFileProblem problem = MacroFileProblem::None;
    std::string cause;  // why the file was refused, unless None
    std::string error;  // one line naming the file and the cause, unless None
    std::vector<MacroFileGroup> groups;
};

// Reads and checks every group: each item has a key code the key table gives
// a keyboard usage, state 0 (press) or 1 (release) and a delay of 0 to
// kMacroDelayLimit milliseconds; repeat is 1 to 255. An item without "name"
// takes the key table's name. No groups at all is a valid, empty file.
MacroFileRead readMacroFileGroups(const std::filesystem::path& path);
