// The ROVA-to-Olex run: opens the source, settles the overwrite question,
// creates the target (gzip for ".gz"), feeds every source line to the ROVA
// reader and turns every way out into a return code and message.
#include "rovatoolex.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "driver.h"
#include "gzipsink.h"
#include "linereader.h"
#include "olexwriter.h"
#include "primfns.h"
#include "progress.h"
#include "rovareader.h"
#include "sink.h"

namespace dedevuru {

namespace {

bool TargetExists(const std::string& path) {
    std::error_code ec;
    auto st = std::filesystem::status(path, ec);
    return !ec && std::filesystem::exists(st) && !std::filesystem::is_directory(st);
}

// The target's file name cut before its first ".".
std::string RouteTitle(const std::string& target) {
    std::string name = FileNamePart(target);
    return name.substr(0, name.find('.'));
}

// A refusal code carried by EInFileError, or nothing when its message is
// not a decimal integer.
std::optional<int32_t> RefusalCode(const EInFileError& e) {
    try {
        int64_t v = ParseInteger(e.what());
        if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
        return static_cast<int32_t>(v);
    } catch (const ConversionError&) {
        return std::nullopt;
    }
}

// After a failure: keep what was written and finish the file, reporting
// nothing more (the first failure is the one the user sees).
void CloseQuietly(OlexWriter& writer, ByteSink& out) {
    try {
        writer.Flush();
    } catch (const std::exception&) {
    }
    try {
        out.Close();
    } catch (const std::exception&) {
    }
}

}  // namespace

int32_t RovaToOlex(ConvContext& ctx, const std::string& source, const std::string& target) {
    FrontEnd& ui = *ctx.ui;
    // Every file is read from the reader's fresh state, never with what an
    // earlier file of the batch left.
    ctx.Rova = RovaReaderMemory{};

    ProgressMeter progress(ui, ctx.ProgressSeconds);
    LineReader in(ctx.MaxLineBytes);
    in.SetProgress(&progress);
    if (!in.Open(source)) {
        ui.Message("Error at line ");
        return rc::SourceOpen;
    }

    if (TargetExists(target) && !ctx.OverwriteAll) {
        Answer answer = ui.Question("Overwrite existing target file?\r\n" + target, ctx.OverwriteButtons,
                                    kHelpTopicConvert);
        if (answer == Answer::No) return rc::Cancelled;
        if (answer == Answer::All) ctx.OverwriteAll = true;
    }

    std::unique_ptr<ByteSink> out;
    try {
        std::unique_ptr<FileSink> file = FileSink::Create(target);
        if (file && FoldCase(ExtensionOf(target)) == ".GZ") {
            out = std::make_unique<GzipSink>(std::move(file));
        } else {
            out = std::move(file);
        }
    } catch (const WriteError&) {
        out.reset();
    }
    if (!out) {
        ui.Message("Could not open target file");
        return rc::TargetOpen;
    }

    OlexWriter writer(*out, ctx);
    RovaReader reader(ctx, writer);
    std::string_view line;  // the line being handled, for the error message
    std::string scratch;
    int32_t code = rc::OK;
    try {
        if (ctx.WptsOnly) writer.WriteOlexLine("Rute " + RouteTitle(target));
        while (!ctx.StopRead && in.ReadLine(line, scratch)) {
            try {
                reader.ProcessRovaLine(line);
            } catch (const EInFileError& e) {
                std::optional<int32_t> refusal = RefusalCode(e);
                if (!refusal) throw;
                code = *refusal;
                break;
            }
        }
        if (!writer.TrkName.empty()) writer.WriteOlexLine("Navn " + writer.TrkName);
        writer.Flush();
        out->Close();
    } catch (const WriteError& e) {
        CloseQuietly(writer, *out);
        ui.Message("Could not write target file:\r\n" + target + "\r\n" + e.what());
        return rc::SourceOpen;
    } catch (const LineTooLongError& e) {
        CloseQuietly(writer, *out);
        ui.Message("Error at line " + e.head() + "...\r\n" + e.what());
        return rc::SourceOpen;
    } catch (const std::exception&) {
        std::string message = "Error at line " + std::string(line);
        CloseQuietly(writer, *out);
        ui.Message(message);
        return rc::SourceOpen;
    }
    return code;
}

}  // namespace dedevuru
