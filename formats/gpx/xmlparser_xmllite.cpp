// The XML interface on Windows' own XmlLite, loaded at run time so that the
// programs import only system DLLs that every Windows has; see xmlparser.h.
#include <windows.h>
#include <objidl.h>
#include <xmllite.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "formats/gpx/utf8xmlinput.h"
#include "formats/gpx/xmlparser.h"

namespace dedevuru {

namespace {

// Drives XmlLite as a pull parser and turns its nodes into handler calls. XmlLite pulls bytes
// through InputStream, which has them converted to UTF-8 and holds on to any exception, since none
// may cross the COM interface. ParseXml() loops over the nodes, keeps its own depth and root
// checks, and after the loop decides between a kept exception, a parser error and an incomplete
// document.
const char* const kNoDtd = "the document declares a DTD, which is not read";

// The interface identifiers, here so that no import library is needed.
constexpr GUID kIidUnknown = {0x00000000, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr GUID kIidSequentialStream = {0x0c733a30, 0x2a1c, 0x11ce, {0xad, 0xe5, 0x00, 0xaa, 0x00, 0x44, 0x77, 0x3a}};
constexpr GUID kIidStream = {0x0000000c, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr GUID kIidXmlReader = {0x7279fc81, 0x709d, 0x4095, {0xb6, 0x3d, 0x69, 0xfe, 0x4b, 0x0d, 0x90, 0x30}};

// The document's bytes as XmlLite reads them: a sequential stream over the
// input function, converted to UTF-8 (Wine's XmlLite reads no ISO-8859-1). What input throws is kept and thrown on after the parse.
class InputStream final : public IStream {
public:
    explicit InputStream(const XmlInput& input) : input_(input) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        // Answers to IStream and the two interfaces it derives from; for others the out pointer is
        // cleared, as COM requires.
        if (IsEqualGUID(iid, kIidUnknown) || IsEqualGUID(iid, kIidSequentialStream) || IsEqualGUID(iid, kIidStream)) {
            *out = static_cast<IStream*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Lives on the stack of ParseXml, which outlasts the reader.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    // The count is fixed, so no Release ever deletes the object.
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG size, ULONG* read) override {
        ULONG n = 0;
        // After a failure the input is not called again; further reads report no bytes and the
        // same error.
        if (!failure_) {
            try {
                n = static_cast<ULONG>(input_.Read(static_cast<char*>(buffer), size));
            } catch (...) {
                failure_ = std::current_exception();
            }
        }
        if (read) *read = n;
        if (failure_) return E_FAIL;
        // A short count means the end of the document, which S_FALSE tells the reader. This relies
        // on Utf8XmlInput::Read() filling the buffer everywhere else.
        return n < size ? S_FALSE : S_OK;
    }
    HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }
    // Read from start to end only.
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

    std::exception_ptr failure_;

private:
    Utf8XmlInput input_;
};

std::string Utf8(const WCHAR* text, UINT length) {
    std::string out;
    // WideCharToMultiByte treats a length of 0 as an error, so empty text is answered here.
    if (length == 0) return out;
    // The first call only measures the UTF-8 size, the second writes into the string made to fit.
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    out.resize(static_cast<std::size_t>(n));
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out.data(), n, nullptr, nullptr);
    return out;
}

using CreateReaderFn = HRESULT(WINAPI*)(REFIID, void**, IMalloc*);

CreateReaderFn LoadCreateReader() {
    // The static runs the lookup once per process, on first use. A failed lookup is kept as null
    // as well and not tried again.
    static CreateReaderFn fn = [] {
        HMODULE dll = LoadLibraryW(L"xmllite.dll");
        return dll ? reinterpret_cast<CreateReaderFn>(reinterpret_cast<void*>(GetProcAddress(dll, "CreateXmlReader")))
                   : nullptr;
    }();
    return fn;
}

struct ReleaseReader {
    void operator()(IXmlReader* r) const { r->Release(); }
};

}  // namespace

void ParseXml(const XmlInput& input, XmlHandler& handler) {
    CreateReaderFn create = LoadCreateReader();
    if (!create) throw std::runtime_error("xmllite.dll, which reads XML, is not available");
    IXmlReader* raw = nullptr;
    if (FAILED(create(kIidXmlReader, reinterpret_cast<void**>(&raw), nullptr)) || !raw)
        throw std::runtime_error("XmlLite made no XML reader");
    std::unique_ptr<IXmlReader, ReleaseReader> reader(raw);
    InputStream stream(input);
    reader->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit);
    if (FAILED(reader->SetInput(static_cast<IStream*>(&stream))))
        throw std::runtime_error("XmlLite took no input");

    std::vector<std::string> names, values;
    std::vector<XmlAttribute> attributes;
    std::string name;
    // This and the next helper copy what XmlLite returns, because its pointers hold only until the
    // reader moves on.
    auto localName = [&](std::string& into) {
        const WCHAR* text = nullptr;
        UINT length = 0;
        reader->GetLocalName(&text, &length);
        into = Utf8(text, length);
    };
    auto value = [&](std::string& into) {
        const WCHAR* text = nullptr;
        UINT length = 0;
        reader->GetValue(&text, &length);
        into = Utf8(text, length);
    };
    // Always throws, with the reader's current position, so code after a call to it does not run.
    auto fail = [&](const std::string& reason) {
        UINT line = 0, column = 0;
        reader->GetLineNumber(&line);
        reader->GetLinePosition(&column);
        throw XmlError("line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + reason, line,
                       column);
    };
    XmlNodeType type;
    HRESULT hr;
    std::string text;
    // Wine's XmlLite lets text stand outside the root element, and a
    // document without one pass, which XML does not.
    std::size_t depth = 0;
    bool root = false;
    while ((hr = reader->Read(&type)) == S_OK) {
        if (depth == 0 && type == XmlNodeType_Text) fail("text outside the root element");
        // Depth is back at 0 once the root has closed, so a second element at that level is a
        // second root.
        if (depth == 0 && type == XmlNodeType_Element) {
            if (root) fail("junk after document element");
            root = true;
        }
        switch (type) {
            case XmlNodeType_Element: {
                // Asked before the attributes are visited, because the answer concerns the node
                // the reader stands on.
                const bool empty = reader->IsEmptyElement() != FALSE;
                localName(name);
                names.clear();
                values.clear();
                for (HRESULT a = reader->MoveToFirstAttribute(); a == S_OK; a = reader->MoveToNextAttribute()) {
                    // Skips attributes that were not written in the document but come from a
                    // default.
                    if (reader->IsDefault()) continue;
                    names.emplace_back();
                    values.emplace_back();
                    localName(names.back());
                    value(values.back());
                }
                // Leads the reader back from the last attribute to its element.
                reader->MoveToElement();
                attributes.clear();
                // The views are made only after both vectors have stopped growing; a reallocation
                // would move the strings and leave earlier views dangling.
                for (std::size_t i = 0; i < names.size(); ++i) attributes.push_back({names[i], values[i]});
                handler.StartElement(name, attributes);
                if (empty) {
                    // XmlLite reports no end node for <a/>, so the end is supplied here and the
                    // depth stays as it was.
                    handler.EndElement(name);
                } else {
                    ++depth;
                }
                break;
            }
            case XmlNodeType_EndElement:
                --depth;
                localName(name);
                handler.EndElement(name);
                break;
            case XmlNodeType_Text:
            case XmlNodeType_CDATA:
            // White space between elements is handed on as text too, so a handler has to expect
            // pieces holding nothing else.
            case XmlNodeType_Whitespace:
                value(text);
                handler.Text(text);
                break;
            default:
                break;
        }
    }
    // Comes first, because an exception kept by the stream also reaches the reader as a failed
    // read and would otherwise be reported as bad XML.
    if (stream.failure_) std::rethrow_exception(stream.failure_);
    // The normal end of the document is S_FALSE, which does not count as a failure and goes on to
    // the last check.
    if (FAILED(hr)) {
        char code[16];
        std::snprintf(code, sizeof code, "%08lX", static_cast<unsigned long>(hr));
        fail(hr == static_cast<HRESULT>(WC_E_DTDPROHIBITED) ? std::string(kNoDtd)
                                                              : std::string("not well-formed XML (error ") + code + ")");
    }
    // Catches an empty document and one whose elements were not all closed.
    if (!root || depth != 0) fail("no element found");
}

}  // namespace dedevuru
