// Message texts made to fit a box on the screen: the system's boxes wrap
// only at blanks, so a long path would make them wider than the screen.
#pragma once

#include <cstddef>
#include <string>

namespace dedevuru::win {

// Breaks every line of text longer than width characters: after the last
// folder separator (or blank) that keeps the piece within width, else at
// width. Nothing is left out; shorter lines and the line ends stay.
std::wstring WrapLongLines(const std::wstring& text, std::size_t width);

// The width in characters the boxes wrap to.
constexpr std::size_t kBoxLineWidth = 80;

}  // namespace dedevuru::win
