// Parsing and using a document on two threads: the relay is the handler the
// parser calls; it records the events in batches and hands each batch to a
// helper thread that replays it into the real handler, so the parser goes on
// with the next part of the document meanwhile. The real handler sees the
// same calls in the same order as from the parser itself (runs of text may
// come joined, which the handler takes as pieces of one text anyway).
// Without threads each batch is replayed on the parser's thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/io/pipeline.h"
#include "formats/gpx/xmlparser.h"

namespace dedevuru {

class XmlRelay : public XmlHandler {
public:
    explicit XmlRelay(XmlHandler& target);
    XmlRelay(const XmlRelay&) = delete;
    XmlRelay& operator=(const XmlRelay&) = delete;

    // Recorded; a full batch is handed on. Rethrow what the real handler
    // threw on an earlier batch.
    void StartElement(std::string_view name, const std::vector<XmlAttribute>& attributes) override;
    void EndElement(std::string_view name) override;
    void Text(std::string_view text) override;

    // Hands on what is recorded and waits until the real handler has taken
    // everything; rethrows what it threw. Call once the parse ends, also
    // when it failed, before the real handler is looked at.
    void Finish();

private:
    void Put(std::string_view text);
    void HandIfFull();
    void Replay(std::string& batch);

    XmlHandler& target_;
    std::string batch_;
    std::size_t lastText_ = std::string::npos;  // where the batch's last event, a text, begins
    std::vector<XmlAttribute> attributes_;     // of the helper's replay
    Consumer<std::string> helper_;             // last: stops before what it uses goes
};

}  // namespace dedevuru
