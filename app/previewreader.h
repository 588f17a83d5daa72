// Runs the preview's reads (window::PreviewRequest) off the window's thread.
// One read runs at a time; a newer request cancels the one under way and
// starts when it has stopped, and the result of a cancelled read is never
// delivered. Destroying the reader cancels and waits for the read under way.
#pragma once

#include <QObject>
#include <memory>

#include "window/latestread.h"
#include "window/previewmodel.h"

class QThread;

namespace dedevuru::gui {

class PreviewReader : public QObject {
    Q_OBJECT
public:
    explicit PreviewReader(QObject* parent = nullptr) : QObject(parent) {}
    ~PreviewReader() override;

    void request(const window::PreviewRequest& request);
    // Nothing asked for so far is delivered any more.
    void cancel();
    bool busy() const { return thread_ != nullptr; }

signals:
    // On the reader's (the window's) thread, for the latest request only.
    void ready(const dedevuru::window::PreviewResult& result);

private:
    struct Job;
    void start(std::shared_ptr<Job> job);
    void onFinished();

    QThread* thread_ = nullptr;
    std::shared_ptr<Job> running_;
    std::shared_ptr<Job> waiting_;
    window::LatestRead latest_;
};

}  // namespace dedevuru::gui
