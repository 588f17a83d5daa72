// Olex text output; see olexwriter.h.
#include "formats/olex/olexwriter.h"

#include <charconv>

#include "core/digits.h"
#include "core/primfns.h"

namespace dedevuru {

namespace {
constexpr std::size_t kFlushSize = 128 * 1024;
constexpr std::size_t kMarkPiece = 59;
constexpr int kMaxMarkLines = 30;

}  // namespace

std::string MarkTextLines(std::string_view comment, std::string_view lineEnd) {
    std::string result;
    std::size_t bar = comment.find('|');
    std::size_t k = bar == std::string_view::npos ? 0 : bar + 1;  // 0-based start of the mark text
    for (int n = 0; k < comment.size() && n < kMaxMarkLines; ++n, k += kMarkPiece) {
        std::string_view piece = comment.substr(k, kMarkPiece);
        result.append(lineEnd);
        result.append("MTekst ");
        AppendInt(result, n);
        result.push_back(':');
        result.append(piece);
        result.append(kMarkPiece - piece.size(), '.');
    }
    return result;
}

OlexWriter::OlexWriter(ByteSink& sink, ConvContext& ctx)
    : sink_(sink),
      ctx_(ctx),
      lineEnd_(ctx.LineEnd),
      wptsOnly_(ctx.WptsOnly),
      wptLayerMask_(std::to_string(LayerMask(ctx.WptLayers))),
      trkLayerMask_(std::to_string(LayerMask(ctx.TrkLayers))) {
    trackHeader_ = "Rute uten navn" + lineEnd_ + "Rutetype Linje" + lineEnd_ + "Linjefarge " +
                   OlexColour(ctx.TrkColour) + lineEnd_ + "Plottsett " + trkLayerMask_ + lineEnd_;
    // Small at first: it grows to the flush size only for a target that
    // needs it, and many runs end before their first point.
    buf_.reserve(4096);
}

void OlexWriter::MaybeFlush() {
    if (buf_.size() >= kFlushSize) Flush();
}

void OlexWriter::Flush() { FlushBuffer(sink_, buf_); }

void OlexWriter::WriteOlexLine(std::string_view text) {
    buf_.append(text);
    buf_.append(lineEnd_);
    MaybeFlush();
}

void OlexWriter::Waypoint(const Trecdata& rec) {
    if (!wptsOnly_) buf_.append("Rute uten navn").append(lineEnd_);
    buf_.append("Plottsett ").append(wptLayerMask_).append(lineEnd_);
    AppendMinutesText(buf_, rec.Lat);
    buf_.push_back(' ');
    AppendMinutesText(buf_, rec.Lon);
    double t = rec.Time != 0 ? rec.Time : ctx_.clock->UtcNow();
    const std::string fallback = rec.SymbolText.empty() ? SymbolName(rec.Symbol) : std::string();
    const std::string& symbol = rec.SymbolText.empty() ? fallback : rec.SymbolText;
    buf_.push_back(' ');
    AppendInt(buf_, UnixSeconds(t));
    buf_.push_back(' ');
    buf_.append(symbol).append(lineEnd_);
    buf_.append("Navn ").append(rec.FullID.Ident);
    if (!rec.Comment.empty()) buf_.append(MarkTextLines(rec.Comment, lineEnd_));
    buf_.append(lineEnd_);
    buf_.append(lineEnd_);
    ++PointsWritten;
    MaybeFlush();
}

void OlexWriter::BeginTrack(std::string_view name) {
    if (!trkName_.empty()) buf_.append("Navn ").append(trkName_).append(lineEnd_).append(lineEnd_);
    buf_.append(trackHeader_);
    if (name.empty()) {
        trkName_ = "Track";
    } else {
        trkName_.assign(name);
    }
}

void OlexWriter::CloseTrack() {
    if (!trkName_.empty()) WriteOlexLine("Navn " + trkName_);
}

void OlexWriter::TrackPoint(const Trecdata& rec) {
    AppendMinutesText(buf_, rec.Lat);
    buf_.push_back(' ');
    AppendMinutesText(buf_, rec.Lon);
    buf_.append(lineEnd_);
    ++PointsWritten;
    MaybeFlush();
}

}  // namespace dedevuru
