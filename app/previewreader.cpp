// The preview's reading thread; see previewreader.h.
#include "previewreader.h"

#include <QThread>
#include <atomic>
#include <exception>

#include "convert/driver.h"

namespace dedevuru::gui {

struct PreviewReader::Job {
    std::atomic<bool> cancel{false};
    PreviewResult result;
};

PreviewReader::PreviewReader(Clock& clock, SummarizeFn summarize, QObject* parent)
    : QObject(parent), clock_(&clock), summarize_(std::move(summarize)) {
    if (!summarize_) summarize_ = [](const Context& c, const std::string& p, FileGeometry* g) {
        return SummarizeFile(c, p, g);
    };
}

PreviewReader::~PreviewReader() {
    waiting_.reset();
    if (thread_) {
        running_->cancel = true;
        disconnect(thread_, nullptr, this, nullptr);
        thread_->wait();
        delete thread_;
    }
}

void PreviewReader::request(const std::string& path, bool pattern) {
    auto job = std::make_shared<Job>();
    job->result.Requested = path;
    job->result.Pattern = pattern;
    if (thread_) {
        // The read under way stops at its next progress point; this one
        // waits for it, so never two read at once.
        running_->cancel = true;
        waiting_ = std::move(job);
        return;
    }
    start(std::move(job));
}

void PreviewReader::cancel() {
    waiting_.reset();
    if (running_) running_->cancel = true;
}

void PreviewReader::start(std::shared_ptr<Job> job) {
    running_ = job;
    thread_ = QThread::create([job, summarize = summarize_, clock = clock_] {
        SilentFrontEnd ui;
        Context ctx(ui, *clock);
        ctx.convert.CancelFlag = &job->cancel;
        PreviewResult& r = job->result;
        try {
            r.File = r.Requested;
            if (r.Pattern) {
                std::vector<std::string> names = Getfilelist(r.Requested);
                r.PatternFiles = names.size();
                r.File = names.empty() ? std::string() : FolderPart(r.Requested) + names.front();
            }
            if (!r.File.empty()) r.Summary = summarize(ctx, r.File, &r.Geometry);
        } catch (const std::exception& e) {
            // Out of memory or the like: a summary that says so, never a
            // thread that takes the window down.
            r.Geometry = {};
            r.Summary.Code = rc::SourceOpen;
            r.Summary.Reason = e.what();
        }
    });
    connect(thread_, &QThread::finished, this, &PreviewReader::onFinished);
    thread_->start();
}

void PreviewReader::onFinished() {
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
    std::shared_ptr<Job> done = std::move(running_);
    running_.reset();
    if (waiting_) {
        std::shared_ptr<Job> next = std::move(waiting_);
        waiting_.reset();
        start(std::move(next));
        return;
    }
    if (!done->cancel) emit ready(done->result);
}

}  // namespace dedevuru::gui
