// The system's message font at a DPI, and pixel scaling for that DPI.
#pragma once

#include <windows.h>

namespace dedevuru::win {

// The DPI of a window's monitor (96 where the system cannot tell).
UINT DpiOf(HWND hwnd);
// n pixels at 96 DPI, at dpi.
inline int Scale(int n, UINT dpi) { return MulDiv(n, static_cast<int>(dpi), 96); }

// The message font (NONCLIENTMETRICS) for a DPI, a bold copy of it scaled
// by a factor for titles; owns its handles.
class UiFonts {
public:
    UiFonts() = default;
    ~UiFonts() { Release(); }
    UiFonts(const UiFonts&) = delete;
    UiFonts& operator=(const UiFonts&) = delete;

    void Make(UINT dpi);
    HFONT normal() const { return normal_; }
    HFONT bold() const { return bold_; }
    HFONT title() const { return title_; }
    // Height of a line of the normal font, in pixels.
    int lineHeight() const { return line_; }
    UINT dpi() const { return dpi_; }

private:
    void Release();
    HFONT normal_ = nullptr, bold_ = nullptr, title_ = nullptr;
    int line_ = 16;
    UINT dpi_ = 96;
};

// The width of text in font, in pixels.
int TextWidth(HFONT font, const wchar_t* text);

}  // namespace dedevuru::win
