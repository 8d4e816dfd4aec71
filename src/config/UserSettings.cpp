/*
 * Reads the language attribute of the <settings> root in the settings file; every failure returns
 * a default UserSettings, so callers never need to check for an error.
 */
#include "config/UserSettings.h"

#include "config/ProgramName.h"
#include "config/Utf8Text.h"
#include "config/XmlFile.h"

#include <pugixml.hpp>

#include <cstdio>

UserSettings loadUserSettings(const std::filesystem::path& directory)
{
    UserSettings settings;
    // Without a directory, nothing is read, not even from the current directory.
    if (directory.empty()) {
        return settings;
    }
    const std::filesystem::path path = directory / kUserSettingsFileName;
    pugi::xml_document document;
    if (loadXmlFile(path, document) != XmlLoadResult::Loaded) {
        return settings;
    }
    const pugi::xml_node root = document.document_element();
    if (std::string_view(root.name()) != "settings") {
        std::fprintf(stderr, "%s: %s is not a settings file: its top element must be <settings>\n",
                     programName().c_str(), path.c_str());
        return settings;
    }
    // An absent attribute gives "", so language stays empty.
    settings.language = wideFromUtf8(root.attribute("language").value());
    return settings;
}
