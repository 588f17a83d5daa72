// The main window's layout: the designed form on the left (mode and batch
// mode on top, the source and target rows with their Browse buttons on the
// right, the action row, progress, the result line) and the preview on the
// right (the drawing above the summary). The two columns share what a
// larger window gives; the path boxes and the drawing take that room. All
// sizes are pixels at 100 %, scaled for the window's DPI and grown to the
// message font where its text needs more.
#include <algorithm>

#include "mainwindow.h"

namespace dedevuru::win {

namespace {
struct Sizes {
    int margin, top, gap, browseWidth, optionsWidth, modeWidth, line, edit, check, radio, titleHeight, modeHeight;
    int prefsWidth, progressWidth;
};

// The longest texts a run shows beside Convert; the label is as wide as the
// widest in the window's font, so none is cut at any scaling.
constexpr const wchar_t* kProgressTexts[] = {L"Reading File. Please Wait.", L"100% processed.", L"Finalising data."};

// Built from the fonts and captions: what the form's column needs.
Sizes Measure(const UiFonts& f, auto textWidth) {
    const UINT dpi = f.dpi();
    Sizes s{};
    s.margin = Scale(16, dpi);
    s.top = Scale(12, dpi);
    s.gap = Scale(8, dpi);
    s.line = f.lineHeight();
    s.edit = std::max(Scale(21, dpi), s.line + Scale(8, dpi));
    s.check = std::max(Scale(20, dpi), s.line + Scale(4, dpi));
    s.radio = s.check;
    s.titleHeight = s.line * 16 / 11 + Scale(6, dpi);
    // Two rows of mode items: ROVA, then GPX.
    s.modeHeight = std::max(Scale(41, dpi), s.line + 2 * s.radio + Scale(14, dpi));
    const int box = Scale(24, dpi);  // a check box or radio button before its text
    s.optionsWidth = std::max({Scale(89, dpi), textWidth(L"Enable Batch Mode") + box, textWidth(L"Keep Names") + box});
    s.browseWidth = s.optionsWidth;
    s.modeWidth = 2 * (std::max(textWidth(L"Olex to ROVA"), textWidth(L"ROVA to Olex")) + box + Scale(16, dpi));
    s.prefsWidth = std::max(Scale(113, dpi), textWidth(L"Olex Preferences") + Scale(16, dpi));
    // Two lines beside Convert, so that the longest text fits without
    // widening the form: each text broken at its best blank.
    s.progressWidth = Scale(60, dpi);
    for (const wchar_t* text : kProgressTexts) {
        const std::wstring t = text;
        int best = textWidth(t.c_str());
        for (std::size_t at = t.find(L' '); at != std::wstring::npos; at = t.find(L' ', at + 1))
            best = std::min(best, std::max(textWidth(t.substr(0, at).c_str()), textWidth(t.substr(at + 1).c_str())));
        s.progressWidth = std::max(s.progressWidth, best + Scale(4, dpi));
    }
    return s;
}
}  // namespace

SIZE MainWindow::MinimumClientSize() const {
    auto tw = [this](const wchar_t* t) { return TextWidth(fonts_.normal(), t); };
    const Sizes s = Measure(fonts_, tw);
    const int formWidth = std::max(s.modeWidth + s.gap + s.optionsWidth,
                                   s.prefsWidth + S(6) + S(121) + S(8) + s.progressWidth + s.gap + s.browseWidth);
    const int plotWidth = S(240);
    const int width = 2 * s.margin + formWidth + s.margin + plotWidth;
    // The form's column, as Layout stacks it.
    const int formHeight = s.top + s.titleHeight + S(12) + std::max(s.modeHeight, 2 * s.check + S(4)) + S(6) +
                           std::max(S(41), s.line + S(4) + s.edit) + S(6) +
                           std::max(S(41), std::max(s.line, S(25)) + S(4) + s.edit) + S(12) + S(41) + S(6) + S(33) +
                           s.gap + s.line + S(32) + S(4) + s.top;
    const int previewHeight = s.top + S(160) + s.gap + table_.minimumHeight() + s.top;
    return {width, std::max(formHeight, previewHeight)};
}

void MainWindow::Layout() {
    if (!hwnd_) return;
    RECT client;
    ::GetClientRect(hwnd_, &client);
    auto tw = [this](const wchar_t* t) { return TextWidth(fonts_.normal(), t); };
    const Sizes s = Measure(fonts_, tw);
    const SIZE min = MinimumClientSize();
    const int width = std::max<int>(client.right, min.cx);
    const int height = std::max<int>(client.bottom, min.cy);

    // Two columns of equal share, the form's no narrower than it needs.
    const int formMin = min.cx - 2 * s.margin - s.margin - S(240);
    int formWidth = std::max(formMin, (width - 3 * s.margin) / 2);
    const int previewWidth = width - 3 * s.margin - formWidth;
    const int x0 = s.margin;
    const int x1 = x0 + formWidth + s.margin;

    HDWP dwp = ::BeginDeferWindowPos(kCount - kBrowseSource + 2);
    auto place = [&](HWND h, int x, int y, int w, int hgt) {
        if (h) dwp = ::DeferWindowPos(dwp, h, nullptr, x, y, std::max(0, w), std::max(0, hgt), SWP_NOZORDER | SWP_NOACTIVATE);
    };
    auto at = [&](Id id, int x, int y, int w, int hgt) { place(Item(id), x, y, w, hgt); };

    // The form.
    int y = s.top;
    at(kTitle, x0, y, formWidth, s.titleHeight);
    y += s.titleHeight + S(12);

    const int boxesWidth = formWidth - s.gap - s.browseWidth;  // the path boxes' columns
    const int right = x0 + boxesWidth + s.gap;                 // the buttons' column
    const int row0 = std::max(s.modeHeight, 2 * s.check + S(4));
    at(kModeGroup, x0, y, boxesWidth, s.modeHeight);
    const int radioY = y + s.line + (s.modeHeight - s.line - 2 * s.radio - S(2)) / 2 - S(2);
    const int half = (boxesWidth - S(24)) / 2;
    at(kOlexToRova, x0 + S(12), radioY, half, s.radio);
    at(kRovaToOlex, x0 + S(12) + half, radioY, half, s.radio);
    at(kOlexToGpx, x0 + S(12), radioY + s.radio + S(2), half, s.radio);
    at(kGpxToOlex, x0 + S(12) + half, radioY + s.radio + S(2), half, s.radio);
    // The options stand at the foot of the mode row.
    at(kBatchMode, right, y + row0 - 2 * s.check - S(2), s.optionsWidth, s.check);
    at(kKeepNames, right, y + row0 - s.check, s.optionsWidth, s.check);
    y += row0 + S(6);

    const int sourceRows = std::max(S(41), s.line + S(4) + s.edit);
    at(kSourceLabel, x0, y + sourceRows - s.edit - S(4) - s.line, boxesWidth, s.line);
    at(kSourceBox, x0, y + sourceRows - s.edit, boxesWidth, s.edit);
    at(kBrowseSource, right, y, s.browseWidth, sourceRows);
    y += sourceRows + S(6);

    const int head = std::max(s.line, S(25));
    const int targetRows = std::max(S(41), head + S(4) + s.edit);
    const int headY = y + targetRows - s.edit - S(4) - head;
    const int labelWidth = std::max(tw(L"Target Folder and Extension"), tw(L"Target File")) + S(4);
    at(kTargetLabel, x0, headY + (head - s.line) / 2, labelWidth, s.line);
    at(kUseSource, x0 + labelWidth + S(12), headY, std::max(S(121), tw(L"Use Source Name") + S(24)), S(25));
    at(kTargetBox, x0, y + targetRows - s.edit, boxesWidth, s.edit);
    at(kBrowseTarget, right, y, s.browseWidth, targetRows);
    y += targetRows + S(12);

    // The actions: Olex Preferences, Convert, the progress text; Help on the right.
    const int actions = S(41);
    const int prefsWidth = s.prefsWidth;
    at(kPreferences, x0, y + (actions - S(33)) / 2, prefsWidth, S(33));
    const int convertX = x0 + prefsWidth + S(6);
    at(kConvert, convertX, y + (actions - S(33)) / 2, S(121), S(33));
    const int textX = convertX + S(121) + S(8);
    at(kProgressText, textX, y + (actions - 2 * s.line) / 2, x0 + boxesWidth - textX, 2 * s.line);
    at(kHelp, right, y, s.browseWidth, actions);
    y += actions + S(6);

    // The progress bar with Cancel beside it.
    at(kProgressBar, x0, y + (S(33) - S(18)) / 2, boxesWidth, S(18));
    at(kCancel, right, y, s.browseWidth, S(33));
    y += S(33) + s.gap;

    // The result line steps down from its home after each Convert.
    at(kResult, x0, y + S(resultOffset_), formWidth, s.line + S(2));

    // The preview: the drawing takes the height the summary leaves.
    const int tableHeight = std::min(table_.heightFor(previewWidth), height - 2 * s.top - s.gap - S(160));
    const int plotHeight = height - 2 * s.top - s.gap - tableHeight;
    place(plot_.hwnd(), x1, s.top, previewWidth, plotHeight);
    place(table_.hwnd(), x1, s.top + plotHeight + s.gap, previewWidth, tableHeight);
    ::EndDeferWindowPos(dwp);
    // The result line's old place is cleared when it moves.
    ::InvalidateRect(hwnd_, nullptr, TRUE);
}

}  // namespace dedevuru::win
