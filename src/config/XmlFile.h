#pragma once

#include "config/BoundedFile.h"

#include <pugixml.hpp>

#include <filesystem>
#include <string>
#include <string_view>

enum class XmlLoadResult {
    Loaded,     // the file was read and parsed
    Missing,    // there is no file at the path
    Unreadable, // the file exists but could not be read, is not a regular file,
                // is larger than the limit or is not well-formed
};

// Parses the file with the library's default options and automatic encoding
// detection, after reading it with readRegularFile (at most `limit` bytes).
// An unreadable file is reported with one line on stderr,
// "<program>: cannot read <path>: <reason>", so that a user who mistyped it
// learns why it had no effect; for a parse error the reason names the line
// and column. A missing file prints nothing. `reason`, when given, receives
// the reason for an unreadable file.
XmlLoadResult loadXmlFile(const std::filesystem::path& path, pugi::xml_document& document,
                          std::string* reason = nullptr, std::size_t limit = kUserFileLimit);

// Parses text already read from `path`; on failure returns false and sets
// `reason` to "line L, column C: <the parser's description>".
bool parseXmlText(std::string_view text, pugi::xml_document& document, std::string& reason);
