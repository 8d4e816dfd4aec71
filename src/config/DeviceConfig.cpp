/*
 * Fills a DeviceConfig from the device config file in a directory, parsed with pugixml. When the
 * file is missing or fails to load, the config is left untouched. Otherwise each of four top-level
 * elements, when present, feeds its part: the language text, the USB identifiers, and the lists of
 * function and combination keys, built from their element children's UTF-8 attribute text.
 */
#include "config/DeviceConfig.h"

#include "config/CombKeySteps.h"
#include "config/TextToInt.h"
#include "config/Utf8Text.h"
#include "config/XmlFile.h"

#include <pugixml.hpp>

#include <cstdint>
#include <string>

namespace {

constexpr int kHexadecimal = 16;
constexpr int kDecimal = 10;

// A missing attribute has an empty value in pugixml, so it yields an empty string.
std::wstring text(const pugi::xml_attribute& attribute)
{
    return wideFromUtf8(attribute.value());
}

// Lets the key loops skip text, comments and other non-element children.
bool isElement(const pugi::xml_node& node)
{
    return node.type() == pugi::node_element;
}

void loadUsbInfo(const pugi::xml_node& usb, UsbInfo& info)
{
    // All four identifiers are read as hexadecimal text.
    info.vid = textToLong(text(usb.attribute("vid")), kHexadecimal);
    info.pid = textToLong(text(usb.attribute("pid")), kHexadecimal);
    info.interface = textToLong(text(usb.attribute("interface")), kHexadecimal);
    info.subdevice = textToLong(text(usb.attribute("subdevice")), kHexadecimal);
}

void loadFuncKeys(const pugi::xml_node& funkey, FuncKeyListShape& list)
{
    for (const pugi::xml_node& child : funkey.children()) {
        if (!isElement(child))
            continue;
        MacroFuncKey key;
        key.name = text(child.attribute("name"));
        // A function key without a name is dropped before its other attributes are read.
        if (key.name.empty())
            continue;
        key.path = text(child.attribute("path"));
        key.argm = text(child.attribute("argm"));
        // The code is read unsigned; "-1" keeps the 32-bit pattern of -1.
        key.code = static_cast<std::int32_t>(textToULong(text(child.attribute("code")), kDecimal));
        list.appendOne(key);
    }
}

void loadCombKeys(const pugi::xml_node& combkey, CombKeyListShape& list)
{
    for (const pugi::xml_node& child : combkey.children()) {
        if (!isElement(child))
            continue;
        MacroCombKey key;
        key.name = text(child.attribute("name"));
        // Unlike function keys, a combination key is kept even with an empty name; its steps are
        // parsed only when a code attribute exists.
        if (const pugi::xml_attribute code = child.attribute("code"))
            key.keys = parseCombKeySteps(text(code));
        list.appendOne(key);
    }
}

} // namespace

void loadDeviceConfig(DeviceConfig& config, const std::filesystem::path& directory)
{
    pugi::xml_document document;
    if (loadXmlFile(directory / kDeviceConfigFileName, document) != XmlLoadResult::Loaded)
        return;

    // The elements stand at the top level of the document; the first of each name counts.
    if (const pugi::xml_node local = document.child("local"))
        config.language.current() = text(local.attribute("language"));
    if (const pugi::xml_node usb = document.child("usb"))
        loadUsbInfo(usb, config.usbInfo.current());
    if (const pugi::xml_node funkey = document.child("funkey"))
        loadFuncKeys(funkey, config.funcKeys);
    if (const pugi::xml_node combkey = document.child("combkey"))
        loadCombKeys(combkey, config.combKeys);
}
