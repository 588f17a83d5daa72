// The preview's views; see previewviews.h.
#include "previewviews.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <commctrl.h>

#include "core/io/platform.h"

namespace dedevuru::win {

using platform::Wide;
using window::PreviewRow;
using window::PreviewSide;

namespace {
// Two child windows make up the preview: a table with two columns of text, and a drawing of
// tracks, routes and waypoints over a labelled grid. Each Create registers a window class and
// passes the object to its window; Self gets it back in the static Proc, which calls the object to
// paint. The table uses the same rowHeights for its layout height, its painting and its tips, so
// the three agree. The drawing is kept in a bitmap that is thrown away when the content or size
// changes and drawn again at the next WM_PAINT.
const wchar_t* const kTableClass = L"DedeVuruPreviewTable";
const wchar_t* const kPlotClass = L"DedeVuruPlot";
// The notes may take this many lines; longer ones are cut (their tip is
// the whole text).
constexpr int kNoteLines = 3;
// Other cells wrap to at most this many.
constexpr int kCellLines = 2;
const COLORREF kInk = RGB(90, 90, 90);

// WM_NCCREATE carries the pointer given to CreateWindowExW, which is stored in the window for
// later messages. Messages before it give null, so callers must test the result. T must be the
// very type that was passed as this, since the pointer travels as void.
template <class T>
T* Self(HWND hwnd, UINT msg, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* self = static_cast<T*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        return self;
    }
    return reinterpret_cast<T*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

void Register(const wchar_t* name, WNDPROC proc) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // A class can be registered only once per module, so a second view of the same kind stops
    // here.
    if (::GetClassInfoExW(::GetModuleHandleW(nullptr), name, &wc)) return;
    // A change of width or height repaints the whole window, as the column positions depend on the
    // width.
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = proc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    ::RegisterClassExW(&wc);
}

// Selects a GDI object for a scope.
class Select {
public:
    // The old object is put back at the end of the scope. Declare a Select after the Owned object
    // it selects: destructors run in reverse, so the object is out of the DC before it is deleted.
    Select(HDC dc, HGDIOBJ obj) : dc_(dc), old_(::SelectObject(dc, obj)) {}
    ~Select() { ::SelectObject(dc_, old_); }
    Select(const Select&) = delete;
    Select& operator=(const Select&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};

// A GDI object deleted at the end of its scope.
template <class H>
struct Owned {
    H h;
    explicit Owned(H handle) : h(handle) {}
    ~Owned() {
        if (h) ::DeleteObject(h);
    }
    // A copy would delete the same handle twice.
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
};

// The caller owns the pen, here by way of Owned. A geometric pen is used because the round ends
// and joins need one.
HPEN Pen(COLORREF colour, int width) {
    LOGBRUSH lb{BS_SOLID, colour, 0};
    return ::ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND, static_cast<DWORD>(width), &lb, 0,
                          nullptr);
}

int Px(double v) { return static_cast<int>(std::lround(v)); }

// Uses the pen and brush now selected. Ellipse leaves out the right and bottom edges, hence the +
// 1: x = 10 and r = 2 give 8 to 13, which covers 8 to 12, evenly about 10.
void Dot(HDC dc, double x, double y, double r) {
    ::Ellipse(dc, Px(x - r), Px(y - r), Px(x + r) + 1, Px(y + r) + 1);
}
}  // namespace

// ---- PreviewTable -----------------------------------------------------------

PreviewTable::PreviewTable() {
    columns_[0] = window::EmptyColumn();
    columns_[1] = window::EmptyColumn();
}

// The fonts are kept by pointer and must outlive the view. The window's size of 10 by 10 lasts
// until the parent lays it out.
void PreviewTable::Create(HWND parent, const UiFonts* fonts) {
    Register(kTableClass, Proc);
    fonts_ = fonts;
    hwnd_ = ::CreateWindowExW(0, kTableClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent, nullptr,
                              ::GetModuleHandleW(nullptr), this);
    // Owned by the table's window, so Windows destroys it together with that window.
    tip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0,
                             0, hwnd_, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    // The whole window is one tool, and the tooltip watches its mouse messages itself. Which
    // cell's text to show is settled by Proc, through the text callback.
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = hwnd_;
    ti.uId = reinterpret_cast<UINT_PTR>(hwnd_);
    ti.lpszText = LPSTR_TEXTCALLBACKW;
    ::SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    ::SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, Scale(480, fonts_->dpi()));
}

// Repeats the geometry of Paint, so a change to the gap, the heading's height or the column width
// must be made in both. The reference points into columns_ or at the static empty string, and a
// later setColumn may change the text behind it.
const std::string& PreviewTable::TipAt(POINT pt) const {
    static const std::string none;
    RECT rc;
    ::GetClientRect(hwnd_, &rc);
    const int captions = captionWidth();
    const int gap = Scale(12, fonts_->dpi());
    const int columnWidth = std::max(1, (static_cast<int>(rc.right) - captions - 2 * gap) / 2);
    // With captions 80, gap 12 and columns of 100, the columns start at 92 and 204. x = 210 gives
    // 118 / 112 = 1; x = 195 gives 103 / 112 = 0, so the gap after a column counts as part of it.
    const int c = pt.x < captions + gap ? -1 : (pt.x - captions - gap) / (columnWidth + gap);
    if (c < 0 || c > 1) return none;
    int y = fonts_->lineHeight() + Scale(4, fonts_->dpi());
    const auto heights = rowHeights(static_cast<int>(rc.right));
    for (int r = 0; r < window::kPreviewRows; ++r) {
        const int h = heights[static_cast<std::size_t>(r)];
        if (pt.y >= y && pt.y < y + h) {
            const window::PreviewColumn& col = columns_[static_cast<std::size_t>(c)];
            if (static_cast<PreviewRow>(r) == PreviewRow::File) return col.fileTip;
            if (static_cast<PreviewRow>(r) == PreviewRow::Notes) return col.notesTip;
            return none;
        }
        y += h;
    }
    return none;
}

// Needs Create to have run. WM_SIZE is sent, not posted, so the parent has handled it before the
// table is marked for repainting. The message carries no size, so the parent has to ask for its
// own.
void PreviewTable::setColumn(PreviewSide side, const window::PreviewColumn& column) {
    columns_[static_cast<std::size_t>(side)] = column;
    // Rows may need another height now: the parent lays out again.
    ::SendMessageW(::GetParent(hwnd_), WM_SIZE, 0, 0);
    ::InvalidateRect(hwnd_, nullptr, TRUE);
}

int PreviewTable::captionWidth() const {
    int w = 0;
    for (int r = 0; r < window::kPreviewRows; ++r)
        w = std::max(w, TextWidth(fonts_->normal(), Wide(window::PreviewRowCaption(static_cast<PreviewRow>(r))).c_str()));
    return w;
}

// width is that of the whole table, captions included. The text is measured with the font and
// wrapping flags that Paint uses; if they differed, lines would be cut or rows left too high.
std::array<int, window::kPreviewRows> PreviewTable::rowHeights(int width) const {
    const int gap = Scale(12, fonts_->dpi());
    // At least 1, so that a very narrow table still gives a usable rectangle.
    const int columnWidth = std::max(1, (width - captionWidth() - 2 * gap) / 2);
    const int line = fonts_->lineHeight();
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, fonts_->normal());
    std::array<int, window::kPreviewRows> heights{};
    for (int r = 0; r < window::kPreviewRows; ++r) {
        const auto row = static_cast<PreviewRow>(r);
        const int most = row == PreviewRow::Notes ? kNoteLines : kCellLines;
        // The notes row always has its full three lines, so its height does not change with the
        // text. Other rows start at one line, even when both cells are empty.
        int lines = row == PreviewRow::Notes ? kNoteLines : 1;
        for (const window::PreviewColumn& col : columns_) {
            RECT cell{0, 0, columnWidth, line};
            std::wstring text = Wide(col[row]);
            ::DrawTextW(dc, text.c_str(), -1, &cell, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK | DT_EDITCONTROL | DT_CALCRECT);
            // Rounds up to whole lines, then limits them: with lines of 15, a text 31 high gives
            // 45 / 15 = 3, which becomes 2 in an ordinary row. The taller of the two cells
            // decides.
            lines = std::max(lines, std::min(most, static_cast<int>((cell.bottom - cell.top + line - 1) / line)));
        }
        heights[static_cast<std::size_t>(r)] = lines * line + Scale(2, fonts_->dpi());
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    return heights;
}

int PreviewTable::heightFor(int width) const {
    int h = fonts_->lineHeight() + Scale(4, fonts_->dpi());
    for (int rh : rowHeights(width)) h += rh;
    return h;
}

// The height when no row but the notes wraps. It measures no text, so the window's minimum size
// does not change with the content.
int PreviewTable::minimumHeight() const {
    const int line = fonts_->lineHeight() + Scale(2, fonts_->dpi());
    return fonts_->lineHeight() + Scale(4, fonts_->dpi()) + (window::kPreviewRows - 1) * line +
           kNoteLines * fonts_->lineHeight() + Scale(2, fonts_->dpi());
}

LRESULT CALLBACK PreviewTable::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = Self<PreviewTable>(hwnd, msg, lp);
    if (self && msg == WM_MOUSEMOVE) {
        // Another cell: its own tip, or none.
        POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
        std::wstring tip = Wide(self->TipAt(pt));
        // Only a change of text touches the tooltip, so moving within a cell leaves an open tip
        // alone.
        if (tip != self->tipText_) {
            // Kept in the object because the tooltip is later given a pointer into it. An empty
            // text switches the tooltip off until the mouse reaches a cell that has one.
            self->tipText_ = std::move(tip);
            ::SendMessageW(self->tip_, TTM_POP, 0, 0);
            ::SendMessageW(self->tip_, TTM_ACTIVATE, !self->tipText_.empty(), 0);
        }
    }
    if (self && msg == WM_NOTIFY) {
        auto* hdr = reinterpret_cast<NMHDR*>(lp);
        if (hdr->hwndFrom == self->tip_ && hdr->code == TTN_GETDISPINFOW) {
            reinterpret_cast<NMTTDISPINFOW*>(lp)->lpszText = self->tipText_.data();
            return 0;
        }
    }
    if (self && msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(hwnd, &ps);
        RECT rc;
        ::GetClientRect(hwnd, &rc);
        self->Paint(dc, rc);
        ::EndPaint(hwnd, &ps);
        return 0;
    }
    // The window class has no background brush, so the table fills its own background; 1 reports
    // that this is done.
    if (msg == WM_ERASEBKGND) {
        RECT rc;
        ::GetClientRect(hwnd, &rc);
        ::FillRect(reinterpret_cast<HDC>(wp), &rc, ::GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    return ::DefWindowProcW(hwnd, msg, wp, lp);
}

void PreviewTable::Paint(HDC dc, const RECT& rc) {
    const UINT dpi = fonts_->dpi();
    ::SetBkMode(dc, TRANSPARENT);
    const int captions = captionWidth();
    const int gap = Scale(12, dpi);
    const int columnWidth = std::max(1, (static_cast<int>(rc.right) - captions - 2 * gap) / 2);
    auto columnLeft = [&](int c) { return captions + gap + c * (columnWidth + gap); };
    // Measured anew at each paint, from the same width that heightFor gets in the layout.
    const auto heights = rowHeights(static_cast<int>(rc.right));

    int y = 0;
    {
        // The inner block ends the bold font's use before the normal one is selected for the rows.
        Select font(dc, fonts_->bold());
        ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
        for (int c = 0; c < 2; ++c) {
            RECT cell{columnLeft(c), y, columnLeft(c) + columnWidth, y + fonts_->lineHeight()};
            std::wstring head = Wide(window::PreviewSideCaption(static_cast<PreviewSide>(c)));
            ::DrawTextW(dc, head.c_str(), -1, &cell, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
        }
    }
    y += fonts_->lineHeight() + Scale(4, dpi);
    Select font(dc, fonts_->normal());
    for (int r = 0; r < window::kPreviewRows; ++r) {
        const auto row = static_cast<PreviewRow>(r);
        const int h = heights[static_cast<std::size_t>(r)];
        RECT caption{0, y, captions, y + h};
        ::SetTextColor(dc, kInk);
        std::wstring text = Wide(window::PreviewRowCaption(row));
        ::DrawTextW(dc, text.c_str(), -1, &caption, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
        for (int c = 0; c < 2; ++c) {
            const window::PreviewColumn& col = columns_[static_cast<std::size_t>(c)];
            // The cell is as high as its row, so text beyond the row's line limit is cut here,
            // with an ellipsis at the end.
            RECT cell{columnLeft(c), y, columnLeft(c) + columnWidth, y + h};
            ::SetTextColor(dc, row == PreviewRow::Notes && col.failed ? RGB(220, 0, 0) : ::GetSysColor(COLOR_WINDOWTEXT));
            std::wstring value = Wide(col[row]);
            ::DrawTextW(dc, value.c_str(), -1, &cell, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK | DT_EDITCONTROL | DT_END_ELLIPSIS);
        }
        y += h;
    }
}

// ---- PlotView ---------------------------------------------------------------

void PlotView::Create(HWND parent, const UiFonts* fonts) {
    Register(kPlotClass, Proc);
    fonts_ = fonts;
    hwnd_ = ::CreateWindowExW(0, kPlotClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent, nullptr,
                              ::GetModuleHandleW(nullptr), this);
}

void PlotView::setContent(window::PlotContent content) {
    content_ = std::move(content);
    invalidate();
}

// Frees the bitmap, so the next WM_PAINT must draw afresh. Nothing is erased, as the bitmap covers
// the whole client area.
void PlotView::invalidate() {
    if (cache_) ::DeleteObject(cache_);
    cache_ = nullptr;
    ::InvalidateRect(hwnd_, nullptr, FALSE);
}

LRESULT CALLBACK PlotView::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = Self<PlotView>(hwnd, msg, lp);
    if (!self) return ::DefWindowProcW(hwnd, msg, wp, lp);
    switch (msg) {
        // Claims the erasing is done, which avoids a flash of background before the bitmap is
        // copied.
        case WM_ERASEBKGND: return 1;
        case WM_SIZE: self->invalidate(); return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = ::BeginPaint(hwnd, &ps);
            RECT rc;
            ::GetClientRect(hwnd, &rc);
            const SIZE size{rc.right, rc.bottom};
            // After a first drawing, a repaint with the same size and content only copies the
            // bitmap.
            if (!self->cache_ || self->cacheSize_.cx != size.cx || self->cacheSize_.cy != size.cy) {
                if (self->cache_) ::DeleteObject(self->cache_);
                // Made from the window's DC: a new memory DC holds a monochrome bitmap, and one
                // compatible with it would have no colours. The size is at least 1 by 1, even for
                // an empty window.
                self->cache_ = ::CreateCompatibleBitmap(dc, std::max(1L, size.cx), std::max(1L, size.cy));
                self->cacheSize_ = size;
                HDC mem = ::CreateCompatibleDC(dc);
                {
                    // The scope takes the bitmap out of the memory DC before that DC is deleted,
                    // leaving it free to be selected again for the copy below.
                    Select bmp(mem, self->cache_);
                    self->Draw(mem, static_cast<int>(size.cx), static_cast<int>(size.cy));
                }
                ::DeleteDC(mem);
            }
            HDC mem = ::CreateCompatibleDC(dc);
            {
                Select bmp(mem, self->cache_);
                ::BitBlt(dc, 0, 0, size.cx, size.cy, mem, 0, 0, SRCCOPY);
            }
            ::DeleteDC(mem);
            ::EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_NCDESTROY:
            // The window is going away, so the bitmap goes with it; the PlotView object itself
            // stays.
            if (self->cache_) ::DeleteObject(self->cache_);
            self->cache_ = nullptr;
            self->hwnd_ = nullptr;
            break;
        default: break;
    }
    return ::DefWindowProcW(hwnd, msg, wp, lp);
}

void PlotView::Draw(HDC dc, int width, int height) {
    const UINT dpi = fonts_->dpi();
    const int line = fonts_->lineHeight();
    RECT all{0, 0, width, height};
    ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    ::SetBkMode(dc, TRANSPARENT);
    Select font(dc, fonts_->normal());

    // Room for the latitude labels on the left and the longitude labels below.
    const double left = TextWidth(fonts_->normal(), L"89\u00B059.99'N") + Scale(8, dpi);
    // The strip above the map holds the legend.
    const double top = line + Scale(6, dpi);
    // At least 1 each way, so a tiny window still gives a map with a positive size. At 96 DPI with
    // lines of 15 and a height of 300, top is 21 and the map is 300 - 21 - 21 = 258 high.
    const window::MapRect map{left, top, std::max(1.0, width - left - Scale(8, dpi)),
                              std::max(1.0, height - top - (line + Scale(6, dpi)))};
    const RECT mapRc{Px(map.left), Px(map.top), Px(map.left + map.width), Px(map.top + map.height)};
    Owned<HPEN> frame(Pen(RGB(128, 128, 128), 1));

    std::optional<window::PlotPicture> pic = window::ProjectPlot(content_, map);
    // Without a picture, only a frame with the content's note inside is drawn, with no grid or
    // legend.
    if (!pic) {
        Owned<HPEN> grey(Pen(RGB(160, 160, 160), 1));
        Select pen(dc, grey.h);
        Select brush(dc, ::GetStockObject(NULL_BRUSH));
        ::Rectangle(dc, mapRc.left, mapRc.top, mapRc.right + 1, mapRc.bottom + 1);
        ::SetTextColor(dc, kInk);
        std::wstring note = Wide(content_.note);
        RECT box = mapRc;
        // A copy, because DT_CALCRECT overwrites the rectangle it is given.
        RECT measure = box;
        ::DrawTextW(dc, note.c_str(), -1, &measure, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
        const int h = measure.bottom - measure.top;
        // Centred by hand, since DrawText centres vertically only for a single line. In a map from
        // 21 to 279, a note 30 high starts at 21 + 114 = 135.
        box.top = mapRc.top + (mapRc.bottom - mapRc.top - h) / 2;
        ::DrawTextW(dc, note.c_str(), -1, &box, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
        return;
    }

    // The grid, labelled outside the map: latitudes on the left, longitudes below.
    {
        Owned<HPEN> grid(Pen(kGridColour, 1));
        Select pen(dc, grid.h);
        ::SetTextColor(dc, kInk);
        for (const window::GridLine& g : pic->latitudes) {
            ::MoveToEx(dc, mapRc.left, Px(g.at), nullptr);
            ::LineTo(dc, mapRc.right, Px(g.at));
            // Keeps the label of a line near the edge inside the window. The inner max keeps the
            // upper bound from falling below the lower one, which std::clamp does not allow.
            const int ty = std::clamp(Px(g.at) - line / 2, 0, std::max(0, height - line));
            RECT r{0, ty, mapRc.left - Scale(4, dpi), ty + line};
            std::wstring label = Wide(g.label);
            ::DrawTextW(dc, label.c_str(), -1, &r, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX);
        }
        for (const window::GridLine& g : pic->longitudes) {
            ::MoveToEx(dc, Px(g.at), mapRc.top, nullptr);
            ::LineTo(dc, Px(g.at), mapRc.bottom);
            std::wstring label = Wide(g.label);
            const int w = TextWidth(fonts_->normal(), label.c_str());
            const int tx = std::clamp(Px(g.at) - w / 2, 0, std::max(0, width - w));
            RECT r{tx, mapRc.bottom + Scale(3, dpi), tx + w + 1, mapRc.bottom + Scale(3, dpi) + line};
            ::DrawTextW(dc, label.c_str(), -1, &r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
        }
    }

    // Lines and dots that reach past the map are cut at its frame, so they do not run over the
    // labels. RestoreDC below lifts the clipping for the frame and the legend.
    const int saved = ::SaveDC(dc);
    ::IntersectClipRect(dc, mapRc.left, mapRc.top, mapRc.right + 1, mapRc.bottom + 1);
    auto polyline = [&](const std::vector<window::PixelPoint>& pts) {
        // A line needs two points; a single one would leave no trace, so it becomes a small dot.
        if (pts.size() == 1) {
            Dot(dc, pts[0].x, pts[0].y, Scale(1, dpi));
            return;
        }
        std::vector<POINT> p;
        p.reserve(pts.size());
        for (const auto& pt : pts) p.push_back({Px(pt.x), Px(pt.y)});
        ::Polyline(dc, p.data(), static_cast<int>(p.size()));
    };
    {
        // Tracks come first, then routes, then waypoints, so that the later ones lie on top where
        // they meet. The brush is for the dots, which need a fill as well as a pen.
        Owned<HPEN> track(Pen(kTrackColour, Scale(2, dpi)));
        Owned<HBRUSH> trackBrush(::CreateSolidBrush(kTrackColour));
        Select pen(dc, track.h);
        Select brush(dc, trackBrush.h);
        for (const auto& t : pic->tracks) polyline(t);
    }
    {
        Owned<HPEN> route(Pen(kRouteColour, Scale(2, dpi)));
        Owned<HBRUSH> routeBrush(::CreateSolidBrush(kRouteColour));
        Select pen(dc, route.h);
        Select brush(dc, routeBrush.h);
        for (const auto& r : pic->routes) {
            polyline(r);
            // The radius stays fractional until Dot rounds it: 2.5 pixels at 96 DPI, 5 at 192.
            for (const auto& pt : r) Dot(dc, pt.x, pt.y, 2.5 * dpi / 96);
        }
    }
    {
        // The white outline sets a mark off from the lines under it and from its neighbours.
        Owned<HPEN> white(Pen(RGB(255, 255, 255), 1));
        Owned<HBRUSH> mark(::CreateSolidBrush(kWaypointColour));
        Select pen(dc, white.h);
        Select brush(dc, mark.h);
        for (const auto& pt : pic->waypoints) Dot(dc, pt.x, pt.y, 4.0 * dpi / 96);
    }
    ::RestoreDC(dc, saved);

    {
        // Drawn after the content, so the frame covers line ends at the edge; the null brush
        // leaves the inside as it is.
        Select pen(dc, frame.h);
        Select brush(dc, ::GetStockObject(NULL_BRUSH));
        ::Rectangle(dc, mapRc.left, mapRc.top, mapRc.right + 1, mapRc.bottom + 1);
    }

    // The legend above the map, ending at its right edge.
    int x = mapRc.right;
    const int cy = Scale(2, dpi) + line / 2;
    // Goes from the last entry to the first while x moves left, so the legend reads in its own
    // order and its last text ends at the map's edge.
    for (auto it = pic->legend.rbegin(); it != pic->legend.rend(); ++it) {
        std::wstring text = Wide(it->second);
        const int w = TextWidth(fonts_->normal(), text.c_str());
        x -= w;
        ::SetTextColor(dc, kInk);
        RECT r{x, Scale(2, dpi), x + w + 1, Scale(2, dpi) + line};
        ::DrawTextW(dc, text.c_str(), -1, &r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
        // Room for the sign: 16 for the line, or the dot in its middle, and 4 before the text.
        // With x at 400 and a text of 50, the text starts at 350, the sign at 330, and the entry
        // to the left ends at 318.
        x -= Scale(20, dpi);
        if (it->first == window::PlotLayer::Waypoints) {
            Owned<HPEN> white(Pen(RGB(255, 255, 255), 1));
            Owned<HBRUSH> mark(::CreateSolidBrush(kWaypointColour));
            Select pen(dc, white.h);
            Select brush(dc, mark.h);
            Dot(dc, x + Scale(8, dpi), cy, 4.0 * dpi / 96);
        } else {
            Owned<HPEN> pen(Pen(it->first == window::PlotLayer::Routes ? kRouteColour : kTrackColour, Scale(2, dpi)));
            Select sel(dc, pen.h);
            ::MoveToEx(dc, x, cy, nullptr);
            ::LineTo(dc, x + Scale(16, dpi), cy);
        }
        x -= Scale(12, dpi);
    }
}

}  // namespace dedevuru::win
