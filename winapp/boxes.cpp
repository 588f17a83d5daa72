// Message boxes and the task-dialog questions; see boxes.h.
#include "boxes.h"

#include <commctrl.h>

#include <vector>

#include "textwrap.h"
#include "window/shell.h"

namespace dedevuru::win {

namespace {
// Shows plain messages in a message box and questions in a task dialog, with a simpler message box
// where the task dialog is missing or no button is offered. Ask() turns the offered answers into
// button ids, runs the dialog and turns the pressed id back into an Answer. While the dialog is
// open, AskCallback() handles help through a state that lives on Ask()'s stack.
constexpr int kHelpButton = 200;
// An answer's button id is this base plus its value, so 100 to 104 are answers. That keeps them
// apart from the Help button's 200 and from system ids such as IDCANCEL, which is 2.
constexpr int kAnswerBase = 100;

struct AskState {
    int helpTopic;
    const std::function<void(int)>* help;
};

HRESULT CALLBACK AskCallback(HWND, UINT note, WPARAM wp, LPARAM, LONG_PTR data) {
    auto* st = reinterpret_cast<AskState*>(data);
    // Help shows the topic and keeps the question open.
    if ((note == TDN_BUTTON_CLICKED && static_cast<int>(wp) == kHelpButton) || note == TDN_HELP) {
        // F1 can arrive even when no Help button was offered, so an empty function is checked for
        // before the call.
        if (st->help && *st->help) (*st->help)(st->helpTopic);
        return S_FALSE;
    }
    return S_OK;
}

using TaskDialogIndirectFn = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// Looked up at run time, because a direct import would keep the program from starting where
// comctl32 lacks this function.
TaskDialogIndirectFn TaskDialogEntry() {
    // Common controls 6 (the manifest) has it; older ones do not.
    HMODULE cc = ::GetModuleHandleW(L"comctl32.dll");
    if (!cc) return nullptr;
    return reinterpret_cast<TaskDialogIndirectFn>(
        reinterpret_cast<void*>(::GetProcAddress(cc, "TaskDialogIndirect")));
}
}  // namespace

void ShowMessage(HWND owner, const std::wstring& text, bool warning) {
    const std::wstring shown = WrapLongLines(text, kBoxLineWidth);
    ::MessageBoxW(owner, shown.c_str(), kBoxTitle, static_cast<UINT>(MB_OK | (warning ? MB_ICONWARNING : 0)));
}

Answer Ask(HWND owner, const std::wstring& question, unsigned buttons, int helpTopic,
           const std::function<void(int)>& help) {
    const std::wstring text = WrapLongLines(question, kBoxLineWidth);
    struct Offer {
        unsigned bit;
        const wchar_t* caption;
        Answer answer;
    };
    // The order here is the order on screen, and the first one offered becomes the default button.
    const Offer offers[] = {{btnYes, L"&Yes", Answer::Yes},
                            {btnOK, L"&OK", Answer::OK},
                            {btnNo, L"&No", Answer::No},
                            {btnAbort, L"A&bort", Answer::Abort},
                            {btnAll, L"&All", Answer::All}};
    std::vector<TASKDIALOG_BUTTON> shown;
    for (const Offer& o : offers)
        if (buttons & o.bit) shown.push_back({kAnswerBase + static_cast<int>(o.answer), o.caption});
    if (helpTopic > 0 && help) shown.push_back({kHelpButton, L"&Help"});

    TaskDialogIndirectFn taskDialog = TaskDialogEntry();
    if (!taskDialog || shown.empty()) {
        // Without the task dialog: Yes/No or OK/Cancel, no All.
        bool yesNo = (buttons & btnYes) != 0;
        int r = ::MessageBoxW(owner, text.c_str(), kBoxTitle,
                              MB_ICONWARNING | (yesNo ? MB_YESNO : (buttons & btnAbort) ? MB_OKCANCEL : MB_OK));
        if (r == IDYES) return Answer::Yes;
        if (r == IDOK) return Answer::OK;
        // Cancel stands for Abort here, as the OK/Cancel box is shown only when Abort was offered
        // without Yes.
        if (r == IDCANCEL && (buttons & btnAbort)) return Answer::Abort;
        return window::EscapeAnswer(buttons);
    }

    // The dialog keeps pointers to st, text and shown; they stay valid because the call returns
    // only after it has closed.
    AskState st{helpTopic, &help};
    TASKDIALOGCONFIG cfg{};
    cfg.cbSize = sizeof cfg;
    cfg.hwndParent = owner;
    cfg.hInstance = ::GetModuleHandleW(nullptr);
    // Escape and the close box give IDCANCEL, answered below.
    cfg.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
    cfg.pszWindowTitle = kBoxTitle;
    cfg.pszMainIcon = TD_WARNING_ICON;
    cfg.pszContent = text.c_str();
    cfg.cButtons = static_cast<UINT>(shown.size());
    cfg.pButtons = shown.data();
    cfg.nDefaultButton = shown.front().nButtonID;
    cfg.pfCallback = AskCallback;
    cfg.lpCallbackData = reinterpret_cast<LONG_PTR>(&st);
    int pressed = 0;
    if (FAILED(taskDialog(&cfg, &pressed, nullptr, nullptr))) return window::EscapeAnswer(buttons);
    // A button with id 103 gives the Answer of value 3. IDCANCEL falls outside the range and gets
    // the escape answer.
    if (pressed >= kAnswerBase && pressed < kAnswerBase + 5) return static_cast<Answer>(pressed - kAnswerBase);
    return window::EscapeAnswer(buttons);
}

}  // namespace dedevuru::win
