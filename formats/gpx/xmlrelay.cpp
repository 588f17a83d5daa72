// The two-thread XML handler; see xmlrelay.h.
#include "formats/gpx/xmlrelay.h"

#include <cstdint>
#include <cstring>

namespace dedevuru {

namespace {

// A batch is handed on once it holds this much.
constexpr std::size_t kBatchBytes = std::size_t{256} << 10;

// A batch: events one after the other, each a kind byte and its texts, each
// text its length (4 bytes, as the machine stores them) and its bytes.
// Start: the name, the number of attributes, each one's name and value.
constexpr char kStart = 'S', kEnd = 'E', kText = 'T';

uint32_t Length(std::string_view text) {
    if (text.size() > UINT32_MAX) throw XmlError("a text of more than 4 GiB", 0, 0);
    return static_cast<uint32_t>(text.size());
}

std::string_view Take(const char*& p) {
    uint32_t n;
    std::memcpy(&n, p, sizeof n);
    p += sizeof n;
    const std::string_view text(p, n);
    p += n;
    return text;
}

}  // namespace

XmlRelay::XmlRelay(XmlHandler& target)
    : target_(target), helper_([this](std::string& batch) { Replay(batch); }) {
    batch_.reserve(kBatchBytes + 4096);
}

void XmlRelay::Put(std::string_view text) {
    const uint32_t n = Length(text);
    batch_.append(reinterpret_cast<const char*>(&n), sizeof n).append(text);
}

void XmlRelay::StartElement(std::string_view name, const std::vector<XmlAttribute>& attributes) {
    lastText_ = std::string::npos;
    batch_.push_back(kStart);
    Put(name);
    const auto count = static_cast<uint32_t>(attributes.size());
    batch_.append(reinterpret_cast<const char*>(&count), sizeof count);
    for (const XmlAttribute& a : attributes) {
        Put(a.name);
        Put(a.value);
    }
    HandIfFull();
}

void XmlRelay::HandIfFull() {
    if (batch_.size() < kBatchBytes) return;
    lastText_ = std::string::npos;
    helper_.Hand(batch_);
    batch_.reserve(kBatchBytes + 4096);
}

void XmlRelay::EndElement(std::string_view name) {
    lastText_ = std::string::npos;
    batch_.push_back(kEnd);
    Put(name);
    HandIfFull();
}

void XmlRelay::Text(std::string_view text) {
    if (lastText_ != std::string::npos) {
        // Joined to the text before it: a parser hands on a line end and
        // the indentation after it as pieces of their own.
        uint32_t n;
        std::memcpy(&n, batch_.data() + lastText_ + 1, sizeof n);
        n += Length(text);
        std::memcpy(batch_.data() + lastText_ + 1, &n, sizeof n);
        batch_.append(text);
    } else {
        lastText_ = batch_.size();
        batch_.push_back(kText);
        Put(text);
    }
    HandIfFull();
}

void XmlRelay::Finish() {
    lastText_ = std::string::npos;
    if (!batch_.empty()) helper_.Hand(batch_);
    helper_.Finish();
}

void XmlRelay::Replay(std::string& batch) {
    const char* p = batch.data();
    const char* const end = p + batch.size();
    while (p < end) {
        const char kind = *p++;
        if (kind == kText) {
            target_.Text(Take(p));
        } else if (kind == kEnd) {
            target_.EndElement(Take(p));
        } else {
            const std::string_view name = Take(p);
            uint32_t count;
            std::memcpy(&count, p, sizeof count);
            p += sizeof count;
            attributes_.clear();
            for (uint32_t i = 0; i < count; ++i) {
                const std::string_view attribute = Take(p);
                attributes_.push_back({attribute, Take(p)});
            }
            target_.StartElement(name, attributes_);
        }
    }
    batch.clear();
}

}  // namespace dedevuru
