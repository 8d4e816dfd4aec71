/*
 * Turns a coords XML file into the button picture's items. loadCoordsFile loads the file under a
 * size limit, readCoordItems makes one item per element child of "positions", and parseCoordRect
 * turns each "rect" attribute into edges. An absent attribute gets a default: id -1, index -1,
 * value and colours 0, and an empty name.
 */
#include "ui/widgets/CoordsFile.h"

#include "ui/widgets/DecimalList.h"

#include "config/ProgramName.h"
#include "config/Utf8Text.h"
#include "config/XmlFile.h"

#include <pugixml.hpp>

#include <array>
#include <cstdio>
#include <cstdint>
#include <string>

namespace {

std::wstring wideText(const char* utf8)
{
    return wideFromUtf8(utf8);
}

} // namespace

CoordRect parseCoordRect(std::wstring_view text)
{
    // Spaces are stripped so that "10, 20, 30, 40" reads the same as "10,20,30,40".
    std::wstring compact;
    for (const wchar_t c : text) {
        if (c != L' ')
            compact.push_back(c);
    }
    // The fields start at zero, so any field that is not read stays 0.
    std::array<std::int32_t, 4> fields{};
    scanDecimalList(compact, fields);
    const auto [left, top, width, height] = fields;
    // Right and bottom wrap like the 32-bit sums they are, instead of overflowing.
    const auto wrappedSum = [](std::int32_t a, std::int32_t b) {
        // For example, left 2147483647 with width 1 gives right -2147483648.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
    };
    // "10,20,30,40" gives left 10, top 20, right 40, bottom 60.
    return CoordRect{left, top, wrappedSum(left, width), wrappedSum(top, height)};
}

CoordButtonItems readCoordItems(const pugi::xml_document& document)
{
    CoordButtonItems items;
    for (const pugi::xml_node child : document.child("positions").children()) {
        if (child.type() != pugi::node_element)
            continue;
        CoordButtonItem item;
        item.id = child.attribute("id").as_int(-1);
        item.value = child.attribute("value").as_int(0);
        item.index = child.attribute("index").as_int(-1);
        item.name = wideText(child.attribute("name").as_string());
        item.bground = child.attribute("bground").as_uint(0);
        item.fground = child.attribute("fground").as_uint(0);
        item.rect = parseCoordRect(wideText(child.attribute("rect").as_string()));
        // Items without an id all share key -1, so only the last of them is kept.
        items.insert_or_assign(item.id, std::move(item));
    }
    return items;
}

CoordButtonItems loadCoordsFile(const std::filesystem::path& path)
{
    pugi::xml_document document;
    // The layout names the file, so a missing one is a fault of the package too.
    switch (loadXmlFile(path, document, nullptr, kResourceFileLimit)) {
    case XmlLoadResult::Loaded:
        break;
    case XmlLoadResult::Missing:
        std::fprintf(stderr, "%s: cannot read %s: the file is missing\n", programName().c_str(), path.c_str());
        return {};
    // A missing file is reported here; for an unreadable one this function prints nothing itself.
    case XmlLoadResult::Unreadable:
        return {};
    }
    return readCoordItems(document);
}
