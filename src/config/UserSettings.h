#pragma once

#include <filesystem>
#include <string>

// Name of the user's own settings file, in the directory of the profile files.
inline constexpr char kUserSettingsFileName[] = "settings.xml";

// What a user may choose for themselves, over config.xml (which describes the
// mouse and is shared by every user):
//
//   <settings language="cn"/>
//
// Only the language, for now; anything else in the file is ignored, so the
// mouse to look for and the assignable keys stay config.xml's.
struct UserSettings {
    std::wstring language;  // empty: the file names none
};

// Reads the settings file from `directory`. A missing file gives the
// defaults; a file that cannot be read or parsed, or whose top element is not
// <settings>, is told with one line on stderr naming it and gives the defaults.
UserSettings loadUserSettings(const std::filesystem::path& directory);
