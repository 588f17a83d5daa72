// Olex text output; see olexwriter.h.
#include "formats/olex/olexwriter.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <utility>

#include "core/text/digits.h"
#include "core/text/fields.h"

namespace dedevuru {

namespace {
constexpr std::size_t kFlushSize = 128 * 1024;
constexpr std::size_t kMarkPiece = 59;
constexpr int kMaxMarkLines = 30;

}  // namespace

std::string MarkTextLines(std::string_view comment, std::string_view lineEnd, bool* blanked) {
    std::string result;
    std::size_t bar = comment.find('|');
    std::size_t k = bar == std::string_view::npos ? 0 : bar + 1;  // 0-based start of the mark text
    for (int n = 0; k < comment.size() && n < kMaxMarkLines; ++n, k += kMarkPiece) {
        std::string_view piece = comment.substr(k, kMarkPiece);
        result.append(lineEnd);
        result.append("MTekst ");
        AppendInt(result, n);
        result.push_back(':');
        const std::size_t from = result.size();
        result.append(piece);
        if (BlankControls(result, from) && blanked) *blanked = true;
        result.append(kMarkPiece - piece.size(), '.');
    }
    return result;
}

OlexWriter::OlexWriter(ByteSink& sink, OlexWriteOptions options, const Clock& clock)
    : sink_(sink),
      clock_(clock),
      lineEnd_(std::move(options.LineEnd)),
      wptsOnly_(options.SingleRoute),
      trackTimes_(options.TrackTimes),
      keepNames_(options.KeepNames),
      wptLayerMask_(std::to_string(LayerMask(options.WptLayers))),
      trkLayerMask_(std::to_string(LayerMask(options.TrkLayers))),
      trkColour_(OlexColour(options.TrkColour)),
      heldBackMax_(options.HeldBackBytes),
      spillFolder_(std::move(options.SpillFolder)) {
    trackHeader_ = "Rute uten navn" + lineEnd_ + "Rutetype Linje" + lineEnd_ + "Linjefarge " + trkColour_ + lineEnd_ +
                   "Plottsett " + trkLayerMask_ + lineEnd_;
    // Small at first: it grows to the flush size only for a target that
    // needs it, and many runs end before their first point.
    buf_.reserve(4096);
    if (trackTimes_) WriteOlexLine("Ferdig forenklet");
}

void OlexWriter::MaybeFlush() {
    if (buf_.size() >= kFlushSize) Flush();
}

void OlexWriter::Flush() {
    headerAt_ = std::string::npos;
    FlushBuffer(sink_, buf_);
}

void OlexWriter::AppendBlanked(std::string& out, std::string_view text) {
    const std::size_t from = out.size();
    out.append(text);
    if (BlankControls(out, from)) namesChanged_ = true;
}

void OlexWriter::WriteOlexLine(std::string_view text) {
    AppendBlanked(buf_, text);
    buf_.append(lineEnd_);
    MaybeFlush();
}

std::string SingleRouteTitle(std::string_view title) {
    // "Rute Slepestrek" and "Rute ARPA-strek" open a track point list for
    // every reader; a target named so would lose the marks' names, symbols
    // and texts on reading back. One byte more makes it a route title.
    std::string seen(title);
    BlankControls(seen);
    const std::string folded = FoldCase(TrimSpaces(seen));
    std::string result(title);
    if (folded == "SLEPESTREK" || folded == "ARPA-STREK") result.push_back('_');
    return result;
}

void OlexWriter::BeginSingleRoute(std::string_view title) {
    routeLine_.assign("Rute ").append(SingleRouteTitle(title));
    trackSinceRoute_ = false;
    WriteOlexLine(routeLine_);
}

void OlexWriter::RouteLineIfNeeded() {
    if (!wptsOnly_ || !trackSinceRoute_) return;
    trackSinceRoute_ = false;
    if (!routeLine_.empty()) WriteOlexLine(routeLine_);
}

void OlexWriter::AppendWaypointBlock(std::string& out, const PointRecord& rec) {
    if (!wptsOnly_) out.append("Rute uten navn").append(lineEnd_);
    // In single-route mode a "Rutetype" line would retitle the one route.
    if (!wptsOnly_ && !style_.RouteType.empty()) {
        out.append("Rutetype ");
        AppendBlanked(out, style_.RouteType);
        out.append(lineEnd_);
    }
    out.append("Plottsett ");
    if (style_.SetName.empty()) {
        out.append(wptLayerMask_);
    } else {
        AppendBlanked(out, style_.SetName);
    }
    out.append(lineEnd_);
    AppendMinutesText(out, rec.Lat);
    out.push_back(' ');
    AppendMinutesText(out, rec.Lon);
    double t = rec.Time != 0 ? rec.Time : clock_.UtcNow();
    const std::string fallback = rec.SymbolText.empty() ? SymbolName(rec.Symbol) : std::string();
    const std::string& symbol = rec.SymbolText.empty() ? fallback : rec.SymbolText;
    out.push_back(' ');
    AppendInt(out, UnixSeconds(t));
    out.push_back(' ');
    AppendBlanked(out, symbol);
    out.append(lineEnd_);
    out.append("Navn ");
    // With names kept, a comment's name part ("BUOYA" of "BUOYA|text", as
    // Olex marks come to ROVA) is the name again, and only the text after
    // "|" is the mark's text, as for a track.
    const std::size_t bar = keepNames_ ? rec.Comment.find('|') : std::string::npos;
    const std::string_view kept = std::string_view(rec.Comment).substr(0, bar);
    if (keepNames_ && !TrimSpaces(kept).empty()) {
        AppendBlanked(out, kept);
        if (bar != std::string::npos) out.append(MarkTextLines(rec.Comment, lineEnd_, &namesChanged_));
    } else {
        AppendBlanked(out, rec.Ident);
        if (!rec.Comment.empty()) out.append(MarkTextLines(rec.Comment, lineEnd_, &namesChanged_));
    }
    out.append(lineEnd_);
    out.append(lineEnd_);
}

void OlexWriter::Waypoint(const PointRecord& rec) {
    ++PointsWritten;
    if (trackOpen_) {
        AppendWaypointBlock(heldBack_, rec);
        if (heldBack_.size() > heldBackMax_) {
            if (!heldBackFile_.IsOpen()) heldBackFile_.Open(spillFolder_);
            heldBackFile_.Append(heldBack_.data(), heldBack_.size());
            heldBack_.clear();
        }
        return;
    }
    RouteLineIfNeeded();
    AppendWaypointBlock(buf_, rec);
    MaybeFlush();
}

void OlexWriter::WriteHeldBack() {
    trackOpen_ = false;
    if (heldBack_.empty() && !heldBackFile_.IsOpen()) return;
    RouteLineIfNeeded();
    if (heldBackFile_.IsOpen()) {
        heldBackFile_.Flush();
        Flush();
        std::string piece;
        const uint64_t size = heldBackFile_.Size();
        for (uint64_t at = 0; at < size;) {
            piece.resize(static_cast<std::size_t>(std::min<uint64_t>(size - at, kFlushSize)));
            heldBackFile_.ReadAt(at, piece.data(), piece.size());
            sink_.Write(piece);
            at += piece.size();
        }
        heldBackFile_.Close();
    }
    buf_.append(heldBack_);
    heldBack_.clear();
    MaybeFlush();
}

void OlexWriter::AppendTrackName(std::string& out) {
    // A name with a description ("Name|text", as a track's comment carries
    // both) gives the name line and the description's "MTekst" lines, as a
    // waypoint's comment does.
    const std::size_t bar = trkName_.find('|');
    out.append("Navn ");
    AppendBlanked(out, std::string_view(trkName_).substr(0, bar));
    if (bar != std::string::npos) out.append(MarkTextLines(trkName_, lineEnd_, &namesChanged_));
}

void OlexWriter::BeginTrack(std::string_view name) {
    if (!trkName_.empty()) {
        AppendTrackName(buf_);
        buf_.append(lineEnd_).append(lineEnd_);
    }
    WriteHeldBack();
    style_ = BlockStyle();
    headerAt_ = buf_.size();
    buf_.append(trackHeader_);
    headerEnd_ = buf_.size();
    trackOpen_ = true;
    trackSinceRoute_ = true;
    if (name.empty()) {
        trkName_ = "Track";
    } else {
        trkName_.assign(name);
    }
}

void OlexWriter::StyleBlock(const BlockStyle& style) {
    style_ = style;
    // The header of a track without points yet is the end of the buffer:
    // it is written again with what the style gives.
    if (!trackOpen_ || headerAt_ == std::string::npos || buf_.size() != headerEnd_) return;
    buf_.resize(headerAt_);
    buf_.append("Rute uten navn").append(lineEnd_).append("Rutetype ");
    AppendBlanked(buf_, style.RouteType.empty() ? std::string_view("Linje") : std::string_view(style.RouteType));
    buf_.append(lineEnd_).append("Linjefarge ");
    AppendBlanked(buf_, style.LineColour.empty() ? trkColour_ : style.LineColour);
    buf_.append(lineEnd_).append("Plottsett ");
    AppendBlanked(buf_, style.SetName.empty() ? trkLayerMask_ : style.SetName);
    buf_.append(lineEnd_);
    headerEnd_ = buf_.size();
}

void OlexWriter::CloseTrack() {
    if (!trkName_.empty()) {
        AppendTrackName(buf_);
        buf_.append(lineEnd_);
        // An empty line between the track and the waypoints that follow, as
        // between any two blocks.
        if (!heldBack_.empty() || heldBackFile_.IsOpen()) WriteOlexLine("");
    }
    WriteHeldBack();
}

void OlexWriter::LeaveTrackOpen() { WriteHeldBack(); }

void OlexWriter::TrackPoint(const PointRecord& rec) {
    // A point before any track start still needs a track's lines around it:
    // bare point lines at the top of a file are no block a reader accepts.
    if (!trackOpen_) BeginTrack("");
    headerAt_ = std::string::npos;
    AppendMinutesText(buf_, rec.Lat);
    buf_.push_back(' ');
    AppendMinutesText(buf_, rec.Lon);
    if (trackTimes_) {
        buf_.push_back(' ');
        AppendInt(buf_, UnixSeconds(rec.Time != 0 ? rec.Time : clock_.UtcNow()));
        buf_.append(" Brunsirkel");
    }
    buf_.append(lineEnd_);
    ++PointsWritten;
    MaybeFlush();
}

}  // namespace dedevuru
