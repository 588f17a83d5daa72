// The XML interface on expat; see xmlparser.h.
#include <expat.h>

#include <exception>
#include <memory>

#include "formats/gpx/xmlparser.h"

namespace dedevuru {

namespace {

// Feeds the input to expat block by block and passes its callbacks on to the handler, with
// prefixes removed. All callbacks share one Parse object, given to expat as user data. A callback
// that has to end the parse records why in that object and stops the parser; ParseXml() then turns
// the record into the right exception.
constexpr std::size_t kChunk = std::size_t{1} << 16;

const char* const kNoDtd = "the document declares a DTD, which is not read";

struct Parse {
    XML_Parser parser = nullptr;
    XmlHandler* handler = nullptr;
    std::exception_ptr failure;  // thrown by the handler; expat is C and must not be unwound
    bool dtd = false;
    // Reused for every start tag, to save allocating a new vector each time.
    std::vector<XmlAttribute> attributes;

    // XML_FALSE makes the stop final, so that XML_ParseBuffer returns an error instead of a state
    // that can be resumed.
    void Stop() { XML_StopParser(parser, XML_FALSE); }
};

template <class Fn>
void Guarded(void* data, Fn&& fn) {
    Parse& p = *static_cast<Parse*>(data);
    // Expat may still make some callbacks after a stop; the handler must not see them once it has
    // thrown.
    if (p.failure) return;
    try {
        fn(p);
    } catch (...) {
        p.failure = std::current_exception();
        p.Stop();
    }
}

void OnStart(void* data, const XML_Char* name, const XML_Char** atts) {
    Guarded(data, [&](Parse& p) {
        p.attributes.clear();
        // Expat gives names and values alternately, ending with a null. The views point into its
        // memory and hold only during the callback.
        for (const XML_Char** a = atts; a[0]; a += 2) p.attributes.push_back({LocalName(a[0]), a[1]});
        p.handler->StartElement(LocalName(name), p.attributes);
    });
}

void OnEnd(void* data, const XML_Char* name) {
    Guarded(data, [&](Parse& p) { p.handler->EndElement(LocalName(name)); });
}

void OnText(void* data, const XML_Char* s, int len) {
    // The text has no terminating zero, so its length must be passed on.
    Guarded(data, [&](Parse& p) { p.handler->Text(std::string_view(s, static_cast<std::size_t>(len))); });
}

void OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    Parse& p = *static_cast<Parse*>(data);
    p.dtd = true;
    p.Stop();
}

struct FreeParser {
    void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

}  // namespace

void ParseXml(const XmlInput& input, XmlHandler& handler) {
    std::unique_ptr<XML_ParserStruct, FreeParser> parser(XML_ParserCreate(nullptr));
    if (!parser) throw std::bad_alloc();
    Parse p;
    p.parser = parser.get();
    p.handler = &handler;
    XML_SetUserData(p.parser, &p);
    XML_SetElementHandler(p.parser, OnStart, OnEnd);
    XML_SetCharacterDataHandler(p.parser, OnText);
    XML_SetStartDoctypeDeclHandler(p.parser, OnDoctype);
    XML_SetParamEntityParsing(p.parser, XML_PARAM_ENTITY_PARSING_NEVER);
    for (;;) {
        void* buffer = XML_GetBuffer(p.parser, static_cast<int>(kChunk));
        if (!buffer) throw std::bad_alloc();
        const std::size_t n = input(static_cast<char*>(buffer), kChunk);
        // An empty read marks the final block, which is when expat reports a document that breaks
        // off early.
        const XML_Status status = XML_ParseBuffer(p.parser, static_cast<int>(n), n == 0);
        // Comes before the status test, as the stop after a handler's exception also shows up as a
        // parse error and would hide the real cause.
        if (p.failure) std::rethrow_exception(p.failure);
        if (status != XML_STATUS_OK) {
            const auto line = static_cast<uint64_t>(XML_GetCurrentLineNumber(p.parser));
            // Expat counts columns from 0, XmlError from 1.
            const auto column = static_cast<uint64_t>(XML_GetCurrentColumnNumber(p.parser)) + 1;
            const std::string reason = p.dtd ? kNoDtd : XML_ErrorString(XML_GetErrorCode(p.parser));
            throw XmlError("line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + reason,
                           line, column);
        }
        if (n == 0) return;
    }
}

}  // namespace dedevuru
