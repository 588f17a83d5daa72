// Text written now that goes to the target later (GPX wants every waypoint
// before the routes, and the bounds of all points before either): kept in
// memory up to a budget, beyond it in an unnamed temporary file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/io/sink.h"
#include "core/io/spillfile.h"

namespace dedevuru {

class DeferredText {
public:
    // Text beyond maxBytes in memory goes to a temporary file in folder.
    void Configure(std::size_t maxBytes, std::string folder) {
        maxBytes_ = maxBytes;
        folder_ = std::move(folder);
    }
    // The text to append to; call Settle() after appending.
    std::string& Text() { return text_; }
    void Settle() {
        if (text_.size() <= maxBytes_) return;
        if (!file_.IsOpen()) file_.Open(folder_);
        file_.Append(text_.data(), text_.size());
        text_.clear();
    }
    bool Empty() const { return text_.empty() && !file_.IsOpen(); }
    // Hands everything to sink, in order, and empties the store. Throws
    // WriteError.
    void CopyTo(ByteSink& sink);

private:
    std::size_t maxBytes_ = SIZE_MAX;
    std::string folder_;
    std::string text_;
    SpillFile file_;
};

}  // namespace dedevuru
