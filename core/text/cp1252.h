// Code page 1252 <-> UTF-8. The core keeps its texts in code page 1252 (the
// settings file, the vocabularies); a front end that works in Unicode
// converts at its edge with these.
#pragma once

#include <string>
#include <string_view>

namespace dedevuru {

// Every byte is a character: 0x80-0x9F by the code page's table; the five
// bytes the code page leaves undefined (81, 8D, 8F, 90, 9D) map to the C1
// controls of the same number, as Windows does, so no byte is lost.
std::string Cp1252ToUtf8(std::string_view text);
// Characters that code page 1252 cannot hold become `replacement`; so do
// invalid UTF-8 sequences (one replacement per bad byte).
std::string Utf8ToCp1252(std::string_view text, char replacement = '?');
// True when the text is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool IsValidUtf8(std::string_view text);

// Folds the letters of code page 1252 to upper case (a-z, the accented
// letters E0-FE except F7, and 9A, 9C, 9E, FF).
std::string FoldCase1252(std::string_view text);

}  // namespace dedevuru
