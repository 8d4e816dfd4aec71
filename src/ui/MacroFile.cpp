/*
 * Writes and reads a macro library as XML. writeMacroFile builds a "macro" root with one "group"
 * element for each group and one "item" element for each step, turns it into UTF-8 text and writes
 * the file atomically. readMacroFile leaves the parsing to readMacroFileGroups and maps its
 * problem to a MacroFileResult. appendImportedGroups adds imported groups under names claimed
 * against the library's.
 */
#include "ui/MacroFile.h"

#include <pugixml.hpp>

#include <cstdint>

#include "config/AtomicFile.h"
#include "config/UniqueNames.h"
#include "config/Utf8Text.h"
#include "frontend/MacroFileReader.h"

namespace {

constexpr char kRootElement[] = "macro";
constexpr char kGroupElement[] = "group";
constexpr char kItemElement[] = "item";

class StringWriter : public pugi::xml_writer {
public:
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
    std::string text;
};

void addUnsigned(pugi::xml_node& node, const char* name, int32_t value)
{
    // Values go through uint32_t, so -1 is written as 4294967295.
    node.append_attribute(name).set_value(static_cast<unsigned int>(static_cast<uint32_t>(value)));
}

}  // namespace

bool writeMacroFile(const std::filesystem::path& path, const std::vector<MacroGroup>& groups, std::string* failure)
{
    pugi::xml_document document;
    pugi::xml_node root = document.append_child(kRootElement);
    for (const MacroGroup& group : groups) {
        pugi::xml_node groupNode = root.append_child(kGroupElement);
        groupNode.append_attribute("name").set_value(utf8FromWide(group.name).c_str());
        for (const MacroItem& item : group.items) {
            pugi::xml_node itemNode = groupNode.append_child(kItemElement);
            addUnsigned(itemNode, "code", item.code);
            addUnsigned(itemNode, "state", item.state);
            addUnsigned(itemNode, "delay", item.delay);
            itemNode.append_attribute("name").set_value(utf8FromWide(item.name).c_str());
        }
    }
    StringWriter writer;
    // The whole document is built as text in memory, indented with tabs, before the single atomic
    // write.
    document.save(writer, "\t", pugi::format_default, pugi::encoding_utf8);
    return writeFileAtomically(path, writer.text, {}, failure);
}

MacroFileResult readMacroFile(const std::filesystem::path& path, std::vector<MacroGroup>& groups, std::string* reason)
{
    MacroFileRead read = readMacroFileGroups(path);
    // The cause is copied before the problem is checked, so it is set on every path, including
    // success.
    if (reason != nullptr) {
        *reason = read.cause;
    }
    switch (read.problem) {
    case MacroFileProblem::Unreadable:
        return MacroFileResult::Unreadable;
    case MacroFileProblem::NotMacroFile:
        return MacroFileResult::NotMacroFile;
    case MacroFileProblem::BadContents:
        return MacroFileResult::BadContents;
    case MacroFileProblem::None:
        break;
    }
    // The caller's groups are cleared only after a read succeeds; a failed read leaves them
    // unchanged.
    groups.clear();
    for (MacroFileGroup& group : read.groups) {
        groups.push_back(MacroGroup{std::move(group.name), std::move(group.items)});
    }
    return MacroFileResult::Ok;
}

void appendImportedGroups(std::vector<MacroGroup>& library, const std::vector<MacroGroup>& imported)
{
    // All of the library's names are marked taken before any imported group claims its name.
    UniqueNames names;
    for (const MacroGroup& group : library) {
        names.markTaken(group.name);
    }
    library.reserve(library.size() + imported.size());
    for (const MacroGroup& group : imported) {
        // Each imported group is copied, so `imported` stays unchanged.
        MacroGroup renamed = group;
        renamed.name = names.claim(group.name);
        library.push_back(std::move(renamed));
    }
}
