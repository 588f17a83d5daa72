// A small streaming XML interface over the system's parser (expat, or
// XmlLite on Windows): elements by their local name (any prefix dropped),
// attributes, and text in UTF-8, whatever the document's own encoding.
// No DTD is read: a document that declares one is refused, so no entity is
// ever expanded and nothing outside the document is ever loaded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace dedevuru {

struct XmlAttribute {
    std::string_view name;  // local name
    std::string_view value;
};

class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    virtual void StartElement(std::string_view name, const std::vector<XmlAttribute>& attributes) = 0;
    virtual void EndElement(std::string_view name) = 0;
    // A piece of character data; an element's text may come in several.
    virtual void Text(std::string_view text) = 0;
};

// The document is not well-formed XML, or declares a DTD.
class XmlError : public std::runtime_error {
public:
    XmlError(const std::string& what, uint64_t line, uint64_t column)
        : std::runtime_error(what), line_(line), column_(column) {}
    uint64_t line() const { return line_; }
    uint64_t column() const { return column_; }

private:
    uint64_t line_, column_;
};

// Fills buffer with up to size bytes; returns how many, 0 at the end.
using XmlInput = std::function<std::size_t(char* buffer, std::size_t size)>;

// Parses the whole document that input yields into handler. Throws
// XmlError, and whatever input or the handler throws.
void ParseXml(const XmlInput& input, XmlHandler& handler);

// The local part of a qualified name.
inline std::string_view LocalName(std::string_view name) {
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

}  // namespace dedevuru
