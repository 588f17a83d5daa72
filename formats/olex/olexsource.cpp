// Reading an Olex source; see olexsource.h.
#include "formats/olex/olexsource.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <new>

#include "core/cancel.h"
#include "core/io/gzipsource.h"
#include "core/io/pathrules.h"
#include "core/io/platform.h"
#include "core/io/sink.h"
#include "core/io/sourcefile.h"
#include "core/text/fields.h"
#include "formats/olex/olexreader.h"

namespace dedevuru {

// FoldCase gives capitals, so the extension is compared with ".GZ": "marks.gz" and "MARKS.Gz" both
// count as gzip, and a lower-case literal here would match neither.
bool OlexGzipByName(std::string_view name) { return FoldCase(ExtensionOf(name)) == ".GZ"; }

// Clears what an earlier source left behind, so one object can take several sources in turn. The
// bytes are held as a view: their memory must stay alive until Read returns.
RunResult OlexSource::Open(const std::string& name, std::optional<std::string_view> bytes) {
    name_ = name;
    bytes_ = bytes;
    gzip_ = OlexGzipByName(name);
    damaged_ = false;
    message_.clear();
    oneLine_.clear();
    // With bytes given the name is only a label, and no file needs to exist under it.
    if (bytes) return RunResult();
    const std::filesystem::file_type type = platform::FileType(name);
    if (type == std::filesystem::file_type::directory) return RunResult(rc::SourceOpen, std::strerror(EISDIR));
    if (type != std::filesystem::file_type::regular) return RunResult(rc::SourceOpen, "it is not a regular file");
    return RunResult();
}

// Keeps two wordings, message_ with the source's name and oneLine_ without it. Callers whose
// exception text already says enough replace one or both afterwards.
RunResult OlexSource::Fail(RunStatus status, const std::string& headline, const std::exception& e, uint64_t line) {
    message_ = headline + ":\r\n" + name_ + "\r\n" + e.what();
    oneLine_ = headline + ": " + e.what();
    return RunResult(status, rc::SourceOpen, e.what(), line);
}

RunResult OlexSource::Read(PointSink& sink) {
    ui_.Progress("Reading File. Please Wait.");
    // Checked before a reader exists, so a run already cancelled hands the sink nothing.
    CheckCancel(options_.CancelFlag);
    // Every file is read from the reader's fresh state.
    OlexReader reader(options_, sink);
    RunResult result;
    try {
        ReadOlexSource(options_, ui_, reader, name_, gzip_, bytes_);
    } catch (const RunCancelled&) {
        // Thrown on here because the first matching handler wins: the std::exception one at the
        // end could otherwise report a cancelled run as an InternalFault.
        throw;
    } catch (const WriteError&) {
        throw;
    } catch (const GzipHeaderError& e) {
        result = Fail(RunStatus::SourceDamaged, "Not a valid gzip file", e);
    } catch (const GzipDamagedError& e) {
        // The only place that makes Keepable() false; after the other failures it stays true.
        damaged_ = true;
        result = Fail(RunStatus::SourceDamaged, "The gzip file is damaged or cut short", e);
    } catch (const SourceError& e) {
        result = Fail(RunStatus::SourceUnreadable, e.opening() ? "Could not open the file" : "Could not read the file", e);
        oneLine_ = e.what();
    } catch (const LineTooLongError& e) {
        // The headline is empty because both texts are replaced just below; Fail is called for the
        // result and its line number.
        result = Fail(RunStatus::SourceDamaged, "", e, e.lineNo());
        message_ = std::string(e.what()) + " Reading stopped there:\r\n" + name_;
        oneLine_ = e.what();
    } catch (const OlexLineError& e) {
        // The reason names the line and what is wrong with it.
        result = Fail(RunStatus::SourceDamaged, "Error in the file", e, e.line());
        oneLine_ = e.what();
    } catch (const std::bad_alloc&) {
        message_ = "Not enough memory to convert:\r\n" + name_;
        oneLine_ = "out of memory";
        result = RunResult(RunStatus::OutOfMemory, rc::SourceOpen, oneLine_);
    } catch (const std::exception& e) {
        // A failure nobody foresaw, also one of the sink's own.
        result = Fail(RunStatus::InternalFault, "The conversion failed", e);
        oneLine_ = e.what();
    }
    // Taken after a failure too, which is why the reader is declared outside the try block.
    waypoints_ = reader.WaypointsRead();
    trackPoints_ = reader.TrackPointsRead();
    // A failure outranks any notice the reader had noted by then.
    if (result.failed()) return result;
    switch (reader.ResultCode) {
        case rc::SourceFormat:
            return RunResult(rc::SourceFormat, "a \"Rutetype Strek\" line before any track");
        case rc::TooManyWaypoints:
            return RunResult(rc::TooManyWaypoints, "more than " + std::to_string(options_.MaxPoints) + " waypoints",
                             reader.LimitLine);
        default:
            return RunResult(reader.ResultCode);
    }
}

}  // namespace dedevuru
