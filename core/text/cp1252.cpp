// Code page 1252 <-> UTF-8; see cp1252.h.
#include "core/text/cp1252.h"

#include <cstdint>

namespace dedevuru {

namespace {

// Unicode of bytes 0x80 to 0x9F; the undefined ones keep their own value.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// Three bytes are the longest form written, which is enough because its callers pass only raw
// bytes and kHigh entries, all below 0x10000. 0x20AC, for example, goes out as E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one UTF-8 sequence at text[i]; returns its length, or 0 when the
// bytes there are not a well-formed sequence.
std::size_t DecodeOne(std::string_view text, std::size_t i, char32_t& c) {
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char first = b(i);
    std::size_t len;
    char32_t min;
    if (first < 0x80) {
        c = first;
        return 1;
    } else if ((first & 0xE0) == 0xC0) {
        // min is the smallest code point that needs this length; a smaller result is an overlong
        // form and fails the range test at the end.
        len = 2, c = first & 0x1F, min = 0x80;
    } else if ((first & 0xF0) == 0xE0) {
        len = 3, c = first & 0x0F, min = 0x800;
    } else if ((first & 0xF8) == 0xF0) {
        len = 4, c = first & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is malformed; testing here also keeps the loop
    // from reading past the end.
    if (i + len > text.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        c = (c << 6) | (b(i + k) & 0x3F);
    }
    // C0 80, for example, decodes to 0, below its min of 0x80, and is refused.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return len;
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (char ch : text) {
        auto byte = static_cast<unsigned char>(ch);
        // Outside 0x80-0x9F the byte value is already the Unicode code point.
        if (byte >= 0x80 && byte < 0xA0)
            AppendUtf8(out, kHigh[byte - 0x80]);
        else
            AppendUtf8(out, byte);
    }
    return out;
}

std::string Utf8ToCp1252(std::string_view text, char replacement) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        std::size_t len = DecodeOne(text, i, c);
        // Only one byte is skipped, so decoding resumes at the very next one: E2 82 41 gives two
        // replacements and then "A".
        if (len == 0) {
            out += replacement;
            ++i;
            continue;
        }
        i += len;
        // U+0080 to U+009F must go through the table: U+0081 finds itself there, but U+0080 has no
        // entry and becomes the replacement.
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += static_cast<char>(c);
            continue;
        }
        char mapped = replacement;
        for (int k = 0; k < 32; ++k)
            if (kHigh[k] == c) {
                // The index is the byte's offset from 0x80, so U+0178 at k = 31 gives 0x9F.
                mapped = static_cast<char>(0x80 + k);
                break;
            }
        out += mapped;
    }
    return out;
}

bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        std::size_t len = DecodeOne(text, i, c);
        // Empty text never gets here and counts as valid.
        if (len == 0) return false;
        i += len;
    }
    return true;
}

std::string FoldCase1252(std::string_view text) {
    std::string s(text);
    for (char& ch : s) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 'a' && c <= 'z') {
            c = static_cast<unsigned char>(c - 0x20);
        } else if (c >= 0xE0 && c <= 0xFE && c != 0xF7) {
            c = static_cast<unsigned char>(c - 0x20);
        } else if (c == 0x9A || c == 0x9C || c == 0x9E) {
            c = static_cast<unsigned char>(c - 0x10);
        } else if (c == 0xFF) {
            c = 0x9F;
        }
        ch = static_cast<char>(c);
    }
    return s;
}

}  // namespace dedevuru
