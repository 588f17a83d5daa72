// The preview's reading thread; see previewreader.h.
#include "previewreader.h"

#include <QThread>
#include <atomic>

namespace dedevuru::gui {

// Runs reads on a worker thread and delivers the newest one's result on the reader's own thread.
// request starts a Job or parks it in waiting_, where a later request replaces it; onFinished then
// starts the parked Job or emits ready. The worker's lambda shares ownership of its Job, and
// result is read only after the thread has been waited for.
struct PreviewReader::Job {
    window::PreviewRequest request;
    uint64_t number = 0;
    std::atomic<bool> cancel{false};
    window::PreviewResult result;
};

PreviewReader::~PreviewReader() {
    waiting_.reset();
    if (thread_) {
        running_->cancel = true;
        // Disconnecting comes before the wait, so the end of this read cannot call onFinished on
        // an object being destroyed.
        disconnect(thread_, nullptr, this, nullptr);
        thread_->wait();
        delete thread_;
    }
}

void PreviewReader::request(const window::PreviewRequest& request) {
    auto job = std::make_shared<Job>();
    job->request = request;
    job->number = latest_.start();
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
    latest_.cancel();
    waiting_.reset();
    // The thread is left to stop by itself, so busy() stays true until onFinished has run.
    if (running_) running_->cancel = true;
}

void PreviewReader::start(std::shared_ptr<Job> job) {
    running_ = job;
    thread_ = QThread::create([job] { job->result = job->request.read(job->cancel); });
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
    if (latest_.finish(done->number)) emit ready(done->result);
}

}  // namespace dedevuru::gui
