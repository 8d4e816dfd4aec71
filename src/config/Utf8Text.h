#pragma once

#include <string>
#include <string_view>

// The one rule for text that crosses a file or the command line: names are
// kept whole. Each byte sequence that is not UTF-8 (a stray Latin-1 byte,
// an overlong form, an encoded surrogate, a truncated sequence) becomes one
// U+FFFD and the text after it stays. Decoding follows the "maximal
// subpart" practice, so one bad sequence never swallows the valid
// characters after it.
std::wstring wideFromUtf8(std::string_view utf8);

// UTF-8 of wide text. Code points that UTF-8 cannot carry (surrogates,
// values beyond U+10FFFF) and U+0000, which would end the text in a C
// string, are written as U+FFFD.
std::string utf8FromWide(std::wstring_view wide);

// The same text with every invalid sequence replaced as above.
std::string validUtf8(std::string_view utf8);
