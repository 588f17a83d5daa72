// Text primitives shared by the readers and writers: substrings, padding,
// trimming, the tokenizers, letter case. Texts are code page 1252 bytes;
// positions count from 1, and a position past the end means "used up".
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace dedevuru {

// The part of s from 0-based from, at most count bytes; empty past the end.
inline std::string_view Sub(std::string_view s, std::size_t from, std::size_t count = std::string_view::npos) {
    if (from >= s.size()) return {};
    return s.substr(from, count);
}
// s without spaces (character 32 only) at either end.
std::string_view StripSpaces(std::string_view s);

std::string PadRight(std::string_view text, int width);
std::string PadLeft(std::string_view text, int width);
std::string TrimSpaces(std::string_view text);

// Tokenizers: pos is 1-based and is advanced past what was read.
std::string NextWord(std::string_view line, int& pos);
std::string NextField(std::string_view line, int& pos, char delimiter);
// NextField as a view into the line, for loops that run per record.
std::string_view NextFieldView(std::string_view line, int& pos, char delimiter);
std::string FixedField(std::string_view line, int& pos, int width);
std::string WidthField(std::string_view line, int& pos, int width);

void ReplaceChar(char from, char to, std::string& text);
void BlankChar(char c, std::string& text);
// Turns every control character (bytes 00 to 1F: line ends, the end-of-data
// byte 1A, tabs) in text from 0-based from on into a space, so that a text
// taken from a source can sit in one line of a written file without ending
// it or being read as a separator. Returns whether any was turned.
bool BlankControls(std::string& text, std::size_t from = 0);

// Upper-cases the ASCII letters a..z only.
std::string FoldCase(std::string_view text);

}  // namespace dedevuru

// The number, coordinate, calendar and vocabulary units, for the readers and
// writers that use them all.
#include "core/text/calendar.h"
#include "core/text/coordtext.h"
#include "core/text/numparse.h"
#include "core/text/vocabulary.h"

