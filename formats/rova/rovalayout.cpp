// ROVA column layouts; see rovalayout.h.
#include "formats/rova/rovalayout.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "core/text/fields.h"

namespace dedevuru {

namespace {

// What a header word does besides giving its column.
enum class Effect : char {
    None,
    Ends,              // the comment or legend: the rest of the line, so the layout ends
    Equals,            // the "=" column
    IdentWidth,        // the ident column: the word's length may widen it
    SymbolWidth,       // the symbol column: the word's length is its width
    DurationOrComment, // "DU": the time right after an ident, else the comment
    HeartRate, Hdop, Height, Temperature, Distance,  // the value column and what it holds
};

// One header word rule: the word (folded to upper case) begins with first,
// and the letters after it fit rest, where '?' fits any letter (or none) and
// '$' says the word ends there. The first rule that fits gives the column;
// a rule without one (NoColumn) makes the word give none.
struct WordRule {
    char first;
    const char* rest;
    char column;
    Effect effect = Effect::None;
};

constexpr char NoColumn = '\0';
constexpr char C(Column c) { return static_cast<char>(c); }

constexpr WordRule kWordRules[] = {
    {'=', "", C(Column::Equals), Effect::Equals},
    {'A', "V", C(Column::SkipAv)},
    {'A', "C", C(Column::SkipAc)},
    {'A', "?E", C(Column::SkipAxe)},
    {'A', "", C(Column::AltitudeZero)},
    {'B', "O", C(Column::SkipBo)},
    {'B', "", C(Column::SkipB)},
    {'C', "L", C(Column::SkipCl)},
    {'C', "C", C(Column::SkipCc)},
    {'C', "?L", C(Column::SkipCxl)},
    {'C', "", C(Column::Comment), Effect::Ends},
    {'D', "$", C(Column::SkipDT)},
    {'D', "EF", C(Column::TimeToo)},
    {'D', "E", NoColumn},
    {'D', "I", C(Column::Value), Effect::Distance},
    {'D', "U", C(Column::Time), Effect::DurationOrComment},
    {'D', "", C(Column::Date)},
    {'E', "L", C(Column::SkipEl)},
    {'E', "", C(Column::Easting)},
    {'F', "I", C(Column::SkipFi)},
    {'F', "", C(Column::SkipF)},
    {'H', "R", C(Column::Value), Effect::HeartRate},
    {'H', "D", C(Column::Value), Effect::Hdop},
    {'H', "E", C(Column::Value), Effect::Height},
    {'H', "", C(Column::Altitude)},
    {'I', "", C(Column::Ident), Effect::IdentWidth},
    {'L', "A", C(Column::Latitude)},
    {'L', "O", C(Column::Longitude)},
    {'L', "E", C(Column::Legend), Effect::Ends},
    {'M', "H", C(Column::Zone)},
    {'N', "A", C(Column::SkipNa)},
    {'N', "", C(Column::Northing)},
    {'O', "", C(Column::SkipO)},
    {'P', "R", C(Column::SkipPr)},
    {'P', "", C(Column::SkipP)},
    {'R', "U", C(Column::TimeToo)},
    {'R', "N", C(Column::SkipRn)},
    {'S', "$", C(Column::NewTrack)},
    {'S', "I", C(Column::NewTrackStrict)},
    {'S', "E", C(Column::Comment), Effect::Ends},
    {'S', "P", C(Column::DateClearsTime)},
    {'S', "T", C(Column::SkipSt)},
    {'S', "", C(Column::Symbol), Effect::SymbolWidth},
    {'T', "$", C(Column::SkipDT)},
    {'T', "I", C(Column::Time)},
    {'T', "?M", C(Column::Value), Effect::Temperature},
    {'T', "", C(Column::SkipO)},
    {'V', "", C(Column::SkipEl)},
    {'W', "I", C(Column::SkipWi)},
    {'W', "A", C(Column::SkipWa)},
    {'W', "", C(Column::SkipW)},
    {'Y', "", C(Column::SkipY)},
    {'Z', "", C(Column::Zone)},
};

bool Fits(const WordRule& rule, const std::string& word) {
    if (word.empty() || word[0] != rule.first) return false;
    for (std::size_t i = 0; rule.rest[i] != '\0'; ++i) {
        const std::size_t at = i + 1;
        const char want = rule.rest[i];
        if (want == '$') return word.size() == at;
        if (want == '?') continue;
        if (at >= word.size() || word[at] != want) return false;
    }
    return true;
}

const WordRule* RuleOf(const std::string& word) {
    for (const WordRule& rule : kWordRules)
        if (Fits(rule, word)) return &rule;
    return nullptr;
}

int32_t Width(std::size_t size) { return static_cast<int32_t>(std::min<std::size_t>(size, INT32_MAX)); }

}  // namespace

char LineSeparator(std::string_view line) {
    std::string_view head = line.substr(0, 4);
    if (head.find('\t') != std::string_view::npos) return '\t';
    if (head.find(',') != std::string_view::npos) return ',';
    return ' ';
}

std::string ParseFieldLayout(RovaReaderMemory& mem, std::string_view line) {
    mem.SymbolWidth = 0;
    std::string layout;
    int pos = 2;
    for (;;) {
        std::string word = NextWord(line, pos);
        if (word.empty()) break;
        const WordRule* rule = RuleOf(FoldCase(word));
        char column = rule ? rule->column : NoColumn;
        bool ends = false;
        switch (rule ? rule->effect : Effect::None) {
            case Effect::None: break;
            case Effect::Ends: ends = true; break;
            case Effect::Equals: mem.HasEquals = true; break;
            case Effect::IdentWidth: mem.IdentWidth = std::max(mem.IdentWidth, Width(word.size())); break;
            case Effect::SymbolWidth: mem.SymbolWidth = Width(word.size()); break;
            case Effect::DurationOrComment:
                if (layout != std::string(1, C(Column::Ident))) {
                    column = C(Column::Comment);
                    ends = true;
                }
                break;
            case Effect::HeartRate: mem.ValueKind = RovaValueKind::HeartRate; break;
            case Effect::Hdop: mem.ValueKind = RovaValueKind::Hdop; break;
            case Effect::Height: mem.ValueKind = RovaValueKind::Height; break;
            case Effect::Temperature: mem.ValueKind = RovaValueKind::Temperature; break;
            case Effect::Distance: mem.ValueKind = RovaValueKind::Distance; break;
        }
        if (column == NoColumn) {
            // An unknown word after an "S" (new track) column ends the layout.
            if (!layout.empty() && layout.back() == C(Column::NewTrack)) break;
            continue;
        }
        layout.push_back(column);
        if (ends) break;
    }
    return layout;
}

std::string DefaultLayout(const RovaReaderMemory& mem, char recordLetter) {
    if (recordLetter != 'W') return {};
    std::string layout;
    auto add = [&layout](Column c) { layout.push_back(C(c)); };
    for (Column c : {Column::Ident, Column::Latitude, Column::Longitude, Column::SkipDT, Column::SkipO}) add(c);
    if (mem.HasValue) add(Column::Value);
    if (mem.HasDateTime) {
        add(Column::Date);
        add(Column::Time);
    }
    if (mem.HasEquals) add(Column::Equals);
    add(Column::Comment);
    return layout;
}

}  // namespace dedevuru
