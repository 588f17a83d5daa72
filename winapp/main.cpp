// dedevuru-gui.exe: the desktop window of the ROVA Olex File Converter on
// the Win32 API.
#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include "core/frontend.h"
#include "core/io/platform.h"
#include "core/io/sourcedate.h"
#include "helpviewer.h"
#include "mainwindow.h"
#include "winshell.h"

using namespace dedevuru;

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int nCmdShow) {
    // The file dialogs and the shell's folders want a single-threaded apartment.
    HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES | ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&icc);

    // SOURCE_DATE_EPOCH fixes "now" (waypoints without a time), as for the
    // command, so results can be reproduced.
    ProgramClock programClock;
    Clock* clock = &programClock;

    const std::string exePath = win::ExePath();
    const std::string exeFolder = exePath.substr(0, exePath.find_last_of('\\') + 1);
    int status = 1;
    {
        win::HelpViewer help(platform::Wide(exeFolder));
        win::RegistryStore registry;
        win::SpecialFolders special;
        window::WindowDeps deps;
        deps.registry = &registry;
        deps.special = &special;
        deps.clock = clock;
        deps.exePath = exePath;
        ReadEnvironmentSwitches(deps.limits);

        win::MainWindow window(std::move(deps), help);
        if (window.Create(nCmdShow)) {
            MSG msg;
            BOOL got;
            while ((got = ::GetMessageW(&msg, nullptr, 0, 0)) > 0) {
                if (window.PreTranslate(msg)) continue;
                ::TranslateMessage(&msg);
                ::DispatchMessageW(&msg);
            }
            status = got == 0 ? static_cast<int>(msg.wParam) : 1;
        }
        // Help windows close with the program.
        help.closeAll();
    }
    if (SUCCEEDED(com)) ::CoUninitialize();
    return status;
}
