// A document's bytes as UTF-8, for an XML parser that reads fewer encodings
// than expat does (XmlLite under Wine knows only UTF-8, UTF-16 and US-ASCII).
// UTF-16 (either order) and ISO-8859-1 are converted and the declaration is
// made to say UTF-8; other encodings pass through for the parser to judge.
// References to entities other than the five predefined ones are refused
// here, where they stand: with no DTD read, none of them can be declared.
// Lines stay where they were, so the parser's line numbers still hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/gpx/xmlparser.h"

namespace dedevuru {

class Utf8XmlInput {
public:
    explicit Utf8XmlInput(const XmlInput& input) : input_(input) {}

    // Up to size bytes of UTF-8, fewer only at the end. Throws XmlError.
    std::size_t Read(char* buffer, std::size_t size);

private:
    enum class Encoding { Unknown, Utf8, Utf16Le, Utf16Be, Latin1 };
    enum class Markup { Content, Comment, Cdata, Instruction };

    bool Fill();
    void Start(std::string& raw);
    void Convert(const std::string& raw, std::size_t from);
    void AppendCodePoint(uint32_t c);
    void Scan(std::size_t from);

    const XmlInput& input_;
    Encoding encoding_ = Encoding::Unknown;
    std::string out_;         // converted, not yet handed on
    std::size_t given_ = 0;   // of out_
    std::string carry_;       // an odd byte of UTF-16 left from the last read
    uint32_t highSurrogate_ = 0;
    bool end_ = false;

    // Where the scan for references stands.
    Markup markup_ = Markup::Content;
    std::string recent_;      // the last bytes seen, to find where markup opens and closes
    bool dtd_ = false;
    bool inReference_ = false;
    std::string reference_;
    uint64_t line_ = 1, column_ = 0, referenceColumn_ = 0;
};

}  // namespace dedevuru
