// Help from DedeVuruHlp.chm beside the program, through HTML Help loaded at
// run time (hhctrl.ocx is not linked, so the program starts without it).
// Where HTML Help cannot be loaded the page opens in the default browser
// (help\<page>.html beside the program when installed, else the .chm).
#pragma once

#include <windows.h>

#include <string>

namespace dedevuru::win {

class HelpViewer {
public:
    // exeFolder: the program's folder with its trailing "\".
    explicit HelpViewer(std::wstring exeFolder);
    ~HelpViewer();
    HelpViewer(const HelpViewer&) = delete;
    HelpViewer& operator=(const HelpViewer&) = delete;

    // The topic's page (10 the main window, 20 the preferences); false when
    // no help could be shown at all.
    bool showTopic(int topic);
    // Closes every help window this program opened.
    void closeAll();

    const std::wstring& helpFile() const { return chm_; }

private:
    using HtmlHelpFn = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);
    bool load();
    bool openInBrowser(int topic);

    std::wstring exeFolder_;
    std::wstring chm_;
    HMODULE module_ = nullptr;
    HtmlHelpFn htmlHelp_ = nullptr;
    bool tried_ = false;
    bool used_ = false;
};

}  // namespace dedevuru::win
