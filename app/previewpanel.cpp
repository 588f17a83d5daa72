// The preview's summary columns; see previewpanel.h.
#include "previewpanel.h"

#include <QGridLayout>
#include <QLabel>

namespace dedevuru::gui {

namespace {
// Builds a grid of captions with one value column per side and fills a column from a finished
// PreviewColumn. The constructor creates the labels once and keeps the value labels in cells_,
// indexed by side and then row. Later, showColumn only rewrites those labels and the side's
// failed_ flag, and the getters read back what is on show.
const char* const kRowNames[window::kPreviewRows] = {"File",      "Format",   "Waypoints", "Routes",    "Tracks",
                                                     "FirstTime", "LastTime", "Latitude",  "Longitude", "Notes"};
// The enum value is used directly as an index into cells_ and failed_, so the sides must stay
// numbered 0 and 1.
std::size_t Side(PreviewSide side) { return static_cast<std::size_t>(side); }
}  // namespace

PreviewPanel::PreviewPanel(QWidget* parent) : QWidget(parent) {
    setObjectName("previewpanel");
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(2);
    for (PreviewSide side : {PreviewSide::Source, PreviewSide::Target}) {
        const char* name = window::PreviewSideCaption(side);
        auto* head = new QLabel(tr(name), this);
        head->setObjectName(QString("preview%1Head").arg(name));
        QFont bold = head->font();
        bold.setBold(true);
        head->setFont(bold);
        // Column 0 holds the row captions and row 0 the headings, so both indexes shift by one:
        // side 0, row 0 lands in grid row 1, column 1.
        grid->addWidget(head, 0, static_cast<int>(Side(side)) + 1);
    }
    for (int r = 0; r < window::kPreviewRows; ++r) {
        auto* caption = new QLabel(tr(window::PreviewRowCaption(static_cast<PreviewRow>(r))), this);
        grid->addWidget(caption, r + 1, 0, Qt::AlignTop);
        for (PreviewSide side : {PreviewSide::Source, PreviewSide::Target}) {
            auto* value = new QLabel(this);
            // The object name joins the row's entry in kRowNames with the side's caption. The
            // entries must therefore stay in the order of PreviewRow, one for each row.
            value->setObjectName(QString("preview%1%2").arg(kRowNames[r], window::PreviewSideCaption(side)));
            value->setTextFormat(Qt::PlainText);
            value->setTextInteractionFlags(Qt::NoTextInteraction);
            value->setFocusPolicy(Qt::NoFocus);
            // Wrapped to the column's width (a range breaks after "to")
            // and never widening it, so a narrow window keeps its size; a
            // name too long for the column is whole in its tooltip.
            value->setWordWrap(true);
            value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            cells_[Side(side)][static_cast<std::size_t>(r)] = value;
            grid->addWidget(value, r + 1, static_cast<int>(Side(side)) + 1, Qt::AlignTop);
        }
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    // With the headings in row 0, index kPreviewRows is the last value row, so spare height goes
    // there and the rows above stay packed.
    grid->setRowStretch(window::kPreviewRows, 1);
}

QLabel* PreviewPanel::cell(PreviewSide side, PreviewRow row) const {
    return cells_[Side(side)][static_cast<std::size_t>(row)];
}

QString PreviewPanel::text(PreviewSide side, PreviewRow row) const { return cell(side, row)->text(); }
QString PreviewPanel::toolTip(PreviewSide side, PreviewRow row) const { return cell(side, row)->toolTip(); }
bool PreviewPanel::failed(PreviewSide side) const { return failed_[Side(side)]; }

void PreviewPanel::showColumn(PreviewSide side, const window::PreviewColumn& column) {
    for (int r = 0; r < window::kPreviewRows; ++r) {
        QLabel* l = cell(side, static_cast<PreviewRow>(r));
        l->setText(QString::fromStdString(column.text[static_cast<std::size_t>(r)]));
        // Tooltips are cleared on every row first, so that none from the previous file stays
        // behind; File and Notes get theirs back below.
        l->setToolTip({});
    }
    cell(side, PreviewRow::File)->setToolTip(QString::fromStdString(column.fileTip));
    QLabel* notes = cell(side, PreviewRow::Notes);
    notes->setToolTip(QString::fromStdString(column.notesTip));
    QPalette p = notes->palette();
    // The other branch matters as much as the red: it takes the panel's own text colour, which
    // undoes the red of an earlier failure.
    p.setColor(QPalette::WindowText, column.failed ? QColor(Qt::red) : palette().color(QPalette::WindowText));
    notes->setPalette(p);
    failed_[Side(side)] = column.failed;
}

}  // namespace dedevuru::gui
