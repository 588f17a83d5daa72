// The main window; see mainwindow.h. Layout is in mainwindowlayout.cpp.
#include "mainwindow.h"

#include <commctrl.h>
#include <cderr.h>
#include <commdlg.h>
#include <shellapi.h>

#include <utility>
#include <vector>

#include "boxes.h"
#include "core/io/platform.h"
#include "preferencesdialog.h"
#include "resources.h"

namespace dedevuru::win {

using platform::Utf8;
using platform::Wide;
using window::Box;
using window::Check;
using window::Control;
using window::PreviewSide;

namespace {
const wchar_t* const kClassName = L"DedeVuruMainWindow";

// Messages from the worker threads.
constexpr UINT kMsgCall = WM_APP + 1;          // lParam: const std::function<void()>*, caller waits
// Each posted call is a heap copy made by postToUiThread, and the handler for this message deletes
// it after running it. kMsgCall carries a pointer to the caller's own function and must not delete
// it.
constexpr UINT kMsgPost = WM_APP + 2;          // lParam: std::function<void()>*, owned by the message
constexpr UINT kMsgConvertEnded = WM_APP + 3;  // the Convert's job has returned
constexpr UINT kMsgPreviewDone = WM_APP + 4;   // lParam: the PreviewRead that has finished

// Typing pauses this long before the source is read for the preview.
constexpr UINT kTypingTimer = 1;
// SetTimer with an id already running starts it afresh, so each keystroke pushes the read back.
// Keys at 0 ms and 200 ms lead to one read at about 500 ms.
constexpr UINT kTypingPauseMs = 300;

// The length reported by Windows leaves out the terminator, so the buffer has one character more,
// and the count actually copied sets the final size. For "abc" the buffer is 4 and the result 3
// long; an empty box gives a buffer of 1 and an empty string.
std::wstring WindowText(HWND h) {
    std::wstring s(static_cast<std::size_t>(::GetWindowTextLengthW(h)) + 1, L'\0');
    s.resize(static_cast<std::size_t>(::GetWindowTextW(h, s.data(), static_cast<int>(s.size()))));
    return s;
}
}  // namespace

// One preview read on its own thread. reads_ owns it while the worker holds a bare pointer to it,
// so it may be erased only after its thread is joined. The worker writes result, and the window's
// thread reads it only after the join, so it needs no lock; cancel is touched by both threads
// while the read runs and is therefore atomic.
struct MainWindow::PreviewRead {
    PreviewSide side;
    uint64_t number = 0;
    std::function<window::PreviewResult(const std::atomic<bool>&)> read;
    std::atomic<bool> cancel{false};
    window::PreviewResult result;
    std::thread thread;
};

MainWindow::MainWindow(window::WindowDeps deps, HelpViewer& help) : deps_(std::move(deps)), help_(help) {
    // A system colour brush belongs to Windows, so the destructor does not delete it.
    faceBrush_ = ::GetSysColorBrush(COLOR_BTNFACE);
}

// The threads stop first, because a running conversion still calls into the logic and the window.
// The logic goes next, while the window it refers to still exists. hwnd_ is null when the user has
// already closed the window, since WM_NCDESTROY clears it; otherwise the messages sent by
// DestroyWindow find logic_ empty and pass it by.
MainWindow::~MainWindow() {
    FinishThreads();
    logic_.reset();
    if (hwnd_) ::DestroyWindow(hwnd_);
}

bool MainWindow::Create(int nCmdShow) {
    // Recorded before anything else, because callOnUiThread and postToUiThread compare against it
    // to decide whether to run a function directly or send it across.
    uiThread_ = ::GetCurrentThreadId();
    HINSTANCE inst = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Proc;
    wc.hInstance = inst;
    wc.hIcon = static_cast<HICON>(::LoadImageW(inst, MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    wc.hIconSm = static_cast<HICON>(::LoadImageW(inst, MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON,
                                                 ::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON), 0));
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kClassName;
    if (!::RegisterClassExW(&wc)) return false;

    // The last argument hands this object to Proc, which picks it up in WM_NCCREATE. The size of
    // 800 by 500 is provisional: the DPI is known only once the window exists, and the real size
    // is set further down.
    hwnd_ = ::CreateWindowExW(WS_EX_CONTROLPARENT | WS_EX_ACCEPTFILES, kClassName, Wide(window::kWindowCaption).c_str(),
                              WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 800, 500, nullptr,
                              nullptr, inst, this);
    if (!hwnd_) return false;
    fonts_.Make(DpiOf(hwnd_));
    CreateControls();
    ApplyFonts();

    // The designed size, widened to what the controls need at this DPI.
    SIZE min = MinimumClientSize();
    // This is the client area. AdjustWindowRectEx then adds the frame and caption, using the same
    // styles as the creation, because SetWindowPos takes the outer size.
    RECT rc{0, 0, std::max<LONG>(min.cx, S(784)), std::max<LONG>(min.cy, S(540))};
    ::AdjustWindowRectEx(&rc, WS_OVERLAPPEDWINDOW, FALSE, WS_EX_CONTROLPARENT | WS_EX_ACCEPTFILES);
    ::SetWindowPos(hwnd_, nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top, SWP_NOMOVE | SWP_NOZORDER);

    // Made only now because the logic works on the controls created above. Until this point logic_
    // is null, so the WM_SIZE and WM_COMMAND messages raised during creation do nothing, and
    // Layout is called explicitly after start().
    logic_ = std::make_unique<window::MainWindowLogic>(*this, deps_);
    logic_->start();
    Layout();
    ::ShowWindow(hwnd_, nCmdShow);
    ::UpdateWindow(hwnd_);
    // The first control of the tab order has the focus.
    ::SetFocus(Item(kBrowseSource));
    ::SendMessageW(hwnd_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
    logic_->shown();
    return true;
}

// The controls are made with no size or place, which Layout gives them later. The order of the
// calls matters: the dialog keys walk the controls in the order of creation, and a label's access
// key goes to the tab stop that follows it.
void MainWindow::CreateControls() {
    HINSTANCE inst = ::GetModuleHandleW(nullptr);
    auto make = [&](Id id, const wchar_t* cls, const wchar_t* text, DWORD style, DWORD ex = 0) {
        HWND h = ::CreateWindowExW(ex, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, hwnd_,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), inst, nullptr);
        // Controls are stored by number, not by order of creation: kBrowseSource (100) is entry 0
        // and kConvert (102) is entry 2. Item() does the same subtraction, so a new Id must lie
        // between kBrowseSource and kCount.
        controls_[static_cast<std::size_t>(id - kBrowseSource)] = h;
        return h;
    };
    // In tab order.
    make(kBrowseSource, WC_BUTTONW, L"Bro&wse...", WS_TABSTOP | BS_PUSHBUTTON);
    make(kBrowseTarget, WC_BUTTONW, L"Brows&e...", WS_TABSTOP | BS_PUSHBUTTON);
    make(kConvert, WC_BUTTONW, L"&Convert", WS_TABSTOP | BS_PUSHBUTTON);
    make(kCancel, WC_BUTTONW, L"Ca&ncel", WS_TABSTOP | BS_PUSHBUTTON | WS_DISABLED);
    make(kSourceLabel, WC_STATICW, L"&Source File", SS_LEFT);
    make(kSourceBox, WC_EDITW, L"", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE);
    make(kTargetLabel, WC_STATICW, L"Tar&get File", SS_LEFT);
    make(kTargetBox, WC_EDITW, L"", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE);
    make(kUseSource, WC_BUTTONW, L"&Use Source Name", WS_TABSTOP | BS_PUSHBUTTON);
    make(kHelp, WC_BUTTONW, L"&Help", WS_TABSTOP | BS_PUSHBUTTON);
    make(kModeGroup, WC_BUTTONW, L"Mode", BS_GROUPBOX);
    // The mode group is one tab stop; the arrow keys choose within it.
    make(kOlexToRova, WC_BUTTONW, L"&Olex to ROVA", WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON);
    make(kRovaToOlex, WC_BUTTONW, L"&ROVA to Olex", BS_AUTORADIOBUTTON);
    make(kOlexToGpx, WC_BUTTONW, L"Olex &to GPX", BS_AUTORADIOBUTTON);
    make(kGpxToOlex, WC_BUTTONW, L"GP&X to Olex", BS_AUTORADIOBUTTON);
    // WS_GROUP here also ends the group begun at kOlexToRova. Without it the arrow keys would run
    // on from the mode buttons into the controls after them.
    make(kPreferences, WC_BUTTONW, L"Olex &Preferences", WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON);
    make(kBatchMode, WC_BUTTONW, L"Enable &Batch Mode", WS_TABSTOP | BS_AUTOCHECKBOX);
    make(kKeepNames, WC_BUTTONW, L"&Keep Names", WS_TABSTOP | BS_AUTOCHECKBOX);
    make(kTitle, WC_STATICW, Wide(window::kWindowTitle).c_str(), SS_CENTER | SS_NOPREFIX | WS_GROUP);
    make(kProgressText, WC_STATICW, L"", SS_LEFT | SS_NOPREFIX);  // wraps onto its second line
    make(kProgressBar, PROGRESS_CLASSW, L"", WS_DISABLED);
    ::SendMessageW(Item(kProgressBar), PBM_SETRANGE32, 0, 1000);
    // SS_NOTIFY: the label takes the mouse, so its tip (why files failed) shows.
    make(kResult, WC_STATICW, L"", SS_CENTER | SS_NOPREFIX | SS_NOTIFY);
    resultTip_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0,
                                   0, 0, 0, hwnd_, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    TTTOOLINFOW tip{};
    tip.cbSize = sizeof tip;
    // TTF_IDISHWND makes uId a window handle, and TTF_SUBCLASS lets the tip watch that window's
    // mouse messages itself, so no relaying is needed. The text starts empty, which shows no tip;
    // showResult replaces it later, finding the tool by the same hwnd and uId.
    tip.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tip.hwnd = hwnd_;
    tip.uId = reinterpret_cast<UINT_PTR>(Item(kResult));
    tip.lpszText = const_cast<wchar_t*>(L"");
    ::SendMessageW(resultTip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tip));
    ::SendMessageW(resultTip_, TTM_SETMAXTIPWIDTH, 0, S(480));
    table_.Create(hwnd_, &fonts_);
    plot_.Create(hwnd_, &fonts_);
}

// Runs at creation and after each change of DPI. The title first gets the normal font in the loop
// and then its own. The table and the plot hold a pointer to fonts_, so they are only told to
// repaint.
void MainWindow::ApplyFonts() {
    for (HWND h : controls_)
        if (h) ::SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.normal()), FALSE);
    ::SendMessageW(Item(kTitle), WM_SETFONT, reinterpret_cast<WPARAM>(fonts_.title()), FALSE);
    plot_.invalidate();
    ::InvalidateRect(table_.hwnd(), nullptr, TRUE);
}

// Returns true when the message has been used up and must not be dispatched again. Messages of
// other windows are left alone. F1 is taken before the dialog keys, so it works from whichever
// control has the focus. IsDialogMessageW handles Tab, arrows and access keys, and turns Enter and
// Escape into the IDOK and IDCANCEL commands that OnCommand receives.
bool MainWindow::PreTranslate(MSG& msg) {
    if (!hwnd_ || (msg.hwnd != hwnd_ && !::IsChild(hwnd_, msg.hwnd))) return false;
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_F1) {
        logic_->help();
        return true;
    }
    // A modal box may take the focus before the window hears that it is left.
    RememberFocus();
    return ::IsDialogMessageW(hwnd_, &msg) != FALSE;
}

// A focus outside the window, or on the frame itself, leaves the remembered control as it was,
// because IsChild is false for both.
void MainWindow::RememberFocus() {
    HWND focus = ::GetFocus();
    if (focus && ::IsChild(hwnd_, focus)) lastFocus_ = focus;
}

// The remembered control may have been hidden or disabled in the meantime, and a control in that
// state cannot usefully take the keys. The first tab stop is used then, as it is when nothing has
// been remembered yet.
void MainWindow::RestoreFocus() {
    HWND focus = lastFocus_;
    if (!focus || !::IsWindow(focus) || !::IsWindowVisible(focus) || !::IsWindowEnabled(focus))
        focus = ::GetNextDlgTabItem(hwnd_, nullptr, FALSE);
    if (focus) ::SetFocus(focus);
}

LRESULT CALLBACK MainWindow::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    MainWindow* self = nullptr;
    if (msg == WM_NCCREATE) {
        self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        // Set here because Handle uses hwnd_ for messages that arrive before CreateWindowExW has
        // returned.
        self->hwnd_ = hwnd;
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    } else {
        self = reinterpret_cast<MainWindow*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    }
    // A few messages, such as the first WM_GETMINMAXINFO, come before WM_NCCREATE, when no object
    // is attached to the window yet.
    if (!self) return ::DefWindowProcW(hwnd, msg, wp, lp);
    return self->Handle(msg, wp, lp);
}

LRESULT MainWindow::Handle(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_COMMAND: OnCommand(LOWORD(wp), HIWORD(wp)); return 0;
        case WM_TIMER:
            if (wp == kTypingTimer) {
                ::KillTimer(hwnd_, kTypingTimer);
                if (logic_) logic_->sourceBoxChanged();
            }
            return 0;
        // With a nonzero low word in lp, wp is the control to go to. Otherwise wp is a direction:
        // zero for the next tab stop, nonzero for the previous one. setBusy uses the first form,
        // showControl the second.
        case WM_NEXTDLGCTL: {
            // What DefDlgProc does for a dialog: the keyboard's way between
            // controls, used by IsDialogMessage for the access key of a label
            // (the box after it) and by this window itself.
            HWND next = LOWORD(lp) ? reinterpret_cast<HWND>(wp)
                                   : ::GetNextDlgTabItem(hwnd_, ::GetFocus(), wp != 0);
            if (next) {
                ::SetFocus(next);
                // Edit boxes report DLGC_HASSETSEL, so reaching one by keyboard selects its whole
                // text, as in a dialog.
                if (::SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) ::SendMessageW(next, EM_SETSEL, 0, -1);
            }
            return 0;
        }
        case WM_ACTIVATE:
            // What DefDlgProc does: the focused control is kept while another
            // window is active and gets the focus back, instead of the frame.
            if (LOWORD(wp) == WA_INACTIVE) {
                RememberFocus();
            } else if (!HIWORD(wp)) {
                // Reached only when the window is not minimized, which a nonzero high word of wp
                // would tell.
                RestoreFocus();
            }
            return 0;
        case WM_SETFOCUS:
            // The frame itself takes no keys: on to the remembered control.
            RestoreFocus();
            return 0;
        case WM_DROPFILES: OnDrop(reinterpret_cast<HDROP>(wp)); return 0;
        case WM_SIZE:
            if (logic_) Layout();
            return 0;
        case WM_GETMINMAXINFO:
            // The message also arrives while the window is being created, before there are
            // controls to measure. Entry 0 is the first control made, so it tells whether creation
            // has got that far. The minimum is worked out for the client area and then widened to
            // the outer size that ptMinTrackSize expects.
            if (controls_[0]) {
                SIZE min = MinimumClientSize();
                RECT rc{0, 0, min.cx, min.cy};
                ::AdjustWindowRectEx(&rc, WS_OVERLAPPEDWINDOW, FALSE, WS_EX_CONTROLPARENT | WS_EX_ACCEPTFILES);
                auto* mmi = reinterpret_cast<MINMAXINFO*>(lp);
                mmi->ptMinTrackSize = {rc.right - rc.left, rc.bottom - rc.top};
            }
            return 0;
        case WM_DPICHANGED: {
            // The fonts come first because S() takes its DPI from fonts_, and so everything scaled
            // afterwards depends on this call. lp holds the rectangle Windows suggests for the new
            // DPI. Layout is called outright because WM_SIZE comes only if the size really
            // changes.
            fonts_.Make(HIWORD(wp));
            ApplyFonts();
            const RECT* r = reinterpret_cast<const RECT*>(lp);
            ::SetWindowPos(hwnd_, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                           SWP_NOZORDER | SWP_NOACTIVATE);
            Layout();
            return 0;
        }
        case WM_CTLCOLORBTN:
            ::SetBkColor(reinterpret_cast<HDC>(wp), ::GetSysColor(COLOR_BTNFACE));
            return reinterpret_cast<LRESULT>(faceBrush_);
        // Read-only and disabled edit boxes ask for their colours with this message too, not only
        // labels, which is why the two path boxes are handled here.
        case WM_CTLCOLORSTATIC: {
            HDC dc = reinterpret_cast<HDC>(wp);
            HWND ctl = reinterpret_cast<HWND>(lp);
            ::SetBkColor(dc, ::GetSysColor(COLOR_BTNFACE));
            // The result line: red for a failure, black otherwise.
            if (ctl == Item(kResult))
                ::SetTextColor(dc, resultRed_ ? RGB(255, 0, 0) : RGB(0, 0, 0));
            else
                ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
            // Read-only boxes keep the look of boxes.
            if (ctl == Item(kSourceBox) || ctl == Item(kTargetBox)) {
                ::SetBkColor(dc, ::GetSysColor(COLOR_WINDOW));
                return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_WINDOW));
            }
            return reinterpret_cast<LRESULT>(faceBrush_);
        }
        case WM_SETCURSOR:
            // Busy, but the window still answers (Cancel).
            if (busy_ && LOWORD(lp) == HTCLIENT) {
                ::SetCursor(::LoadCursorW(nullptr, IDC_APPSTARTING));
                return TRUE;
            }
            break;
        // The worker is blocked in SendMessageW until this returns, so its function is still alive
        // and stays its own.
        case kMsgCall: (*reinterpret_cast<const std::function<void()>*>(lp))(); return 0;
        case kMsgPost: {
            std::unique_ptr<std::function<void()>> f(reinterpret_cast<std::function<void()>*>(lp));
            (*f)();
            return 0;
        }
        case kMsgConvertEnded:
            // The worker posts this message as its last act, so the join hardly waits. It comes
            // before convertEnded so that the logic hears of the end only when the thread is gone.
            if (convertThread_.joinable()) convertThread_.join();
            if (logic_) logic_->convertEnded();
            return 0;
        case kMsgPreviewDone: OnPreviewDone(reinterpret_cast<PreviewRead*>(lp)); return 0;
        case WM_CLOSE:
            // closing() has the last word: when it returns false the window stays open. Returning
            // 0 keeps the default handling from destroying the window regardless.
            if (!logic_ || logic_->closing()) {
                help_.closeAll();
                ::DestroyWindow(hwnd_);
            }
            return 0;
        case WM_DESTROY:
            // The window and its handle still exist at this point, so calls from the conversion's
            // thread can be answered while FinishThreads waits for it.
            FinishThreads();
            ::PostQuitMessage(0);
            return 0;
        case WM_NCDESTROY:
            hwnd_ = nullptr;
            break;
        default: break;
    }
    return ::DefWindowProcW(hwnd_, msg, wp, lp);
}

void MainWindow::OnCommand(int id, int code) {
    if (!logic_) return;
    switch (id) {
        case kOlexToRova:
        case kRovaToOlex:
        case kOlexToGpx:
        case kGpxToOlex:
            // The first argument says whether the target is Olex, the second whether GPX is
            // involved. kRovaToOlex gives (true, false), kOlexToGpx (false, true), kGpxToOlex
            // (true, true) and kOlexToRova (false, false).
            if (code == BN_CLICKED)
                logic_->modeChosen(id == kRovaToOlex || id == kGpxToOlex, id == kOlexToGpx || id == kGpxToOlex);
            break;
        case kBatchMode:
            if (code == BN_CLICKED) logic_->batchModeToggled(::IsDlgButtonChecked(hwnd_, kBatchMode) == BST_CHECKED);
            break;
        case kKeepNames:
            if (code == BN_CLICKED) logic_->keepNamesToggled(::IsDlgButtonChecked(hwnd_, kKeepNames) == BST_CHECKED);
            break;
        case kUseSource: logic_->useSourceName(); break;
        case kBrowseSource: logic_->browseSource(); break;
        case kBrowseTarget: logic_->browseTarget(); break;
        case kPreferences: logic_->preferences(); break;
        case kHelp: logic_->help(); break;
        case kConvert: logic_->convert(); break;
        case kCancel: logic_->cancel(); break;
        case IDOK: {
            // Enter in a path box converts, as the Convert button would; on a
            // push button it presses that button, as in a dialog (the dialog
            // manager sends IDOK here, this window having no default button).
            HWND focus = ::GetFocus();
            if (focus == Item(kSourceBox) || focus == Item(kTargetBox)) {
                logic_->convert();
            } else if (focus && ::GetParent(focus) == hwnd_ && ::IsWindowEnabled(focus)) {
                wchar_t cls[16] = {};
                // The low style bits mean different things in different window classes, so the
                // type counts only together with the class name checked below. Check boxes and
                // radio buttons are of class Button too, and the type keeps Enter from clicking
                // them.
                const LONG type = ::GetWindowLongW(focus, GWL_STYLE) & BS_TYPEMASK;
                if (::GetClassNameW(focus, cls, 16) > 0 && ::lstrcmpiW(cls, L"Button") == 0 &&
                    (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON))
                    ::SendMessageW(focus, BM_CLICK, 0, 0);
            }
            break;
        }
        case IDCANCEL: logic_->cancel(); break;  // Escape
        case kSourceBox:
            // Only typing starts the timer. When setBoxText changes the text the same notification
            // arrives, but settingText_ is set and it is ignored.
            if (code == EN_CHANGE && !settingText_) ::SetTimer(hwnd_, kTypingTimer, kTypingPauseMs, nullptr);
            break;
        default: break;
    }
}

void MainWindow::OnDrop(HDROP drop) {
    // The first file goes into the box it was dropped on; anywhere else on
    // the window it is the source.
    UINT n = ::DragQueryFileW(drop, 0, nullptr, 0);
    std::wstring path(n + 1, L'\0');
    // DragQueryFileW returns the characters copied without the terminator, which trims the spare
    // one. The drop is released below before the busy check, so a refused drop is freed as well.
    path.resize(::DragQueryFileW(drop, 0, path.data(), n + 1));
    POINT pt{};
    ::DragQueryPoint(drop, &pt);
    ::DragFinish(drop);
    if (path.empty() || busy_) return;
    RECT target{};
    ::GetWindowRect(Item(kTargetBox), &target);
    ::MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&target), 2);
    // The drop point is in client coordinates, whereas GetWindowRect gives screen coordinates,
    // hence the mapping of the rectangle's two corners just above.
    const bool onTarget = ::PtInRect(&target, pt) != FALSE;
    HWND box = Item(onTarget ? kTargetBox : kSourceBox);
    // As if typed: the box's text, then the logic hears of a new source.
    ::SetWindowTextW(box, path.c_str());
    ::KillTimer(hwnd_, kTypingTimer);
    ::SetFocus(box);
    // Setting the source text raised EN_CHANGE and started the typing timer, which was then
    // stopped. This call takes its place, so the logic hears of the file once and without the
    // pause.
    if (!onTarget) logic_->sourceBoxChanged();
}

// ---- MainWindowShell: controls ----------------------------------------------

std::string MainWindow::boxText(Box box) const {
    return Utf8(WindowText(Item(box == Box::Source ? kSourceBox : kTargetBox)));
}

// SetWindowTextW sends EN_CHANGE before it returns, so the flag needs to be up only around that
// call. Stopping the timer drops a pause still running from earlier typing, whose text has now
// been replaced.
void MainWindow::setBoxText(Box box, const std::string& utf8) {
    settingText_ = true;
    ::SetWindowTextW(Item(box == Box::Source ? kSourceBox : kTargetBox), Wide(utf8).c_str());
    settingText_ = false;
    if (box == Box::Source) ::KillTimer(hwnd_, kTypingTimer);
}

void MainWindow::setBoxesReadOnly(bool readOnly) {
    for (Id id : {kSourceBox, kTargetBox}) ::SendMessageW(Item(id), EM_SETREADONLY, readOnly, 0);
}

void MainWindow::setTargetCaption(const std::string& utf8) { ::SetWindowTextW(Item(kTargetLabel), Wide(utf8).c_str()); }

// CheckRadioButton clears every number from kOlexToRova to kGpxToOlex and then checks one, so
// these four must stay adjacent in Id. It raises no click, so modeChosen is not called back.
void MainWindow::showMode(bool toOlex) {
    ::CheckRadioButton(hwnd_, kOlexToRova, kGpxToOlex, toOlex ? kRovaToOlex : kOlexToRova);
}

void MainWindow::showGpxMode(bool toOlex) {
    ::CheckRadioButton(hwnd_, kOlexToRova, kGpxToOlex, toOlex ? kGpxToOlex : kOlexToGpx);
}

void MainWindow::setChecked(Check check, bool on) {
    ::CheckDlgButton(hwnd_, check == Check::BatchMode ? kBatchMode : kKeepNames, on ? BST_CHECKED : BST_UNCHECKED);
}

// Mode stands for five windows, the group box and its four buttons, so that they are shown and
// enabled together. Progress covers the bar but not the text beside it.
std::vector<MainWindow::Id> MainWindow::ControlIds(Control control) {
    switch (control) {
        case Control::Mode: return {kModeGroup, kOlexToRova, kRovaToOlex, kOlexToGpx, kGpxToOlex};
        case Control::BatchMode: return {kBatchMode};
        case Control::KeepNames: return {kKeepNames};
        case Control::BrowseSource: return {kBrowseSource};
        case Control::BrowseTarget: return {kBrowseTarget};
        case Control::UseSourceName: return {kUseSource};
        case Control::Preferences: return {kPreferences};
        case Control::Convert: return {kConvert};
        case Control::Cancel: return {kCancel};
        case Control::Progress: return {kProgressBar};
    }
    return {};
}

void MainWindow::showControl(Control control, bool visible) {
    for (Id id : ControlIds(control)) {
        HWND h = Item(id);
        // A control that hides with the focus hands it on.
        if (!visible && ::GetFocus() == h) ::SendMessageW(hwnd_, WM_NEXTDLGCTL, 0, FALSE);
        ::ShowWindow(h, visible ? SW_SHOWNA : SW_HIDE);
    }
}

void MainWindow::enableControl(Control control, bool enabled) {
    for (Id id : ControlIds(control)) ::EnableWindow(Item(id), enabled);
}

// ---- MainWindowShell: Convert ----------------------------------------------------

void MainWindow::showProgressText(const std::string& utf8) { ::SetWindowTextW(Item(kProgressText), Wide(utf8).c_str()); }

// A share below zero means that the amount is unknown and sets the bar running. Otherwise 0 to 1
// maps to the bar's range of 0 to 1000: 0.25 gives 250, and 1.2 is capped at 1000. marquee_
// remembers the current style, so that the running motion is not restarted by each report.
void MainWindow::showProgressShare(double share) {
    HWND bar = Item(kProgressBar);
    const bool unknown = share < 0;
    if (unknown != marquee_) {
        marquee_ = unknown;
        LONG_PTR style = ::GetWindowLongPtrW(bar, GWL_STYLE);
        ::SetWindowLongPtrW(bar, GWL_STYLE, unknown ? style | PBS_MARQUEE : style & ~static_cast<LONG_PTR>(PBS_MARQUEE));
        ::SendMessageW(bar, PBM_SETMARQUEE, unknown, 50);
    }
    if (!unknown) ::SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(std::min(share, 1.0) * 1000), 0);
}

void MainWindow::setBusy(bool busy) {
    // Asked before anything below can move the focus. At the end of a job the focus goes to
    // Convert only if it was on Cancel, nowhere, or on a disabled control; otherwise it stays
    // where the user put it.
    const bool cancelHadFocus = ::GetFocus() == Item(kCancel);
    busy_ = busy;
    if (!busy) showProgressShare(0);
    ::EnableWindow(Item(kProgressBar), busy);
    POINT pt;
    ::GetCursorPos(&pt);
    ::SetCursorPos(pt.x, pt.y);  // the cursor's shape now, not at the next move
    if (busy) {
        ::SendMessageW(hwnd_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(kCancel)), TRUE);
    } else if (cancelHadFocus || !::GetFocus() || !::IsWindowEnabled(::GetFocus())) {
        ::SendMessageW(hwnd_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(kConvert)), TRUE);
    }
}

void MainWindow::showResult(const window::ResultLine& line) {
    // Set before the text changes, because repainting the label asks for its colour through
    // WM_CTLCOLORSTATIC.
    resultRed_ = line.red;
    resultOffset_ = line.offset;
    ::SetWindowTextW(Item(kResult), Wide(line.text).c_str());
    std::wstring detail = Wide(line.detail);
    TTTOOLINFOW tip{};
    tip.cbSize = sizeof tip;
    tip.hwnd = hwnd_;
    tip.uId = reinterpret_cast<UINT_PTR>(Item(kResult));
    tip.lpszText = detail.data();
    ::SendMessageW(resultTip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tip));
    Layout();
    ::InvalidateRect(Item(kResult), nullptr, TRUE);
}

// The earlier thread is joined first, since assigning to a std::thread that is still joinable ends
// the program. The job is captured by reference and must outlive the run.
void MainWindow::runConvert(window::ConvertJob& job) {
    if (convertThread_.joinable()) convertThread_.join();
    // The thread gets its own copy of the handle, so it never reads hwnd_, which the window's
    // thread clears on destruction.
    HWND hwnd = hwnd_;
    convertThread_ = std::thread([&job, hwnd] {
        job.run();
        ::PostMessageW(hwnd, kMsgConvertEnded, 0, 0);
    });
}

// Blocks a worker until the window's thread has run f, which is why f can be passed by address. It
// relies on that thread handling messages; if it were waiting in a plain join, both would wait for
// ever.
void MainWindow::callOnUiThread(const std::function<void()>& f) {
    if (::GetCurrentThreadId() == uiThread_)
        f();
    else
        ::SendMessageW(hwnd_, kMsgCall, 0, reinterpret_cast<LPARAM>(&f));
}

// Does not wait when called from a worker. On the window's own thread f runs at once, ahead of
// messages already queued. If posting fails no handler will ever take the copy, so it is deleted
// here.
void MainWindow::postToUiThread(std::function<void()> f) {
    if (::GetCurrentThreadId() == uiThread_) {
        f();
        return;
    }
    auto* owned = new std::function<void()>(std::move(f));
    if (!::PostMessageW(hwnd_, kMsgPost, 0, reinterpret_cast<LPARAM>(owned))) delete owned;
}

// ---- MainWindowShell: boxes and dialogs ---------------------------------------

void MainWindow::message(const std::string& utf8) { ShowMessage(hwnd_, Wide(utf8), false); }
void MainWindow::warning(const std::string& utf8) { ShowMessage(hwnd_, Wide(utf8), true); }

Answer MainWindow::ask(const std::string& utf8, unsigned buttons, int helpTopic) {
    return Ask(hwnd_, Wide(utf8), buttons, helpTopic, [this](int topic) { showHelp(topic); });
}

std::optional<std::string> MainWindow::chooseFile(const window::FileChoice& choice) {
    // "description\0pattern\0...\0\0"
    std::wstring filter;
    // A filter "Text" with the pattern "*.txt" becomes "Text\0*.txt\0", and the extra null after
    // the loop marks the end of the list.
    for (const window::FileFilter& f : choice.filters) {
        filter += Wide(f.description);
        filter += L'\0';
        filter += Wide(f.pattern);
        filter += L'\0';
    }
    filter += L'\0';
    std::wstring start = Wide(choice.start);
    std::wstring folder;
    // A batch pattern is no file name: the dialog starts in its folder.
    if (start.find_first_of(L"*?") != std::wstring::npos) {
        // For "C:\data\*.txt" the cut is 7 and the folder "C:\data\", with the separator kept. For
        // a bare "*.txt" the folder is empty and the dialog picks its own.
        std::size_t cut = start.find_last_of(L"\\/:");
        folder = cut == std::wstring::npos ? std::wstring() : start.substr(0, cut + 1);
        start.clear();
    }
    std::vector<wchar_t> file(32768, L'\0');
    // The strict comparison leaves room for the terminator. A longer start is dropped, and the
    // dialog opens with no name.
    if (start.size() < file.size()) std::copy(start.begin(), start.end(), file.begin());
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = hwnd_;
    ofn.lpstrFilter = filter.c_str();
    // The dialog counts filter entries from 1.
    ofn.nFilterIndex = static_cast<DWORD>(choice.entry);
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    // An open dialog that takes a name not there yet (a new target) and
    // asks nothing about overwriting: the conversion asks.
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ENABLESIZING | OFN_PATHMUSTEXIST;
    // Cancelling also returns zero, but with no extended error, and gives nullopt. Only a name
    // refused by the dialog leads to the second try.
    if (!::GetOpenFileNameW(&ofn)) {
        // A start the dialog refuses as a name: try again from nothing.
        if (::CommDlgExtendedError() != FNERR_INVALIDFILENAME || file[0] == L'\0') return std::nullopt;
        std::fill(file.begin(), file.end(), L'\0');
        if (!::GetOpenFileNameW(&ofn)) return std::nullopt;
    }
    return Utf8(file.data());
}

bool MainWindow::editPreferences(window::PreferencesForm& form) {
    return RunPreferencesDialog(hwnd_, form, [this](int topic) { showHelp(topic); });
}

void MainWindow::showHelp(int topic) {
    if (!help_.showTopic(topic))
        ShowMessage(hwnd_, L"The help file could not be opened: " + help_.helpFile(), true);
}

// Posted, so the caller finishes before the window goes, and closing() is asked just as when the
// user closes it.
void MainWindow::closeWindow() { ::PostMessageW(hwnd_, WM_CLOSE, 0, 0); }

// ---- MainWindowShell: preview -------------------------------------------------

void MainWindow::readPreview(PreviewSide side, const window::PreviewRequest& request) {
    cancelPreview(side);
    auto read = std::make_unique<PreviewRead>();
    read->side = side;
    // The number ties the result to this request: OnPreviewDone hands it back to finish(), which
    // decides whether the result is still wanted.
    read->number = latest_[static_cast<std::size_t>(side)].start();
    read->read = request.read;
    PreviewRead* r = read.get();
    HWND hwnd = hwnd_;
    read->thread = std::thread([r, hwnd] {
        r->result = r->read(r->cancel);
        ::PostMessageW(hwnd, kMsgPreviewDone, 0, reinterpret_cast<LPARAM>(r));
    });
    // Adding the read after its thread has started is in order, because the finished message is
    // handled on this same thread and cannot run before this function returns. Moving the pointer
    // leaves the object where r points.
    reads_.push_back(std::move(read));
}

void MainWindow::cancelPreview(PreviewSide side) {
    latest_[static_cast<std::size_t>(side)].cancel();
    // Reads of the side still running stop at their next look.
    for (auto& r : reads_)
        if (r->side == side) r->cancel = true;
}

// The pointer is only compared until it is found in reads_, so a message for a read that
// FinishThreads has already removed is ignored.
void MainWindow::OnPreviewDone(PreviewRead* read) {
    for (auto it = reads_.begin(); it != reads_.end(); ++it) {
        if (it->get() != read) continue;
        read->thread.join();
        const bool deliver = latest_[static_cast<std::size_t>(read->side)].finish(read->number);
        window::PreviewResult result = std::move(read->result);
        const PreviewSide side = read->side;
        // Erasing destroys the read, so its result and side were taken out beforehand. It comes
        // before previewRead, which may start another read and change the list.
        reads_.erase(it);
        if (deliver && logic_) logic_->previewRead(side, result);
        return;
    }
}

void MainWindow::showPreviewColumn(PreviewSide side, const window::PreviewColumn& column) {
    table_.setColumn(side, column);
}

void MainWindow::showPlot(const window::PlotContent& content) { plot_.setContent(content); }

// Called from WM_DESTROY and again from the destructor, where a second call finds nothing left to
// do. A simple join on the conversion could hang, as its thread may be waiting in callOnUiThread
// for this one; so messages are handled here until it ends.
void MainWindow::FinishThreads() {
    if (convertThread_.joinable()) {
        // Keep answering the conversion's calls until it has stopped.
        if (logic_) logic_->cancel();
        while (convertThread_.joinable()) {
            MSG msg;
            // PeekMessageW also delivers the calls sent by the worker. The thread is tested again
            // each time round because a dispatched message can itself lead to the join.
            while (convertThread_.joinable() && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (msg.message == kMsgConvertEnded && msg.hwnd == hwnd_) {
                    convertThread_.join();
                    if (logic_) logic_->convertEnded();
                    break;
                }
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
            if (convertThread_.joinable()) ::Sleep(10);
        }
    }
    // All reads are told to stop before the first is waited for, so they wind down side by side.
    // The list is cleared only after the joins, because destroying a joinable std::thread ends the
    // program.
    for (auto& r : reads_) r->cancel = true;
    for (auto& r : reads_)
        if (r->thread.joinable()) r->thread.join();
    reads_.clear();
    for (auto& l : latest_) l.cancel();
}

}  // namespace dedevuru::win
