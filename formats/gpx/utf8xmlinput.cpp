// Converting a document to UTF-8 for the parser; see utf8xmlinput.h.
#include "formats/gpx/utf8xmlinput.h"

#include <algorithm>
#include <cstring>

namespace dedevuru {

namespace {

// Sits between the raw input and an XML parser and hands the document on as UTF-8 in pieces.
// Read() serves the caller from out_ and calls Fill() when that is used up; the first Fill() goes
// through Start() to settle the encoding, later ones straight to Convert(). Each converted piece
// is then checked by Scan(). Since a piece may end anywhere, half a UTF-16 unit, a pending
// surrogate, an open reference and the markup state are all kept in members from one piece to the
// next.
constexpr std::size_t kChunk = std::size_t{1} << 16;

// The length is passed in because some prefixes contain zero bytes, at which strlen would stop.
bool Begins(const std::string& s, const char* prefix, std::size_t n) {
    return s.size() >= n && std::memcmp(s.data(), prefix, n) == 0;
}

bool EndsWith(const std::string& s, const char* suffix) {
    const std::size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

std::string Lower(std::string s) {
    // Folds ASCII letters only, independent of the locale.
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The value of the declaration's encoding: its position and length in
// text, or npos when the document does not name one.
std::pair<std::size_t, std::size_t> DeclaredEncoding(const std::string& text) {
    const auto none = std::make_pair(std::string::npos, std::size_t{0});
    if (text.compare(0, 5, "<?xml") != 0) return none;
    const std::size_t end = text.find("?>");
    const std::size_t key = text.find("encoding", 5);
    // A match after the "?>" is ordinary document text, not part of the declaration.
    if (end == std::string::npos || key == std::string::npos || key > end) return none;
    std::size_t i = key + 8;
    while (i < end && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
    if (i >= end || text[i] != '=') return none;
    ++i;
    while (i < end && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
    if (i >= end || (text[i] != '"' && text[i] != '\'')) return none;
    // The value ends at the same kind of quote that opened it.
    const std::size_t close = text.find(text[i], i + 1);
    if (close == std::string::npos || close > end) return none;
    // For <?xml version="1.0" encoding="UTF-16"?> the key is found at 20 and the opening quote at
    // 29, so the result is position 30 and length 6.
    return {i + 1, close - i - 1};
}

bool NameChar(char c) {
    // The # is let in so that "&#229;" is collected as one reference. Bytes from 0x80 up are parts
    // of non-ASCII letters in UTF-8.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':' ||
           c == '-' || c == '.' || c == '#' || static_cast<unsigned char>(c) >= 0x80;
}

}  // namespace

// Fills the whole buffer but at the end: a short read tells XmlLite the
// stream is done.
std::size_t Utf8XmlInput::Read(char* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        if (given_ == out_.size()) {
            out_.clear();
            given_ = 0;
            // Testing end_ first keeps the input from being called again once it has returned 0.
            if (end_ || !Fill()) break;
            // Goes round again rather than copying, since Fill() can succeed with nothing to hand
            // on, as when a single byte of a UTF-16 unit arrived.
            continue;
        }
        const std::size_t n = std::min(size - done, out_.size() - given_);
        std::memcpy(buffer + done, out_.data() + given_, n);
        given_ += n;
        done += n;
    }
    return done;
}

// Reads and converts the next piece; false at the end.
bool Utf8XmlInput::Fill() {
    std::string raw(kChunk, '\0');
    std::size_t got = 0;
    // The first piece must hold the declaration: fill it.
    do {
        const std::size_t n = input_(raw.data() + got, raw.size() - got);
        if (n == 0) {
            end_ = true;
            break;
        }
        got += n;
    } while (encoding_ == Encoding::Unknown && got < raw.size());
    // Cuts off the unfilled zero bytes, which would otherwise be converted as content.
    raw.resize(got);
    if (encoding_ == Encoding::Unknown) {
        Start(raw);
    } else {
        Convert(raw, 0);
    }
    // Checked after the conversion, so that what the last piece completed no longer counts as
    // pending.
    if (end_ && (!carry_.empty() || highSurrogate_ != 0))
        throw XmlError("line " + std::to_string(line_) + ": the document ends inside a UTF-16 character", line_,
                       column_ + 1);
    // False only when the input has ended and nothing was converted; an empty out_ before the end
    // just means more must be read.
    return !out_.empty() || !end_;
}

// Finds the encoding from the byte order mark, or the declaration.
void Utf8XmlInput::Start(std::string& raw) {
    std::size_t skip = 0;
    // A byte order mark decides before any declaration is looked at, and skip keeps it out of the
    // converted text.
    if (Begins(raw, "\xEF\xBB\xBF", 3)) {
        encoding_ = Encoding::Utf8;
        skip = 3;
    } else if (Begins(raw, "\xFF\xFE", 2)) {
        encoding_ = Encoding::Utf16Le;
        skip = 2;
    } else if (Begins(raw, "\xFE\xFF", 2)) {
        encoding_ = Encoding::Utf16Be;
        skip = 2;
    } else if (Begins(raw, "<\0?\0", 4)) {
        encoding_ = Encoding::Utf16Le;
    } else if (Begins(raw, "\0<\0?", 4)) {
        encoding_ = Encoding::Utf16Be;
    } else {
        const auto [at, length] = DeclaredEncoding(raw);
        const std::string name = at == std::string::npos ? std::string() : Lower(raw.substr(at, length));
        // Utf8 here also stands for "pass the bytes through": a declared name such as windows-1252
        // lands here and its declaration stays as it is.
        encoding_ = name == "iso-8859-1" ? Encoding::Latin1 : Encoding::Utf8;
    }
    // Conversion comes before the rewriting, because a UTF-16 declaration can be searched as plain
    // text only once it is in out_. As out_ was empty, the positions found below are right for it.
    Convert(raw, skip);
    // Now UTF-8, whatever the document said it was; other names are left
    // for the parser to accept or refuse.
    const auto [at, length] = DeclaredEncoding(out_);
    if (at != std::string::npos) {
        const std::string name = Lower(out_.substr(at, length));
        if (name == "iso-8859-1" || name == "utf-16" || name == "utf-16le" || name == "utf-16be") {
            out_.replace(at, length, "UTF-8");
        }
    }
}

void Utf8XmlInput::AppendCodePoint(uint32_t c) {
    // Each range takes one byte more than the last. U+00E5 becomes C3 A5 and U+20AC becomes E2 82
    // AC.
    if (c < 0x80) {
        out_.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out_.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out_.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out_.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out_.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out_.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out_.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out_.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out_.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out_.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

void Utf8XmlInput::Convert(const std::string& raw, std::size_t from) {
    // Remembers where the new text begins, so that Scan() sees each byte just once and its line
    // and column counts stay right.
    const std::size_t start = out_.size();
    switch (encoding_) {
        case Encoding::Unknown:
        case Encoding::Utf8:
            out_.append(raw, from, std::string::npos);
            break;
        case Encoding::Latin1:
            // An ISO-8859-1 byte is its own code point. The cast matters where char is signed:
            // 0xE5 would otherwise become a negative number.
            for (std::size_t i = from; i < raw.size(); ++i) AppendCodePoint(static_cast<unsigned char>(raw[i]));
            break;
        case Encoding::Utf16Le:
        case Encoding::Utf16Be: {
            // The byte left over last time goes in front, which puts the units back on even
            // positions.
            const std::string bytes = carry_ + raw.substr(from);
            const bool le = encoding_ == Encoding::Utf16Le;
            std::size_t i = 0;
            for (; i + 1 < bytes.size(); i += 2) {
                const auto lo = static_cast<unsigned char>(bytes[le ? i : i + 1]);
                const auto hi = static_cast<unsigned char>(bytes[le ? i + 1 : i]);
                const uint32_t unit = (uint32_t{hi} << 8) | lo;
                if (highSurrogate_ != 0) {
                    // A lone surrogate is no character: the parser refuses U+FFFF.
                    if (unit >= 0xDC00 && unit <= 0xDFFF) {
                        // Example: D83D followed by DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
                        AppendCodePoint(0x10000 + ((highSurrogate_ - 0xD800) << 10) + (unit - 0xDC00));
                        highSurrogate_ = 0;
                        continue;
                    }
                    // The pending half is replaced, and the current unit is then treated afresh
                    // below, since it may be a character or open a new pair.
                    AppendCodePoint(0xFFFF);
                    highSurrogate_ = 0;
                }
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    highSurrogate_ = unit;
                } else {
                    AppendCodePoint(unit >= 0xDC00 && unit <= 0xDFFF ? 0xFFFF : unit);
                }
            }
            // Keeps the odd byte, if there is one: of 5 bytes, two units are used and the fifth
            // waits here.
            carry_ = bytes.substr(i);
            break;
        }
    }
    Scan(start);
}

// Refuses a reference to an entity that is not one of the five predefined:
// with no DTD there is nothing it could mean.
void Utf8XmlInput::Scan(std::size_t from) {
    // After a DOCTYPE entities might be declared, so references are no longer judged. The line and
    // column counts stop there too.
    if (dtd_) return;
    for (std::size_t i = from; i < out_.size(); ++i) {
        const char c = out_[i];
        if (c == '\n') {
            ++line_;
            column_ = 0;
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++column_;
        }
        if (inReference_) {
            if (c == ';') {
                inReference_ = false;
                const std::string& r = reference_;
                // Numeric references pass by their #, and an empty "&;" is left for the parser.
                if (r.empty() || r[0] == '#' || r == "amp" || r == "lt" || r == "gt" || r == "quot" || r == "apos")
                    continue;
                throw XmlError("line " + std::to_string(line_) + ", column " + std::to_string(referenceColumn_) +
                                   ": undefined entity",
                               line_, referenceColumn_);
            }
            if (NameChar(c)) {
                reference_.push_back(c);
                continue;
            }
            // The character that broke off the reference is still examined below, as it may itself
            // be a "<" or a new "&".
            inReference_ = false;  // not a reference at all: the parser says so
        }
        recent_.push_back(c);
        // Nine bytes are kept because the longest openings, "<![CDATA[" and "<!DOCTYPE", have
        // nine. A longer marker would need a larger number here.
        if (recent_.size() > 16) recent_.erase(0, recent_.size() - 9);
        switch (markup_) {
            case Markup::Content:
                if (c == '&') {
                    inReference_ = true;
                    reference_.clear();
                    referenceColumn_ = column_;
                } else if (EndsWith(recent_, "<!--")) {
                    markup_ = Markup::Comment;
                    // Forgetting the opening keeps its own dashes from counting towards the end:
                    // "<!-->" does not close the comment it opens. The other kinds of markup do
                    // the same.
                    recent_.clear();
                } else if (EndsWith(recent_, "<![CDATA[")) {
                    markup_ = Markup::Cdata;
                    recent_.clear();
                } else if (EndsWith(recent_, "<!DOCTYPE")) {
                    dtd_ = true;  // which the parser refuses where it begins
                    return;
                } else if (EndsWith(recent_, "<?")) {
                    // The XML declaration also counts as an instruction, and an & inside one is
                    // not taken for a reference.
                    markup_ = Markup::Instruction;
                    recent_.clear();
                }
                break;
            case Markup::Comment:
                if (EndsWith(recent_, "-->")) markup_ = Markup::Content;
                break;
            case Markup::Cdata:
                if (EndsWith(recent_, "]]>")) markup_ = Markup::Content;
                break;
            case Markup::Instruction:
                if (EndsWith(recent_, "?>")) markup_ = Markup::Content;
                break;
        }
    }
}

}  // namespace dedevuru
