// The summary beside the preview's drawing: what the source holds and, after
// a Convert, what the target holds, in two columns, so the counts can be
// compared at a glance.
#pragma once

#include <QString>
#include <QWidget>
#include <array>

#include "convert/summary.h"

class QLabel;

namespace dedevuru::gui {

enum class PreviewSide { Source = 0, Target = 1 };
enum class PreviewRow { File, Format, Waypoints, Routes, Tracks, FirstTime, LastTime, Latitude, Longitude, Notes };
constexpr int kPreviewRows = 10;

// "Olex", "Olex (gzip)", "ROVA".
QString FormatText(FileFormat format);
// Degrees and minutes with three decimals: "60°23.457'N", "5°42.000'W";
// zero carries no letter.
QString DegMinText(double degrees, bool latitude);
// "2010-01-01 00:00:00 UTC".
QString UtcText(int64_t secondsSince1970);
// "4" or "4 (10 points)".
QString CountText(uint64_t count, uint64_t points);

class PreviewPanel : public QWidget {
    Q_OBJECT
public:
    explicit PreviewPanel(QWidget* parent = nullptr);

    // A blank column.
    void showEmpty(PreviewSide side);
    // The file's name and "Reading..." while it is read.
    void showReading(PreviewSide side, const QString& path);
    // What the file holds; remark, when given, comes first in the notes
    // (which of a batch's files this is), drawn last (what the thinned
    // drawing leaves out). A summary with a failure code shows its reason
    // in red.
    void showSummary(PreviewSide side, const QString& path, const FileSummary& summary, const QString& remark = {},
                     const QString& drawn = {});
    // Nothing to summarise, and why (in red).
    void showFailure(PreviewSide side, const QString& path, const QString& reason);

    QString text(PreviewSide side, PreviewRow row) const;
    // The notes are shown as a failure.
    bool failed(PreviewSide side) const;

private:
    QLabel* cell(PreviewSide side, PreviewRow row) const;
    void setNotes(PreviewSide side, const QString& text, bool failure);

    std::array<std::array<QLabel*, kPreviewRows>, 2> cells_{};
    std::array<bool, 2> failed_{};
};

}  // namespace dedevuru::gui
