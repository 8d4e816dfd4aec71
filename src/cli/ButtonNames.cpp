/*
 * Reads the button coordinates file under the given directory into a map from each <positions>
 * child element's id to its name attribute, as wide text. An unreadable file gives an empty map,
 * and a repeated id keeps the last name.
 */
#include "cli/ButtonNames.h"

#include "config/Utf8Text.h"
#include "config/XmlFile.h"

#include <pugixml.hpp>

std::map<int, std::wstring> loadButtonNames(const std::filesystem::path& applicationDirectory)
{
    std::map<int, std::wstring> names;
    pugi::xml_document document;
    if (loadXmlFile(applicationDirectory / kButtonCoordsFile, document, nullptr, kResourceFileLimit) !=
        XmlLoadResult::Loaded) {
        return names;
    }
    for (const pugi::xml_node& button : document.child("positions").children()) {
        const pugi::xml_attribute id = button.attribute("id");
        if (button.type() == pugi::node_element && id) {
            names.insert_or_assign(id.as_int(), wideFromUtf8(button.attribute("name").value()));
        }
    }
    return names;
}
