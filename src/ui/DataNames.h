#pragma once

#include <string>

// Names that come from data files rather than from layouts: the mouse
// picture's button names (its coordinates file) and the function keys and
// key combinations of config.xml. Every window shows them through this one
// rule, so the page's tooltips and the macro editor agree; their
// translations are kept in the context "names" of each language. A name
// without a translation (a key name, a user's own entry) shows as it is.
inline constexpr wchar_t kDataNamesContext[] = L"names";

std::wstring translatedDataName(const std::wstring& name);
