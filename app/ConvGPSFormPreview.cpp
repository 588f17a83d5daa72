// The main window's preview: the source is read again whenever the source
// box names another file (typed text after a pause, a Browse or a drop at
// once), or the batch mode changes; after a Convert that wrote a target, the
// target is read for the column beside the source's. See ConvGPSForm.h.
#include <QLabel>
#include <QTimer>

#include "ConvGPSForm.h"
#include "convert/drawnnote.h"
#include "coretext.h"
#include "pathedit.h"
#include "previewpanel.h"
#include "previewplot.h"

namespace dedevuru::gui {

namespace {
// Typing pauses this long before the source is read.
constexpr int kTypingPauseMs = 300;

std::optional<GeoBox> SummaryBox(const FileSummary& s) {
    if (!s.South || !s.North || !s.West || !s.East) return std::nullopt;
    return GeoBox{*s.South, *s.North, *s.West, *s.East};
}
}  // namespace

void TMainfrm::BuildPreview() {
    previewpanel = new PreviewPanel(this);
    previewplot = new PreviewPlot(this);
    sourcePreview_ = new PreviewReader(*deps_.clock, deps_.summarize, this);
    targetPreview_ = new PreviewReader(*deps_.clock, deps_.summarize, this);
    previewDelay_ = new QTimer(this);
    previewDelay_->setSingleShot(true);
    previewDelay_->setInterval(kTypingPauseMs);
    connect(previewDelay_, &QTimer::timeout, this, &TMainfrm::PreviewSource);
    connect(ebsource, &QLineEdit::textEdited, previewDelay_, qOverload<>(&QTimer::start));
    // A text set by the program (Browse, a drop, a change of mode) is read
    // at once; a typed one (textEdited follows textChanged) after the pause.
    connect(ebsource, &QLineEdit::textChanged, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (!previewDelay_->isActive()) PreviewSource();
        });
    });
    connect(sourcePreview_, &PreviewReader::ready, this, &TMainfrm::ShowSourcePreview);
    connect(targetPreview_, &PreviewReader::ready, this, &TMainfrm::ShowTargetPreview);
    previewpanel->showEmpty(PreviewSide::Source);
    previewpanel->showEmpty(PreviewSide::Target);
    previewplot->clear({});
}

void TMainfrm::PreviewSource() {
    previewDelay_->stop();
    QString text = ebsource->text();
    std::string path = ToFsBytes(text);
    std::string key = (ctx_.settings.BatchMode ? "batch:" : "file:") + path;
    if (key == previewedSource_) return;
    previewedSource_ = key;
    // The target shown belonged to the source before.
    targetPreview_->cancel();
    previewpanel->showEmpty(PreviewSide::Target);
    if (text.isEmpty()) {
        sourcePreview_->cancel();
        previewpanel->showEmpty(PreviewSide::Source);
        previewplot->clear(tr("No source file"));
        return;
    }
    previewpanel->showReading(PreviewSide::Source, text);
    previewplot->clear(tr("Reading..."));
    sourcePreview_->request(path, ctx_.settings.BatchMode);
}

void TMainfrm::ShowSourcePreview(const PreviewResult& r) {
    if (r.Pattern && r.File.empty()) {
        previewpanel->showFailure(PreviewSide::Source, FromFsBytes(r.Requested), tr("No file matches the pattern."));
        previewplot->clear(tr("No file matches the pattern."));
    } else {
        QString remark;
        if (r.Pattern)
            remark = r.PatternFiles == 1 ? tr("The one file matching the pattern.")
                                         : tr("The first of %1 files matching the pattern.").arg(r.PatternFiles);
        previewpanel->showSummary(PreviewSide::Source, FromFsBytes(r.File), r.Summary, remark,
                                  QString::fromStdString(DrawnNote(r.Summary, r.Geometry)));
        previewplot->setContent(r.Geometry, SummaryBox(r.Summary), tr("No positions"));
    }
    emit previewShown();
}

void TMainfrm::PreviewTarget() {
    // Only a single file's run that ended well or with a notice has written
    // the target; after a failure or a refusal an older file may stand there.
    bool wrote = !ctx_.settings.BatchMode && outcome_.ran && !outcome_.cancelled && !outcome_.aborted &&
                 outcome_.lastCode <= rc::OK && outcome_.lastCode != rc::Cancelled;
    if (!wrote) {
        targetPreview_->cancel();
        previewpanel->showEmpty(PreviewSide::Target);
        return;
    }
    previewpanel->showReading(PreviewSide::Target, FromFsBytes(convertedTarget_));
    targetPreview_->request(convertedTarget_, false);
}

void TMainfrm::ShowTargetPreview(const PreviewResult& r) {
    previewpanel->showSummary(PreviewSide::Target, FromFsBytes(r.File), r.Summary);
    emit previewShown();
}

}  // namespace dedevuru::gui
