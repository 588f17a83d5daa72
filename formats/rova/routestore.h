// Routes as the Olex reader collects them: titles and waypoint names, kept in
// memory for ordinary files. Beyond a memory budget the finished routes go to
// an unnamed temporary file beside the target, in the order in which they are
// written (a route of fewer than two points is never written, so it is simply
// dropped there), and the names of a route too long for memory go to a second
// one until the route is finished. The route section reads them back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/record.h"
#include "formats/rova/rovatext.h"
#include "core/io/spillfile.h"

namespace dedevuru {

// A route: its title and a contiguous run of names in a NameStore (only the
// route started last ever gains names).
struct OlexRoute {
    std::string Title;
    std::size_t First = 0;
    std::size_t Count = 0;
};

// Waypoint names of all routes, one after the other.
class NameStore {
public:
    void Add(std::string_view name) {
        text_.append(name);
        ends_.push_back(text_.size());
    }
    std::size_t size() const { return ends_.size(); }
    std::string_view operator[](std::size_t i) const {
        std::size_t b = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(text_).substr(b, ends_[i] - b);
    }
    // Memory in use, roughly.
    std::size_t Bytes() const { return text_.size() + ends_.size() * sizeof(std::size_t); }
    // Keeps the first count names only.
    void Truncate(std::size_t count) {
        text_.resize(count == 0 ? 0 : ends_[count - 1]);
        ends_.resize(count);
    }
    // Keeps the names from the first-th on, moved to the front. The memory
    // stays with the store for the names to come: given back and taken
    // again, it would leave the heap in pieces the process cannot return.
    void KeepFrom(std::size_t first) {
        std::size_t b = first == 0 ? 0 : ends_[first - 1];
        text_.erase(0, b);
        ends_.erase(ends_.begin(), ends_.begin() + static_cast<std::ptrdiff_t>(first));
        for (std::size_t& e : ends_) e -= b;
    }

private:
    std::string text_;
    std::vector<std::size_t> ends_;
};

class RouteSpill {
public:
    // Routes are moved to files in folder once they hold more than maxBytes.
    void Configure(std::size_t maxBytes, std::string folder);
    // A new route is about to start: every route in routes is finished.
    void BeforeNewRoute(std::vector<OlexRoute>& routes, NameStore& names);
    // A name was added to the last route.
    void AfterName(std::vector<OlexRoute>& routes, NameStore& names) {
        if (Estimate(routes, names) > maxBytes_) Relieve(routes, names);
    }
    // After the last line: once anything went to the files, the rest
    // follows, so that every route is read back from there in order.
    void EndOfSource(std::vector<OlexRoute>& routes, NameStore& names);
    bool Used() const { return used_; }

    // Route sections of two or more points, numbered without gaps; a title
    // beginning with "A" marks a closed route, which ends with its first
    // point again. rec carries the route number and the texts written.
    void WriteRoutes(const std::vector<OlexRoute>& routes, const NameStore& names, PointRecord& rec, RovaText& out);

private:
    std::size_t Estimate(const std::vector<OlexRoute>& routes, const NameStore& names) const {
        return names.Bytes() + routes.size() * sizeof(OlexRoute) + titleBytes_ +
               (routes.empty() ? 0 : routes.back().Title.capacity());
    }
    void Relieve(std::vector<OlexRoute>& routes, NameStore& names);
    // Moves the finished routes (all but the last when keepLast) to the file.
    void MoveRoutes(std::vector<OlexRoute>& routes, NameStore& names, bool keepLast);
    void AppendName(SpillFile& f, std::string_view name);

    std::size_t maxBytes_ = SIZE_MAX;
    std::string folder_;
    std::size_t titleBytes_ = 0;  // titles of the finished routes in memory
    bool used_ = false;
    SpillFile routes_;            // finished routes: title, count, names
    SpillFile overflow_;          // names of the last route that left memory early
    uint64_t overflowStart_ = 0;  // where the last route's names begin in overflow_
    std::size_t overflowCount_ = 0;
};

}  // namespace dedevuru
