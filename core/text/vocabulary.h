// The Olex vocabularies: symbol names, colour words, layer codes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dedevuru {

// Olex symbols: 24 entries, 1-based; "|" separates the spellings of one symbol.
extern const char* const OlexSymbols[24];
constexpr int32_t kDefaultSymbol = 4;  // "Brunsirkel"
int32_t SymbolIndex(std::string_view name);
std::string SymbolName(int32_t index);

// The index of a colour name (letter case of a-z aside), 0 (black) for
// any other text.
int32_t ColourIndex(std::string_view name);
// name is one of the seven colour names (letter case of a-z aside).
bool IsColourName(std::string_view name);
std::string OlexColourWord(int32_t index);
std::string OlexColour(std::string_view name);

int32_t LayerMask(std::string_view codes);

}  // namespace dedevuru
