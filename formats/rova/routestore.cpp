// Routes in memory and beyond it; see routestore.h.
#include "formats/rova/routestore.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace dedevuru {

namespace {

// Reads a temporary file from the start, through a buffer.
class SpillReader {
public:
    SpillReader(const SpillFile& f, uint64_t from, uint64_t to) : f_(f), pos_(from), end_(to) {}
    bool AtEnd() const { return at_ == buf_.size() && pos_ == end_; }
    void Read(void* out, std::size_t n) {
        char* p = static_cast<char*>(out);
        while (n > 0) {
            if (at_ == buf_.size()) Refill();
            std::size_t k = std::min(n, buf_.size() - at_);
            std::memcpy(p, buf_.data() + at_, k);
            at_ += k;
            p += k;
            n -= k;
        }
    }
    uint32_t U32() {
        uint32_t v;
        Read(&v, sizeof v);
        return v;
    }
    uint64_t U64() {
        uint64_t v;
        Read(&v, sizeof v);
        return v;
    }
    void Text(std::string& s) {
        s.resize(U32());
        Read(s.data(), s.size());
    }

private:
    void Refill() {
        std::size_t k = static_cast<std::size_t>(std::min<uint64_t>(end_ - pos_, 1 << 20));
        if (k == 0) throw WriteError("a temporary file ends too early");
        buf_.resize(k);
        f_.ReadAt(pos_, buf_.data(), k);
        pos_ += k;
        at_ = 0;
    }
    const SpillFile& f_;
    uint64_t pos_, end_;
    std::string buf_;
    std::size_t at_ = 0;
};

void AppendU32(SpillFile& f, uint32_t v) { f.Append(&v, sizeof v); }
void AppendU64(SpillFile& f, uint64_t v) { f.Append(&v, sizeof v); }

}  // namespace

void RouteSpill::Configure(std::size_t maxBytes, std::string folder) {
    maxBytes_ = maxBytes;
    folder_ = std::move(folder);
}

void RouteSpill::AppendName(SpillFile& f, std::string_view name) {
    AppendU32(f, static_cast<uint32_t>(name.size()));
    f.Append(name.data(), name.size());
}

void RouteSpill::BeforeNewRoute(std::vector<OlexRoute>& routes, NameStore& names) {
    // A finished route of fewer than two points is never written: dropped
    // at once, it takes no memory (a file of marks holds a route per mark).
    if (!routes.empty() && routes.back().Count < 2 && overflowCount_ == 0) {
        names.Truncate(routes.back().First);
        routes.pop_back();
    }
    if (!routes.empty()) titleBytes_ += routes.back().Title.capacity();
    // A route whose first names went to the overflow file leaves memory as
    // soon as it is finished: only the last route can be matched with those
    // names, and it is about to stop being the last.
    if (overflowCount_ > 0 || Estimate(routes, names) > maxBytes_) MoveRoutes(routes, names, false);
}

void RouteSpill::Relieve(std::vector<OlexRoute>& routes, NameStore& names) {
    if (routes.size() > 1) MoveRoutes(routes, names, true);
    if (Estimate(routes, names) <= maxBytes_ || routes.empty()) return;
    // The last route alone is too large: its names so far go to the
    // overflow file, in order, until it is finished.
    if (!overflow_.IsOpen()) overflow_.Open(folder_);
    OlexRoute& route = routes.back();
    for (std::size_t i = route.First; i < names.size(); ++i) AppendName(overflow_, names[i]);
    overflowCount_ += names.size() - route.First;
    route.First = 0;
    names.KeepFrom(names.size());
    used_ = true;
}

void RouteSpill::MoveRoutes(std::vector<OlexRoute>& routes, NameStore& names, bool keepLast) {
    if (!routes_.IsOpen()) routes_.Open(folder_);
    used_ = true;
    const std::size_t moving = routes.size() - (keepLast && !routes.empty() ? 1 : 0);
    for (std::size_t r = 0; r < moving; ++r) {
        const OlexRoute& route = routes[r];
        // Only the last route can have names in the overflow file.
        const bool overflowed = r + 1 == routes.size() && overflowCount_ > 0;
        const std::size_t inMemory = overflowed ? route.Count - overflowCount_ : route.Count;
        // Each route's names in memory are its own run in the store; one that
        // reached past the store would write another route's names, or none.
        if (route.First > names.size() || inMemory > names.size() - route.First)
            throw std::logic_error("the route store lost count of the names of route " + std::to_string(r + 1));
        if (route.Count < 2) {  // never written
            if (overflowed) {
                overflowStart_ = overflow_.Size();
                overflowCount_ = 0;
            }
            continue;
        }
        AppendU32(routes_, static_cast<uint32_t>(route.Title.size()));
        routes_.Append(route.Title.data(), route.Title.size());
        AppendU64(routes_, route.Count);
        if (overflowed) {
            overflow_.Flush();
            SpillReader in(overflow_, overflowStart_, overflow_.Size());
            std::string name;
            for (std::size_t i = 0; i < overflowCount_; ++i) {
                in.Text(name);
                AppendName(routes_, name);
            }
            overflowStart_ = overflow_.Size();
            overflowCount_ = 0;
        }
        for (std::size_t i = 0; i < inMemory; ++i) AppendName(routes_, names[route.First + i]);
    }
    // The vectors keep their memory for what comes (see NameStore::KeepFrom).
    if (moving < routes.size()) {
        names.KeepFrom(routes.back().First);
        routes.erase(routes.begin(), routes.end() - 1);
        routes.back().First = 0;
    } else {
        names.KeepFrom(names.size());
        routes.clear();
    }
    titleBytes_ = 0;
}

void RouteSpill::EndOfSource(std::vector<OlexRoute>& routes, NameStore& names) {
    if (!used_) return;
    MoveRoutes(routes, names, false);
    routes_.Flush();
}

void RouteSpill::WriteRoutes(const std::vector<OlexRoute>& routes, const NameStore& names, PointRecord& rec,
                             RovaText& out) {
    int32_t number = 1;
    if (!used_) {
        for (const OlexRoute& route : routes) {
            if (route.Count < 2) continue;
            rec.RouteNo = number++;
            rec.Ident = route.Title;
            out.WriteRouteHeader(rec);
            for (std::size_t i = 0; i < route.Count; ++i) {
                rec.Ident.assign(names[route.First + i]);
                out.WriteWaypoint(rec, RovaText::WaypointForm::RouteEntry);
            }
            if (!route.Title.empty() && route.Title[0] == 'A') {
                rec.Ident.assign(names[route.First]);
                out.WriteWaypoint(rec, RovaText::WaypointForm::RouteEntry);
            }
        }
        return;
    }
    SpillReader in(routes_, 0, routes_.Size());
    std::string title, first;
    while (!in.AtEnd()) {
        in.Text(title);
        uint64_t count = in.U64();
        rec.RouteNo = number++;
        rec.Ident = title;
        out.WriteRouteHeader(rec);
        for (uint64_t i = 0; i < count; ++i) {
            in.Text(rec.Ident);
            if (i == 0) first = rec.Ident;
            out.WriteWaypoint(rec, RovaText::WaypointForm::RouteEntry);
        }
        if (!title.empty() && title[0] == 'A') {
            rec.Ident = first;
            out.WriteWaypoint(rec, RovaText::WaypointForm::RouteEntry);
        }
    }
}

}  // namespace dedevuru
