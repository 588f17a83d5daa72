// The preview's summary columns; see previewpanel.h.
#include "previewpanel.h"

#include <QDateTime>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>

#include "convert/driver.h"
#include "coretext.h"

namespace dedevuru::gui {

namespace {
const char* const kRowNames[kPreviewRows] = {"File",      "Format",   "Waypoints", "Routes", "Tracks",
                                             "FirstTime", "LastTime", "Latitude",  "Longitude", "Notes"};
const char* const kRowCaptions[kPreviewRows] = {"File",       "Format",  "Waypoints",          "Routes",
                                                "Tracks",     "From",    "To",                 "Latitude",
                                                "Longitude",  "Notes"};
// Warnings beyond these are counted, not listed, and each note is cut short
// (the whole text is the tooltip), so the window keeps its size.
constexpr std::size_t kShownWarnings = 2;
constexpr int kShownNoteChars = 64;
constexpr int kShownNameChars = 32;

int Index(PreviewRow row) { return static_cast<int>(row); }
std::size_t Side(PreviewSide side) { return static_cast<std::size_t>(side); }

QString ShortName(const QString& path) {
    QString name = QFileInfo(path).fileName();
    if (name.isEmpty()) name = path;
    if (name.size() <= kShownNameChars) return name;
    int keep = (kShownNameChars - 1) / 2;
    return name.left(keep) + QChar(0x2026) + name.right(keep);
}
}  // namespace

QString FormatText(FileFormat format) {
    switch (format) {
        case FileFormat::Olex: return "Olex";
        case FileFormat::OlexGzip: return "Olex (gzip)";
        case FileFormat::Rova: return "ROVA";
    }
    return {};
}

QString DegMinText(double degrees, bool latitude) {
    const ShownDegrees d = ShowDegrees(degrees);
    const double minutes = static_cast<double>(d.MinuteThousandths()) / 1000;
    QString text = QString::number(d.Degrees()) + QChar(0x00B0) + QString("%1'").arg(minutes, 6, 'f', 3, QChar('0'));
    if (d.thousandths != 0) text += d.negative ? (latitude ? "S" : "W") : (latitude ? "N" : "E");
    return text;
}

QString UtcText(int64_t secondsSince1970) {
    return QDateTime::fromSecsSinceEpoch(secondsSince1970, Qt::UTC).toString("yyyy-MM-dd HH:mm:ss") + " UTC";
}

QString CountText(uint64_t count, uint64_t points) {
    QString text = QString::number(count);
    if (count > 0) text += QString(" (%1 %2)").arg(points).arg(points == 1 ? "point" : "points");
    return text;
}

PreviewPanel::PreviewPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("previewpanel");
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(2);
    const char* heads[] = {"Source", "Target"};
    for (int c = 0; c < 2; ++c) {
        auto* head = new QLabel(tr(heads[c]), this);
        head->setObjectName(QString("preview%1Head").arg(heads[c]));
        QFont bold = head->font();
        bold.setBold(true);
        head->setFont(bold);
        grid->addWidget(head, 0, c + 1);
    }
    for (int r = 0; r < kPreviewRows; ++r) {
        auto* caption = new QLabel(tr(kRowCaptions[r]), this);
        grid->addWidget(caption, r + 1, 0, Qt::AlignTop);
        for (int c = 0; c < 2; ++c) {
            auto* value = new QLabel(this);
            value->setObjectName(QString("preview%1%2").arg(kRowNames[r], heads[c]));
            value->setTextFormat(Qt::PlainText);
            value->setTextInteractionFlags(Qt::NoTextInteraction);
            value->setFocusPolicy(Qt::NoFocus);
            // Wrapped to the column's width (a range breaks after "to")
            // and never widening it, so a narrow window keeps its size; a
            // name too long for the column is whole in its tooltip.
            value->setWordWrap(true);
            value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            cells_[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] = value;
            grid->addWidget(value, r + 1, c + 1, Qt::AlignTop);
        }
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(kPreviewRows, 1);
}

QLabel* PreviewPanel::cell(PreviewSide side, PreviewRow row) const {
    return cells_[Side(side)][static_cast<std::size_t>(Index(row))];
}

QString PreviewPanel::text(PreviewSide side, PreviewRow row) const { return cell(side, row)->text(); }

bool PreviewPanel::failed(PreviewSide side) const { return failed_[Side(side)]; }

void PreviewPanel::setNotes(PreviewSide side, const QString& text, bool failure) {
    QLabel* notes = cell(side, PreviewRow::Notes);
    QStringList lines = text.split('\n');
    for (QString& line : lines)
        if (line.size() > kShownNoteChars) line = line.left(kShownNoteChars - 1) + QChar(0x2026);
    notes->setText(lines.join('\n'));
    notes->setToolTip(lines.join('\n') == text ? QString() : text);
    QPalette p = notes->palette();
    p.setColor(QPalette::WindowText, failure ? QColor(Qt::red) : palette().color(QPalette::WindowText));
    notes->setPalette(p);
    failed_[Side(side)] = failure;
}

void PreviewPanel::showEmpty(PreviewSide side) {
    for (QLabel* l : cells_[Side(side)]) {
        l->clear();
        l->setToolTip({});
    }
    setNotes(side, {}, false);
}

void PreviewPanel::showReading(PreviewSide side, const QString& path) {
    showEmpty(side);
    cell(side, PreviewRow::File)->setText(ShortName(path));
    cell(side, PreviewRow::File)->setToolTip(path);
    cell(side, PreviewRow::Format)->setText(tr("Reading..."));
}

void PreviewPanel::showFailure(PreviewSide side, const QString& path, const QString& reason) {
    showEmpty(side);
    cell(side, PreviewRow::File)->setText(ShortName(path));
    cell(side, PreviewRow::File)->setToolTip(path);
    setNotes(side, reason, true);
}

void PreviewPanel::showSummary(PreviewSide side, const QString& path, const FileSummary& s, const QString& remark,
                               const QString& drawn) {
    bool failure = s.Code > 0;
    QString reason = failure ? FromCoreMessage(s.Reason.empty() ? ReturnCodeText(s.Code) : s.Reason) : QString();
    bool nothingRead = s.Waypoints == 0 && s.RoutePoints == 0 && s.TrackPoints == 0 && !s.South;
    if (failure && nothingRead) {
        // A file that could not be read at all has no format or counts to show.
        showFailure(side, path, remark.isEmpty() ? reason : remark + "\n" + reason);
        return;
    }
    showEmpty(side);
    auto set = [&](PreviewRow row, const QString& text) { cell(side, row)->setText(text); };
    set(PreviewRow::File, ShortName(path));
    cell(side, PreviewRow::File)->setToolTip(path);
    set(PreviewRow::Format, FormatText(s.Format));
    set(PreviewRow::Waypoints, QString::number(s.Waypoints));
    // Routes in a ROVA file are not converted, so none are counted; say
    // why, or a target beside its Olex source would seem to have lost them.
    set(PreviewRow::Routes, s.Format == FileFormat::Rova && s.Routes == 0 ? tr("0 (not converted from ROVA)")
                                                                          : CountText(s.Routes, s.RoutePoints));
    set(PreviewRow::Tracks, CountText(s.Tracks, s.TrackPoints));
    set(PreviewRow::FirstTime, s.FirstTime ? UtcText(*s.FirstTime) : QString("-"));
    set(PreviewRow::LastTime, s.LastTime ? UtcText(*s.LastTime) : QString("-"));
    if (s.South && s.North && s.West && s.East) {
        set(PreviewRow::Latitude, DegMinText(*s.South, true) + " to " + DegMinText(*s.North, true));
        set(PreviewRow::Longitude, DegMinText(*s.West, false) + " to " + DegMinText(*s.East, false));
    } else {
        set(PreviewRow::Latitude, "-");
        set(PreviewRow::Longitude, "-");
    }
    QStringList notes;
    if (!remark.isEmpty()) notes << remark;
    if (failure) notes << reason;
    for (std::size_t i = 0; i < s.Warnings.size() && i < kShownWarnings; ++i) notes << FromCoreMessage(s.Warnings[i]);
    if (s.Warnings.size() > kShownWarnings)
        notes << tr("(%1 more warnings)").arg(s.Warnings.size() - kShownWarnings);
    if (!drawn.isEmpty()) notes << drawn;
    if (notes.isEmpty()) notes << tr("None");
    setNotes(side, notes.join('\n'), failure);
}

}  // namespace dedevuru::gui
