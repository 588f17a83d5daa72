// The Olex-to-ROVA run: checks the source, asks before overwriting, writes the
// ROVA header, reads the Olex source (waypoints are written as they complete)
// and then writes the routes and tracks collected. Every failure ends here as
// a message and a return code; nothing escapes to the caller.
#include "olextorova.h"

#include <filesystem>
#include <memory>
#include <new>
#include <system_error>

#include "driver.h"
#include "olexreader.h"
#include "outfns.h"
#include "primfns.h"
#include "sink.h"

namespace dedevuru {

namespace {

const char* const kInternalError = "Internal Error! - sent file to author";

bool SourceExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// Something other than a folder stands at the path.
bool TargetExists(const std::string& path) {
    std::error_code ec;
    auto st = std::filesystem::status(path, ec);
    return !ec && std::filesystem::exists(st) && !std::filesystem::is_directory(st);
}

bool IsGzipName(const std::string& path) { return FoldCase(ExtensionOf(path)) == ".GZ"; }

// Routes of two or more points, numbered without gaps; a title beginning
// with "A" marks a closed route, which ends with its first point again.
void WriteRoutes(OlexRunState& st, RovaWriter& out) {
    int32_t number = 1;
    Trecdata& rec = st.Rec;
    for (const OlexRoute& route : st.Routes) {
        if (route.Count < 2) continue;
        rec.RouteNo = number++;
        rec.FullID.Ident = route.Title;
        out.WriteRouteHeader(rec);
        for (std::size_t i = 0; i < route.Count; ++i) {
            rec.FullID.Ident.assign(st.Names[route.First + i]);
            out.WriteWaypoint(rec, 'R');
        }
        if (!route.Title.empty() && route.Title[0] == 'A') {
            rec.FullID.Ident.assign(st.Names[route.First]);
            out.WriteWaypoint(rec, 'R');
        }
    }
}

void WriteTracks(const OlexRunState& st, RovaWriter& out) {
    if (st.Tracks.empty()) return;
    out.WriteTrackHeader();
    std::string text;
    TrackPointFormatter format;
    for (const OlexTrack& track : st.Tracks) {
        for (std::size_t i = 0; i < track.Count; ++i) {
            const TrackPointStore::Point& p = st.Points[track.First + i];
            text.clear();
            format.Append(text, p.Lat, p.Lon, p.Time);
            out.WriteTrackPoint(text, track.Name);
        }
        out.EndTrack();
    }
}

}  // namespace

int32_t OlexToRova(ConvContext& ctx, const std::string& source, const std::string& target) {
    FrontEnd& ui = *ctx.ui;
    if (!SourceExists(source)) {
        ui.Message("File does not exist:\r\n" + source);
        return rc::SourceOpen;
    }

    std::unique_ptr<FileSink> sink;
    std::unique_ptr<RovaWriter> out;
    // Keeps what was written and closes the target; used on the ways out
    // that report their own failure, so a second one is not reported.
    auto closeQuietly = [&]() {
        try {
            if (out) out->Flush();
        } catch (...) {
        }
        try {
            if (sink) sink->Close();
        } catch (...) {
        }
    };
    auto fail = [&](const std::string& message) {
        closeQuietly();
        try {
            ui.Message(message);
        } catch (...) {
            // A front end that cannot show the message still gets the code.
        }
        return rc::SourceOpen;
    };

    try {
        if (!ctx.OverwriteAll && TargetExists(target)) {
            Answer answer = ui.Question("Overwrite existing target file?\r\n" + target, ctx.OverwriteButtons,
                                        kHelpTopicConvert);
            if (answer == Answer::No) return rc::Cancelled;
            if (answer == Answer::All) ctx.OverwriteAll = true;
        }

        sink = FileSink::Create(target);
        if (!sink) {
            ui.Message("Could not open target file");
            return rc::TargetOpen;
        }
        out = std::make_unique<RovaWriter>(*sink);
        out->WriteHeader();

        ui.Progress("Reading File. Please Wait.");
        bool gzip = IsGzipName(source);
        OlexRunState st;
        try {
            ReadOlexSource(ctx, st, *out, source, gzip);
        } catch (const GzipHeaderError&) {
            return fail("Not a valid gzip file:\r\n" + source);
        } catch (const GzipDamagedError&) {
            return fail("The gzip file is damaged or cut short:\r\n" + source);
        } catch (const OlexSourceError& e) {
            if (gzip && !e.opening()) return fail(kInternalError);
            return fail("Could not open the file:\r\n" + source);
        } catch (const OlexLineError&) {
            if (gzip) return fail(kInternalError);
            return fail("Could not open the file:\r\n" + source);
        }

        WriteRoutes(st, *out);
        WriteTracks(st, *out);
        out->Flush();
        sink->Close();
        return st.ResultCode;
    } catch (const WriteError& e) {
        return fail("Could not write target file:\r\n" + target + "\r\n" + e.what());
    } catch (...) {
        // Out of memory or anything else unforeseen.
        return fail(kInternalError);
    }
}

}  // namespace dedevuru
