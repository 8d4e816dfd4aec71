/*
 * Turns a ProfileStore into XML text with pugixml and saves it, all in memory first: serialize
 * builds one document, with a profile root, one group per profile, and param, macro and record
 * children, then renders it into a string. saveProfileStore hands that string to
 * writeFileAtomically together with a step that, when loading flagged the old file as unreadable,
 * first moves that file aside. The store is changed only by that step, which sets keptAsideAs and
 * clears keepUnreadableFile.
 */
#include "config/AtomicFile.h"
#include "config/ProfileFile.h"
#include "config/ProfileStore.h"
#include "config/Utf8Text.h"

#include <pugixml.hpp>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

// The written layout: an XML declaration without encoding on its own line,
// one element per line indented by one tab per level, empty elements in the
// empty-element form, UTF-8 without byte-order mark, attributes in a fixed
// order. Item codes, states and delays are written unsigned, every other
// integer signed.

namespace {

constexpr char kIndent[] = "\t";

// Collects pugixml's output in one string, so the whole document is rendered before
// writeFileAtomically receives it.
class StringWriter : public pugi::xml_writer {
public:
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }

    std::string text;
};

// Written as the plain signed value, so a sel or macroSel of -1 appears as "-1".
void addSigned(pugi::xml_node& node, const char* name, std::int32_t value)
{
    node.append_attribute(name).set_value(static_cast<int>(value));
}

// Reinterprets the bits as 32-bit unsigned, so a code of -1 is written as 4294967295 and 65 stays
// 65.
void addUnsigned(pugi::xml_node& node, const char* name, std::int32_t value)
{
    node.append_attribute(name).set_value(static_cast<unsigned int>(static_cast<std::uint32_t>(value)));
}

// Goes through utf8FromWide, so U+0000, surrogates and values beyond U+10FFFF in a name are
// written as U+FFFD; pugixml escapes markup characters in the value.
void addText(pugi::xml_node& node, const char* name, const std::wstring& value)
{
    node.append_attribute(name).set_value(utf8FromWide(value).c_str());
}

// The call order fixes the attribute order code, state, delay, name on every item element.
void writeItems(pugi::xml_node& parent, const std::vector<MacroItem>& items)
{
    for (const MacroItem& item : items) {
        pugi::xml_node node = parent.append_child("item");
        addUnsigned(node, "code", item.code);
        addUnsigned(node, "state", item.state);
        addUnsigned(node, "delay", item.delay);
        addText(node, "name", item.name);
    }
}

void writeParam(pugi::xml_node& parent, const ProfileParam& param)
{
    pugi::xml_node node = parent.append_child("param");
    addSigned(node, "page", param.page);
    addSigned(node, "repeat", param.repeat);
    addSigned(node, "dlmode", param.dlmode);
    addSigned(node, "delay", param.delay);
    addSigned(node, "media", param.media);
    addSigned(node, "function", param.function);
    addSigned(node, "skcode", param.skcode);
}

// The macro element and its sel are written even for a profile with no macros; writeRecords
// likewise always writes a record element.
void writeMacros(pugi::xml_node& parent, const ProfileGroup& group)
{
    pugi::xml_node macro = parent.append_child("macro");
    addSigned(macro, "sel", group.macroSel);
    for (const MacroGroup& macroGroup : group.macros) {
        pugi::xml_node node = macro.append_child("group");
        addText(node, "name", macroGroup.name);
        writeItems(node, macroGroup.items);
    }
}

void writeRecords(pugi::xml_node& parent, const ProfileGroup& group)
{
    pugi::xml_node record = parent.append_child("record");
    for (const RecordGroup& recordGroup : group.records) {
        pugi::xml_node node = record.append_child("group");
        addSigned(node, "code", recordGroup.code);
        addSigned(node, "page", recordGroup.page);
        addSigned(node, "repeat", recordGroup.repeat);
        addText(node, "name", recordGroup.name);
        addText(node, "group", recordGroup.group);
        writeItems(node, recordGroup.items);
    }
}

// Profiles, macros, records and items keep their vector order, so a later load sees them as they
// stand in memory.
std::string serialize(const ProfileStore& store)
{
    pugi::xml_document document;
    pugi::xml_node profile = document.append_child("profile");
    addSigned(profile, "sel", store.sel);
    for (const ProfileGroup& group : store.groups) {
        pugi::xml_node node = profile.append_child("group");
        addSigned(node, "id", group.id);
        addText(node, "name", group.name);
        writeParam(node, group.param);
        writeMacros(node, group);
        writeRecords(node, group);
    }
    StringWriter writer;
    // The tab indent and format_default give one element per line, indented one tab per level.
    document.save(writer, kIndent, pugi::format_default, pugi::encoding_utf8);
    return std::move(writer.text);
}

} // namespace

bool saveProfileStore(ProfileStore& store, std::string* failure)
{
    // The same path is both the one written and the one checked for an unreadable file to move
    // aside.
    const std::filesystem::path path = profileFilePath(store, store.fileName);
    // A file that could not be read at load time is moved aside, not
    // replaced; through a symbolic link, the file it points to.
    const auto keepUnreadable = [&] {
        // With nothing flagged, this step does nothing and lets the write go on.
        if (!store.keepUnreadableFile)
            return true;
        const std::filesystem::path destination = saveDestination(path, failure);
        // An empty destination leaves the unreadable file where it is, and this step reports
        // false.
        if (destination.empty())
            return false;
        // errno is read in the message right after the failed move, before any other call can
        // change it.
        if (!moveFileAside(destination, &store.keptAsideAs)) {
            if (failure != nullptr)
                *failure = "cannot keep the unreadable file " + destination.string() + " aside: "
                    + std::strerror(errno);
            return false;
        }
        // The flag is cleared only after a successful move, so a failed attempt tries the move
        // again at the next save, and later saves replace the file normally.
        store.keepUnreadableFile = false;
        return true;
    };
    // serialize runs before writeFileAtomically is entered, as an argument, so the text is
    // complete before any file is touched.
    return writeFileAtomically(path, serialize(store), keepUnreadable, failure);
}
