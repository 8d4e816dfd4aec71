#include "ui/MacroFile.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>

#include "config/AtomicFile.h"
#include "config/BoundedFile.h"
#include "config/TextToInt.h"
#include "config/UniqueNames.h"
#include "config/Utf8Text.h"
#include "config/XmlFile.h"

namespace {

constexpr char kRootElement[] = "macro";
constexpr char kGroupElement[] = "group";
constexpr char kItemElement[] = "item";
constexpr int kDecimal = 10;

class StringWriter : public pugi::xml_writer {
public:
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
    std::string text;
};

void addUnsigned(pugi::xml_node& node, const char* name, int32_t value)
{
    node.append_attribute(name).set_value(static_cast<unsigned int>(static_cast<uint32_t>(value)));
}

// Codes, states and delays are written unsigned; reading them back the same
// way gives the original signed value.
int32_t readUnsigned(const pugi::xml_node& node, const char* name)
{
    return static_cast<int32_t>(textToULong(wideFromUtf8(node.attribute(name).value()), kDecimal));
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
    document.save(writer, "\t", pugi::format_default, pugi::encoding_utf8);
    return writeFileAtomically(path, writer.text, {}, failure);
}

MacroFileResult readMacroFile(const std::filesystem::path& path, std::vector<MacroGroup>& groups, std::string* reason)
{
    const FileReadResult file = readRegularFile(path, kUserFileLimit);
    std::string failure = file.reason;
    pugi::xml_document document;
    if (file.status != FileReadStatus::Read || !parseXmlText(file.contents, document, failure)) {
        if (reason != nullptr) {
            *reason = std::move(failure);
        }
        return MacroFileResult::Unreadable;
    }
    const pugi::xml_node root = document.document_element();
    if (std::string_view(root.name()) != kRootElement) {
        return MacroFileResult::NotMacroFile;
    }
    std::vector<MacroGroup> read;
    for (const pugi::xml_node& groupNode : root.children(kGroupElement)) {
        MacroGroup group;
        group.name = wideFromUtf8(groupNode.attribute("name").value());
        for (const pugi::xml_node& itemNode : groupNode.children(kItemElement)) {
            MacroItem item;
            item.code = readUnsigned(itemNode, "code");
            item.state = readUnsigned(itemNode, "state");
            item.delay = readUnsigned(itemNode, "delay");
            item.name = wideFromUtf8(itemNode.attribute("name").value());
            group.items.push_back(std::move(item));
        }
        read.push_back(std::move(group));
    }
    groups = std::move(read);
    return MacroFileResult::Ok;
}

void appendImportedGroups(std::vector<MacroGroup>& library, const std::vector<MacroGroup>& imported)
{
    UniqueNames names;
    for (const MacroGroup& group : library) {
        names.markTaken(group.name);
    }
    library.reserve(library.size() + imported.size());
    for (const MacroGroup& group : imported) {
        MacroGroup renamed = group;
        renamed.name = names.claim(group.name);
        library.push_back(std::move(renamed));
    }
}
