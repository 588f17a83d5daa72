// The Olex symbol, colour and layer vocabularies; see vocabulary.h.
#include "core/text/vocabulary.h"

#include <vector>

#include "core/text/fields.h"

namespace dedevuru {

// The order is the numbering: entry i is symbol i + 1, so moving an entry changes what stored
// numbers mean. A "|" separates accepted spellings, and the first is the one SymbolName returns.
// Literals such as "R\xF8" "d" are split because the d would otherwise be read as a further hex
// digit.
const char* const OlexSymbols[24] = {
    "Anker",
    "Bl\xE5kryss|Blakryss",
    "Bl\xE5ramme|Blaramme",
    "Brunsirkel",
    "Enfisk",
    "Fiskestim",
    "Flyvrak",
    "Garnstart",
    "Garnstopp",
    "Gr\xF8nnkryss|Gronnkryss",
    "Gr\xF8nnpyramide|Gronnpyramide",
    "Gr\xF8nnramme|Gronnramme",
    "Gulfare",
    "Gulkryss",
    "Gulpyramide",
    "Gulramme",
    "Kryss",
    "Notmerke",
    "Pyramide",
    "R\xF8" "dpyramide|Rodpyramide",
    "R\xF8" "dramme|Rodramme",
    "Sp\xF8rsm\xE5l|Sporsmal",
    "Vrak1",
    "Vrak2",
};

namespace {
// Folds ASCII letters only, so bytes such as E5 or F8 must match exactly in EqualFolded.
char FoldChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualFolded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldChar(a[i]) != FoldChar(b[i])) return false;
    return true;
}
}  // namespace

namespace {
// The view points into the literals of OlexSymbols, which live as long as the program; index
// counts from 1.
struct SymbolSpelling {
    std::string_view text;
    int32_t index;
};

// Every spelling of the symbols, split once and kept by length (no two are
// the same text): a mark file asks for each of its points.
using SpellingsByLength = std::vector<std::vector<SymbolSpelling>>;
const SpellingsByLength& SymbolSpellings() {
    // Built on the first call and kept. Slot n holds the spellings of n bytes: both halves of
    // entry 1 are 8 bytes long, so both land in slot 8 with index 2.
    static const SpellingsByLength all = [] {
        SpellingsByLength v;
        for (int32_t i = 0; i < 24; ++i) {
            std::string_view rest = OlexSymbols[i];
            for (;;) {
                const std::size_t bar = rest.find('|');
                const std::string_view text = rest.substr(0, bar);
                if (v.size() <= text.size()) v.resize(text.size() + 1);
                v[text.size()].push_back({text, i + 1});
                if (bar == std::string_view::npos) break;
                rest.remove_prefix(bar + 1);
            }
        }
        return v;
    }();
    return all;
}
}  // namespace

int32_t SymbolIndex(std::string_view name) {
    const SpellingsByLength& spellings = SymbolSpellings();
    // The size test keeps the lookup below inside the table, whose last slot belongs to the
    // longest spelling.
    if (name.empty() || name.size() >= spellings.size()) return -1;
    for (const SymbolSpelling& s : spellings[name.size()])
        if (EqualFolded(s.text, name)) return s.index;
    return -1;
}

std::string SymbolName(int32_t index) {
    // An index outside the table falls back to kDefaultSymbol, which must itself lie in 1 to 24.
    if (index < 1 || index > 24) index = kDefaultSymbol;
    std::string_view entry = OlexSymbols[index - 1];
    return std::string(entry.substr(0, entry.find('|')));
}

namespace {
// The position is the colour index, in the same order as the cases of OlexColourWord. Names must
// be upper case, since they are compared with FoldCase output.
constexpr const char* kColourNames[7] = {"BLACK", "BLUE", "BROWN", "GREEN", "PURPLE", "RED", "YELLOW"};
}

int32_t ColourIndex(std::string_view name) {
    std::string folded = FoldCase(name);
    for (int32_t i = 0; i < 7; ++i)
        if (folded == kColourNames[i]) return i;
    // An unknown name gives 0, the same as "BLACK"; IsColourName tells the two apart.
    return 0;
}

std::string OlexColourWord(int32_t index) {
    switch (index) {
        case 1: return "Bl\xE5";
        case 2: return "Brun";
        case 3: return "Gr\xF8nn";
        case 4: return "Lilla";
        case 5: return "R\xF8" "d";
        case 6: return "Gul";
        default: return "Svart";
    }
}

bool IsColourName(std::string_view name) {
    std::string folded = FoldCase(name);
    for (const char* n : kColourNames)
        if (folded == n) return true;
    return false;
}

std::string OlexColour(std::string_view name) { return OlexColourWord(ColourIndex(name)); }

// Bits 0 to 9 stand for A to J, 10 to 19 for A1 to J1, 20 to 29 for A2 to J2, and bit 30 for A3.
// "A,B2" sets bits 0 and 21, giving 2097153.
int32_t LayerMask(std::string_view codes) {
    std::string text = FoldCase(codes);
    uint32_t mask = 0;  // unsigned: "A3,A3" wraps instead of overflowing
    bool more = !text.empty();
    while (more) {
        std::string token;
        std::size_t comma = text.find(',');
        if (comma != std::string::npos) {
            token = text.substr(0, comma);
            text = text.substr(comma + 1, 999);
            more = !text.empty();
        } else {
            token = text;
            more = false;
        }
        // Codes that do not fit are skipped without an error, including empty ones between two
        // commas.
        if (token.size() < 1 || token.size() > 2) continue;
        char letter = token[0];
        if (letter < 'A' || letter > 'J') continue;
        unsigned n = 0;
        if (token.size() == 2) {
            char digit = token[1];
            if (digit < '1' || digit > '3') continue;
            n = static_cast<unsigned>(digit - '0');
            // B3 would reach bit 31 and C3 would shift by 32, past the width of the mask, so A3 is
            // the last code.
            if (n == 3 && letter != 'A') continue;
        }
        mask += 1u << (10 * n + static_cast<unsigned>(letter - 'A'));
    }
    return static_cast<int32_t>(mask);
}


}  // namespace dedevuru
