// The preview's two views, painted with GDI: the summary table (row
// captions, the source and the target column) and the drawing of a file.
#pragma once

#include <windows.h>

#include <array>
#include <optional>

#include "uifont.h"
#include "window/previewmodel.h"

namespace dedevuru::win {

class PreviewTable {
public:
    PreviewTable();
    void Create(HWND parent, const UiFonts* fonts);
    HWND hwnd() const { return hwnd_; }
    void setColumn(window::PreviewSide side, const window::PreviewColumn& column);
    // The height it needs for its rows at a width: a cell's text wraps
    // to two lines (the notes to three) where one is too narrow.
    int heightFor(int width) const;
    // The least height: every row on one line, the notes on three.
    int minimumHeight() const;

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    void Paint(HDC dc, const RECT& rc);
    // Each row's height at a width, and the columns' places.
    std::array<int, window::kPreviewRows> rowHeights(int width) const;
    int captionWidth() const;

    // The tip of the cell under the mouse: the whole path of a file, the
    // whole notes where they were cut short; empty elsewhere.
    const std::string& TipAt(POINT pt) const;

    HWND hwnd_ = nullptr;
    HWND tip_ = nullptr;
    std::wstring tipText_;
    const UiFonts* fonts_ = nullptr;
    std::array<window::PreviewColumn, 2> columns_;
};

class PlotView {
public:
    void Create(HWND parent, const UiFonts* fonts);
    HWND hwnd() const { return hwnd_; }
    void setContent(window::PlotContent content);
    // The fonts or the size changed: draw anew.
    void invalidate();

    // Colours of the layers.
    static constexpr COLORREF kWaypointColour = RGB(200, 30, 30);
    static constexpr COLORREF kRouteColour = RGB(30, 90, 220);
    static constexpr COLORREF kTrackColour = RGB(0, 150, 60);
    static constexpr COLORREF kGridColour = RGB(200, 200, 200);

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    void Draw(HDC dc, int width, int height);

    HWND hwnd_ = nullptr;
    const UiFonts* fonts_ = nullptr;
    window::PlotContent content_;
    // The drawing at the view's size, made again only when the content or
    // the size changes: a large file takes a while to draw.
    HBITMAP cache_ = nullptr;
    SIZE cacheSize_{};
};

}  // namespace dedevuru::win
