// The preferences dialog; see preferencesdialog.h.
//
// A dialog made from an empty template in memory, its controls created
// here, so they take the message font and the DPI of the owner's monitor.
// It runs its own loop rather than DialogBox's, so that F1 reaches help the
// same way everywhere.
#include "preferencesdialog.h"

#include <commctrl.h>

#include <string>

#include "core/io/platform.h"
#include "uifont.h"

namespace dedevuru::win {

using platform::Utf8;
using platform::Wide;

namespace {
// Shows a modal dialog for a PreferencesForm and gives the entries back only after OK.
// RunPreferencesDialog creates the window, and on WM_INITDIALOG Proc keeps the State pointer and
// has Build make the fonts and controls and fill them in. OK, Cancel and the close box do not
// destroy the window; they set done in the State, which the message loop tests after each message.
// Store reads the controls while the window still exists, into a working copy that reaches the
// caller's form at the very end.
enum Id : int {
    kWptLayers = 1001,
    kTrkLayers,
    kColour,
    kHelp,
    kWptsOnly,
    kUnixFile,
    kTrkTimes,
};

// Lives on the stack of RunPreferencesDialog while the window holds a bare pointer to it, so the
// window must be destroyed before that function returns. form points at the working copy, not at
// the caller's form.
struct State {
    window::PreferencesForm* form;
    const std::function<void(int)>* help;
    UiFonts fonts;
    bool done = false;
    bool ok = false;
};

// The buffer has one place more than the text, because GetWindowTextW counts the terminator in the
// size it is given but not in its result. For "abc" that is a buffer of 4 and a result of 3, and
// the second resize drops the terminator.
std::wstring ItemText(HWND dlg, int id) {
    HWND h = ::GetDlgItem(dlg, id);
    std::wstring s(static_cast<std::size_t>(::GetWindowTextLengthW(h)) + 1, L'\0');
    s.resize(static_cast<std::size_t>(::GetWindowTextW(h, s.data(), static_cast<int>(s.size()))));
    return s;
}

// The control starts with no size and stays invisible to the user until Place moves it. For a
// child window the menu argument carries the control's id.
HWND Child(HWND dlg, const wchar_t* cls, const wchar_t* text, DWORD style, int id, HFONT font) {
    HWND h = ::CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, dlg,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), ::GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return h;
}

void Place(HWND dlg, int id, int x, int y, int w, int h, UINT dpi) {
    ::MoveWindow(::GetDlgItem(dlg, id), Scale(x, dpi), Scale(y, dpi), Scale(w, dpi), Scale(h, dpi), FALSE);
}

// Runs inside WM_INITDIALOG, before the dialog is shown. The fonts come first, since each control
// is handed one as it is made.
void Build(HWND dlg, State* st) {
    const UINT dpi = DpiOf(dlg);
    st->fonts.Make(dpi);
    HFONT f = st->fonts.normal();
    // Creation order is the tab order; each label comes right before the
    // box its access key moves to.
    Child(dlg, L"STATIC", L"&Waypoint Layer(s)", SS_LEFT, 2001, f);
    Child(dlg, L"EDIT", L"", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, kWptLayers, f);
    Child(dlg, L"STATIC", L"T&rackpoint Layer(s)", SS_LEFT, 2002, f);
    Child(dlg, L"EDIT", L"", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, kTrkLayers, f);
    Child(dlg, L"STATIC", L"Track &Colour", SS_LEFT, 2003, f);
    // The seven names only, no free text: the colour is always one of them.
    HWND colour = Child(dlg, WC_COMBOBOXW, L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, kColour, f);
    // The list is not sorted, so an entry's index is the colour's number; CB_SETCURSEL below and
    // CB_GETCURSEL in Store both rely on that.
    for (int i = 0; i < window::kTrackColours; ++i)
        ::SendMessageW(colour, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(window::TrackColourName(i)).c_str()));
    Child(dlg, L"BUTTON", L"&OK", WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, IDOK, f);
    Child(dlg, L"BUTTON", L"C&ancel", WS_TABSTOP | BS_PUSHBUTTON, IDCANCEL, f);
    Child(dlg, L"BUTTON", L"&Help", WS_TABSTOP | BS_PUSHBUTTON, kHelp, f);
    Child(dlg, L"BUTTON", L"Write as &Single Route Only", WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, kWptsOnly, f);
    Child(dlg, L"BUTTON", L"Write as &Unix format file", WS_TABSTOP | BS_AUTOCHECKBOX, kUnixFile, f);
    Child(dlg, L"BUTTON", L"Write &times of track points", WS_TABSTOP | BS_AUTOCHECKBOX, kTrkTimes, f);
    // Made last though it stands at the top: its WS_GROUP ends the group of check boxes before it.
    Child(dlg, L"STATIC", L"ROVA to Olex Preferences", SS_LEFT | WS_GROUP, 2000, st->fonts.bold());

    // The designed arrangement at 100 %: the title, the three checks, the
    // three fields, the buttons.
    Place(dlg, 2000, 12, 10, 300, 18, dpi);
    Place(dlg, kWptsOnly, 36, 32, 290, 20, dpi);
    Place(dlg, kUnixFile, 36, 54, 290, 20, dpi);
    Place(dlg, kTrkTimes, 36, 76, 290, 20, dpi);
    Place(dlg, 2001, 20, 111, 120, 18, dpi);
    Place(dlg, kWptLayers, 150, 108, 180, 23, dpi);
    Place(dlg, 2002, 20, 142, 120, 18, dpi);
    Place(dlg, kTrkLayers, 150, 139, 180, 23, dpi);
    Place(dlg, 2003, 20, 173, 120, 18, dpi);
    // For a combo box the height includes the dropped list, hence 200 where the edit boxes have
    // 23.
    Place(dlg, kColour, 150, 170, 180, 200, dpi);
    Place(dlg, IDOK, 34, 210, 85, 27, dpi);
    Place(dlg, IDCANCEL, 130, 210, 85, 27, dpi);
    Place(dlg, kHelp, 226, 210, 85, 27, dpi);

    // This is the client area; the frame and caption are added to it, as SetWindowPos takes the
    // outer size.
    RECT rc{0, 0, Scale(346, dpi), Scale(250, dpi)};
    ::AdjustWindowRectEx(&rc, static_cast<DWORD>(::GetWindowLongPtrW(dlg, GWL_STYLE)), FALSE,
                         static_cast<DWORD>(::GetWindowLongPtrW(dlg, GWL_EXSTYLE)));
    RECT owner{};
    ::GetWindowRect(::GetWindow(dlg, GW_OWNER), &owner);
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    ::SetWindowPos(dlg, nullptr, owner.left + (owner.right - owner.left - w) / 2,
                   owner.top + (owner.bottom - owner.top - h) / 2, w, h, SWP_NOZORDER);

    const window::PreferencesForm& form = *st->form;
    ::SetDlgItemTextW(dlg, kWptLayers, Wide(form.wptLayers).c_str());
    ::SetDlgItemTextW(dlg, kTrkLayers, Wide(form.trkLayers).c_str());
    ::SendMessageW(colour, CB_SETCURSEL, static_cast<WPARAM>(form.colour), 0);
    ::CheckDlgButton(dlg, kWptsOnly, form.wptsOnly ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(dlg, kUnixFile, form.unixFile ? BST_CHECKED : BST_UNCHECKED);
    ::CheckDlgButton(dlg, kTrkTimes, form.trkTimes ? BST_CHECKED : BST_UNCHECKED);
}

void Store(HWND dlg, window::PreferencesForm& form) {
    form.wptLayers = Utf8(ItemText(dlg, kWptLayers));
    form.trkLayers = Utf8(ItemText(dlg, kTrkLayers));
    LRESULT sel = ::SendDlgItemMessageW(dlg, kColour, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives -1 when nothing is selected; that becomes colour 0, so the form never
    // gets an index outside the list.
    form.colour = sel >= 0 && sel < window::kTrackColours ? static_cast<int>(sel) : 0;
    form.wptsOnly = ::IsDlgButtonChecked(dlg, kWptsOnly) == BST_CHECKED;
    form.unixFile = ::IsDlgButtonChecked(dlg, kUnixFile) == BST_CHECKED;
    form.trkTimes = ::IsDlgButtonChecked(dlg, kTrkTimes) == BST_CHECKED;
}

// st is null for messages that come before WM_INITDIALOG, so the cases that may arrive early test
// it. The commands do not, since the controls that send them are made in Build, after st is set.
INT_PTR CALLBACK Proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    auto* st = reinterpret_cast<State*>(::GetWindowLongPtrW(dlg, DWLP_USER));
    switch (msg) {
        case WM_INITDIALOG:
            st = reinterpret_cast<State*>(lp);
            ::SetWindowLongPtrW(dlg, DWLP_USER, lp);
            Build(dlg, st);
            // The first of the tab order has the focus.
            ::SetFocus(::GetDlgItem(dlg, kWptLayers));
            ::SendDlgItemMessageW(dlg, kWptLayers, EM_SETSEL, 0, -1);
            // FALSE tells Windows that the focus has been set here; TRUE would let it choose the
            // control itself.
            return FALSE;
        case WM_COMMAND:
            switch (LOWORD(wp)) {
                case IDOK:
                    Store(dlg, *st->form);
                    st->ok = true;
                    st->done = true;
                    return TRUE;
                case IDCANCEL:
                    st->done = true;
                    return TRUE;
                case kHelp:
                    // An empty std::function throws when called, so it is tested first.
                    if (*st->help) (*st->help)(20);
                    return TRUE;
                default: break;
            }
            break;
        case WM_HELP:
            if (st && *st->help) (*st->help)(20);
            return TRUE;
        case WM_CLOSE:
            if (st) st->done = true;
            return TRUE;
        default: break;
    }
    return FALSE;
}

// An empty dialog template: caption, system menu, modal frame.
struct alignas(DWORD) EmptyTemplate {
    // The template's words must follow directly in this order: no menu, the standard dialog class,
    // then the title, whose 11 letters and terminator fill the 12 places.
    DLGTEMPLATE dlg;
    WORD menu = 0, windowClass = 0;
    wchar_t title[12] = L"OlexPrefFrm";
};
}  // namespace

bool RunPreferencesDialog(HWND owner, window::PreferencesForm& form, const std::function<void(int)>& help) {
    EmptyTemplate t{};
    t.dlg.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    // A passing size in dialog units; Build sets the real one.
    t.dlg.cx = 200;
    t.dlg.cy = 150;
    State st{&form, &help, {}, false, false};
    window::PreferencesForm entries = form;
    // Must be set before the window is created, because WM_INITDIALOG, and with it Build, runs
    // inside that call.
    st.form = &entries;
    HWND dlg = ::CreateDialogIndirectParamW(::GetModuleHandleW(nullptr), &t.dlg, owner, Proc,
                                            reinterpret_cast<LPARAM>(&st));
    if (!dlg) return false;
    ::EnableWindow(owner, FALSE);
    ::ShowWindow(dlg, SW_SHOW);
    MSG msg;
    while (!st.done) {
        BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        // 0 is WM_QUIT and -1 an error; both leave ok false, so the form stays as it was.
        if (got <= 0) {
            // The program is ending: leave the quit for the main loop.
            if (got == 0) ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        // Taken before IsDialogMessageW and not passed on, so one key press opens help once. The
        // window test matters because this loop also receives messages for the thread's other
        // windows.
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_F1 && (msg.hwnd == dlg || ::IsChild(dlg, msg.hwnd))) {
            if (help) help(20);
            continue;
        }
        // Handles Tab, Enter, Escape and the access keys, and dispatches what it handles, so such
        // a message must not be dispatched again.
        if (::IsDialogMessageW(dlg, &msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    // The owner first, so it gets the activation back.
    ::EnableWindow(owner, TRUE);
    ::DestroyWindow(dlg);
    if (st.ok) form = entries;
    return st.ok;
}

}  // namespace dedevuru::win
