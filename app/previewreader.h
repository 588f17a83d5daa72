// Reads a file for the preview off the window's thread. One read runs at a
// time; a newer request cancels the one under way (through the context's
// cancel flag) and starts when it has stopped, and the result of a
// cancelled read is never delivered. Destroying the reader cancels and
// waits for the read under way.
#pragma once

#include <QObject>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "convert/summary.h"
#include "core/context.h"

class QThread;

namespace dedevuru::gui {

struct PreviewResult {
    std::string Requested;  // the path or pattern asked for, file-system bytes
    bool Pattern = false;
    // The file read: the path asked for, or the first file of the pattern
    // in name order (the one a batch converts first); empty when no file
    // matches the pattern.
    std::string File;
    std::size_t PatternFiles = 0;
    FileSummary Summary;
    FileGeometry Geometry;
};

using SummarizeFn = std::function<FileSummary(const Context&, const std::string& path, FileGeometry* geometry)>;

class PreviewReader : public QObject {
    Q_OBJECT
public:
    // summarize: SummarizeFile when empty.
    explicit PreviewReader(Clock& clock, SummarizeFn summarize = {}, QObject* parent = nullptr);
    ~PreviewReader() override;

    // Reads path, or the first file matching it when it is a pattern.
    void request(const std::string& path, bool pattern);
    // Nothing asked for so far is delivered any more.
    void cancel();
    bool busy() const { return thread_ != nullptr; }

signals:
    // On the reader's (the window's) thread, for the latest request only.
    void ready(const dedevuru::gui::PreviewResult& result);

private:
    struct Job;
    void start(std::shared_ptr<Job> job);
    void onFinished();

    Clock* clock_;
    SummarizeFn summarize_;
    QThread* thread_ = nullptr;
    std::shared_ptr<Job> running_;
    std::shared_ptr<Job> waiting_;
};

}  // namespace dedevuru::gui
