/*
 * Reads an XML file through readRegularFile and parses it with pugixml, turning every failure into
 * one stderr line and a reason. parseXmlText also serves text read elsewhere and converts the
 * parser's byte offset into a line and a column.
 */
#include "config/XmlFile.h"

#include "config/ProgramName.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Always prints the line; out, when given, receives the reason without the program and path
// prefix.
XmlLoadResult reportUnreadable(const std::filesystem::path& path, const std::string& reason, std::string* out)
{
    std::fprintf(stderr, "%s: cannot read %s: %s\n", programName().c_str(), path.c_str(), reason.c_str());
    if (out != nullptr)
        *out = reason;
    return XmlLoadResult::Unreadable;
}

} // namespace

bool parseXmlText(std::string_view text, pugi::xml_document& document, std::string& reason)
{
    const pugi::xml_parse_result parsed =
        document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_auto);
    if (parsed)
        return true;
    // The offset is clamped to the text so that substr stays in range.
    const auto offset = static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(
        parsed.offset, 0, static_cast<std::ptrdiff_t>(text.size())));
    const std::string_view before = text.substr(0, offset);
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    const std::size_t lineStart = before.rfind('\n');
    const std::size_t column = offset - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
    reason = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + parsed.description();
    return false;
}

XmlLoadResult loadXmlFile(const std::filesystem::path& path, pugi::xml_document& document, std::string* reason,
                          std::size_t limit)
{
    const FileReadResult file = readRegularFile(path, limit);
    switch (file.status) {
    // A missing file returns before anything is printed.
    case FileReadStatus::Missing:
        return XmlLoadResult::Missing;
    case FileReadStatus::Refused:
        return reportUnreadable(path, file.reason, reason);
    case FileReadStatus::Read:
        break;
    }
    std::string parseFailure;
    if (!parseXmlText(file.contents, document, parseFailure))
        return reportUnreadable(path, parseFailure, reason);
    return XmlLoadResult::Loaded;
}
