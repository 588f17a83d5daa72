// Fonts and DPI; see uifont.h.
#include "uifont.h"

#include <cwchar>
#include <initializer_list>

namespace dedevuru::win {

namespace {
// Finds the DPI of a window and builds the three fonts for it, using the per-DPI functions of
// user32 where they exist and the system-wide values otherwise. A caller gets the DPI first, then
// makes the fonts with it, and makes them again when it changes.
template <class F>
F UserEntry(const char* name) {
    // Newer Windows only; looked up so the program also starts where they
    // are missing.
    HMODULE user = ::GetModuleHandleW(L"user32.dll");
    return user ? reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(user, name))) : nullptr;
}

UINT SystemDpi() {
    HDC dc = ::GetDC(nullptr);
    int dpi = dc ? ::GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc) ::ReleaseDC(nullptr, dc);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}
}  // namespace

UINT DpiOf(HWND hwnd) {
    using Fn = UINT(WINAPI*)(HWND);
    // Looked up once and kept; null stays null for the life of the process.
    static Fn forWindow = UserEntry<Fn>("GetDpiForWindow");
    // A result of 0, for no function, no window or an invalid one, leads to the system DPI.
    UINT dpi = forWindow && hwnd ? forWindow(hwnd) : 0;
    return dpi ? dpi : SystemDpi();
}

void UiFonts::Make(UINT dpi) {
    // Remaking deletes the old fonts, so handles fetched earlier are dead and windows using them
    // must be given the new ones.
    Release();
    dpi_ = dpi;
    NONCLIENTMETRICSW ncm{};
    // Windows tells the structure's version by this size, so it must be set before either call.
    ncm.cbSize = sizeof ncm;
    using Fn = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
    static Fn forDpi = UserEntry<Fn>("SystemParametersInfoForDpi");
    LOGFONTW lf{};
    if (forDpi && forDpi(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0, dpi)) {
        lf = ncm.lfMessageFont;
    } else if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0)) {
        lf = ncm.lfMessageFont;
        // These metrics are for the system DPI, unlike those above. A height of -12 at 96 becomes
        // -18 at 144.
        lf.lfHeight = MulDiv(lf.lfHeight, static_cast<int>(dpi), static_cast<int>(SystemDpi()));
    } else {
        // Nine points in pixels; negative because the font mapper then takes it as character
        // height without internal leading. At 144 DPI it is -18.
        lf.lfHeight = -MulDiv(9, static_cast<int>(dpi), 72);
        wcscpy_s(lf.lfFaceName, L"Segoe UI");
    }
    normal_ = ::CreateFontIndirectW(&lf);
    LOGFONTW b = lf;
    b.lfWeight = FW_BOLD;
    bold_ = ::CreateFontIndirectW(&b);
    // The designed title is 16 against a text of 11.
    b.lfHeight = MulDiv(lf.lfHeight, 16, 11);
    title_ = ::CreateFontIndirectW(&b);

    HDC dc = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, normal_);
    TEXTMETRICW tm{};
    ::GetTextMetricsW(dc, &tm);
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    line_ = tm.tmHeight > 0 ? static_cast<int>(tm.tmHeight) : Scale(16, dpi);
}

void UiFonts::Release() {
    for (HFONT* f : {&normal_, &bold_, &title_}) {
        // Clearing each handle lets a later Make or the destructor release again without deleting
        // twice.
        if (*f) ::DeleteObject(*f);
        *f = nullptr;
    }
}

int TextWidth(HFONT font, const wchar_t* text) {
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, font);
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text, static_cast<int>(std::wcslen(text)), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    return size.cx;
}

}  // namespace dedevuru::win
