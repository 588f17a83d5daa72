// HTML Help at run time; see helpviewer.h.
#include "helpviewer.h"

#include <shellapi.h>

namespace dedevuru::win {

namespace {
// HTML Help commands (htmlhelp.h is not part of every MinGW).
constexpr UINT kHhHelpContext = 0x000F;
constexpr UINT kHhCloseAll = 0x0012;

// The installed help pages of the topics.
const wchar_t* PageOf(int topic) {
    switch (topic) {
        case 10: return L"main.html";
        case 20: return L"prefs.html";
        default: return L"index.html";
    }
}

bool Exists(const std::wstring& path) {
    DWORD a = ::GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}
}  // namespace

HelpViewer::HelpViewer(std::wstring exeFolder)
    : exeFolder_(std::move(exeFolder)), chm_(exeFolder_ + L"DedeVuruHlp.chm") {}

HelpViewer::~HelpViewer() {
    closeAll();
    if (module_) ::FreeLibrary(module_);
}

bool HelpViewer::load() {
    if (!tried_) {
        tried_ = true;
        module_ = ::LoadLibraryW(L"hhctrl.ocx");
        if (module_) htmlHelp_ = reinterpret_cast<HtmlHelpFn>(reinterpret_cast<void*>(::GetProcAddress(module_, "HtmlHelpW")));
    }
    return htmlHelp_ != nullptr;
}

bool HelpViewer::showTopic(int topic) {
    if (load() && Exists(chm_)) {
        // No owner: the help window stays usable beside a modal box.
        if (htmlHelp_(nullptr, chm_.c_str(), kHhHelpContext, static_cast<DWORD_PTR>(topic))) {
            used_ = true;
            return true;
        }
    }
    return openInBrowser(topic);
}

bool HelpViewer::openInBrowser(int topic) {
    std::wstring page = exeFolder_ + L"help\\" + PageOf(topic);
    if (!Exists(page)) page = chm_;
    if (!Exists(page)) return false;
    auto r = reinterpret_cast<INT_PTR>(::ShellExecuteW(nullptr, L"open", page.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return r > 32;
}

void HelpViewer::closeAll() {
    if (used_ && htmlHelp_) htmlHelp_(nullptr, nullptr, kHhCloseAll, 0);
    used_ = false;
}

}  // namespace dedevuru::win
