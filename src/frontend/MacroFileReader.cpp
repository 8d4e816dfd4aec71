/*
 * Reads user macro files into groups of key steps, and refuses a whole file on its first fault.
 * readMacroFileGroups reads the file, parses the XML and checks for a <macro> root. It then passes
 * either the root itself (the one-macro form) or each <group> child to GroupReader, which writes
 * into the shared MacroFileRead. Every failure sets problem, cause and a one-line error naming the
 * file, and leaves no groups.
 */
#include "frontend/MacroFileReader.h"

#include "config/BoundedFile.h"
#include "config/Utf8Text.h"
#include "config/XmlFile.h"
#include "mouse/KeyUsage.h"
#include "mouse/MacroEncoding.h"

#include <pugixml.hpp>

#include <optional>
#include <string_view>

namespace {

constexpr char kRootElement[] = "macro";
constexpr char kGroupElement[] = "group";
// Codes are checked against 1..0xFFFF before the key lookup.
constexpr long long kCodeMax = 0xFFFF;

// A whole decimal or 0x-hex number within [low, high]; none otherwise.
std::optional<long long> numberIn(std::string_view text, long long low, long long high)
{
    if (text.empty()) {
        return std::nullopt;
    }
    // Only '-' is taken as a sign; "+5" fails on the '+' as a non-digit.
    const bool negative = text.front() == '-';
    std::string_view digits = negative ? text.substr(1) : text;
    int base = 10;
    // More than two characters are needed for hex, so "0x" alone stays decimal and fails on the
    // 'x'.
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.remove_prefix(2);
    }
    // At most 12 digits keeps the value below 16^12 = 2^48, so value * base cannot overflow long
    // long.
    if (digits.empty() || digits.size() > 12) {
        return std::nullopt;
    }
    long long value = 0;
    for (const char c : digits) {
        int digit = -1;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        }
        if (digit < 0) {
            return std::nullopt;
        }
        value = value * base + digit;
    }
    value = negative ? -value : value;
    if (value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// An attribute within [low, high]; `fallback` when absent, none when out of range.
std::optional<long long> attributeIn(const pugi::xml_node& node, const char* name, long long low, long long high,
                                     long long fallback)
{
    const pugi::xml_attribute attribute = node.attribute(name);
    // An attribute that is present but empty or malformed gives none, and only an absent one gives
    // the fallback.
    return attribute ? numberIn(attribute.value(), low, high) : std::optional<long long>(fallback);
}

struct GroupReader {
    const std::filesystem::path& path;
    MacroFileRead& result;

    // Clears groups, so a file with one bad item yields none of the groups read before it.
    bool refuse(const std::string& where, const std::string& reason)
    {
        result.problem = MacroFileProblem::BadContents;
        result.cause = where + reason;
        result.error = "macro file " + path.string() + ": " + result.cause;
        result.groups.clear();
        return false;
    }

    // The group held by `node`: its items are its element children.
    bool read(const pugi::xml_node& node, const std::string& where)
    {
        MacroFileGroup group;
        // A group without a name attribute gets an empty name.
        group.name = wideFromUtf8(node.attribute("name").value());
        const std::optional<long long> repeat = attributeIn(node, "repeat", kMacroRepeatMin, kMacroRepeatMax, 1);
        if (!repeat) {
            return refuse(where, "repeat must be " + std::to_string(kMacroRepeatMin) + " to " +
                                         std::to_string(kMacroRepeatMax));
        }
        group.repeat = static_cast<int32_t>(*repeat);
        std::size_t number = 0;
        // Text and comment children are skipped, and every element child counts as an item
        // whatever its name.
        for (const pugi::xml_node& itemNode : node.children()) {
            if (itemNode.type() != pugi::node_element) {
                continue;
            }
            // The prefix reads like "group 2, item 3: "; items are numbered from 1 over element
            // children only.
            const std::string item = where + "item " + std::to_string(++number) + ": ";
            const std::optional<long long> code =
                itemNode.attribute("code") ? attributeIn(itemNode, "code", 1, kCodeMax, 0) : std::nullopt;
            // A code in range that lookupKeyUsage maps to 0 is not a keyboard key and is refused.
            if (!code || lookupKeyUsage(static_cast<int>(*code)) == 0) {
                return refuse(item, "needs a key code of a keyboard key");
            }
            const std::optional<long long> state = attributeIn(itemNode, "state", 0, 1, 0);
            if (!state) {
                return refuse(item, "state must be 0 (press) or 1 (release)");
            }
            const std::optional<long long> delay = attributeIn(itemNode, "delay", 0, kMacroDelayLimit, 0);
            if (!delay) {
                return refuse(item, "delay must be 0 to " + std::to_string(kMacroDelayLimit) +
                                        " milliseconds (the longest the mouse keeps)");
            }
            MacroItem step;
            step.code = static_cast<int32_t>(*code);
            step.state = static_cast<int32_t>(*state);
            step.delay = static_cast<int32_t>(*delay);
            // An explicit name wins, even an empty one; otherwise the key table's name, if any.
            if (const pugi::xml_attribute name = itemNode.attribute("name")) {
                step.name = wideFromUtf8(name.value());
            } else if (const wchar_t* keyName = lookupKeyName(step.code)) {
                step.name = keyName;
            }
            group.items.push_back(std::move(step));
        }
        result.groups.push_back(std::move(group));
        return true;
    }
};

}  // namespace

MacroFileRead readMacroFileGroups(const std::filesystem::path& path)
{
    MacroFileRead result;
    // `lead` introduces the cause in the one-line error only.
    const auto refuse = [&](MacroFileProblem problem, std::string cause, const std::string& lead = {}) {
        result.problem = problem;
        result.cause = std::move(cause);
        result.error = "macro file " + path.string() + ": " + lead + result.cause;
        return result;
    };
    // A missing file also fails here, as Unreadable with the reader's reason.
    const FileReadResult file = readRegularFile(path, kUserFileLimit);
    if (file.status != FileReadStatus::Read) {
        return refuse(MacroFileProblem::Unreadable, file.reason, "cannot be read: ");
    }
    pugi::xml_document document;
    std::string malformed;
    if (!parseXmlText(file.contents, document, malformed)) {
        // No lead here: the parser's reason already begins with "line L, column C".
        return refuse(MacroFileProblem::Unreadable, malformed);
    }
    const pugi::xml_node root = document.document_element();
    if (std::string_view(root.name()) != kRootElement) {
        return refuse(MacroFileProblem::NotMacroFile, "its top-level element is not <macro>");
    }
    GroupReader reader{path, result};
    if (!root.child(kGroupElement)) {
        // The one-macro form: the top-level element is the group. Without
        // any child it is a file of no groups, as the editor exports it.
        if (root.find_child([](const pugi::xml_node& node) { return node.type() == pugi::node_element; })) {
            // Its result is not needed: a refusal is already recorded in result.
            reader.read(root, "");
        }
        return result;
    }
    std::size_t number = 0;
    for (const pugi::xml_node& groupNode : root.children(kGroupElement)) {
        // The first refused group ends the loop, and refuse has already cleared the groups.
        if (!reader.read(groupNode, "group " + std::to_string(++number) + ", ")) {
            break;
        }
    }
    return result;
}
