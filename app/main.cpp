// dedevuru-gui: the desktop window of the ROVA Olex File Converter.
#include <QApplication>
#include <QIcon>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <string_view>

#include "core/io/sourcedate.h"
#include "ConvGPSForm.h"
#include "UseHTMLHelp.h"
#include "coretext.h"
#include "qtshell.h"

using namespace dedevuru;
using namespace dedevuru::gui;

int main(int argc, char** argv) {
    // The help hook exists before the application object and outlives the
    // window; its windows close when the program ends.
    TUseHTMLHelp help;

    QApplication app(argc, argv);
    // QApplication sets the C library's locale from the environment. The
    // core's number formats rely on the "C" numeric locale (a "." decimal
    // mark), so put that back before anything converts.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setOrganizationName("Marvane");
    QApplication::setApplicationName("dedevuru-gui");
    QApplication::setWindowIcon(QIcon(":/dedevuru-gui.png"));

    // SOURCE_DATE_EPOCH fixes "now" (waypoints without a time), as for the
    // command, so results can be reproduced.
    SystemClock systemClock;
    FixedClock epochClock(0);
    Clock* clock = &systemClock;
    if (double day = 0; SourceDateEpoch(&day)) {
        epochClock.Set(day);
        clock = &epochClock;
    }

    QtRegistryStore registry;
    QtSpecialFolders special;
    MainDeps deps;
    deps.registry = &registry;
    deps.special = &special;
    deps.clock = clock;
    deps.help = &help;
    deps.exePath = ToFsBytes(QApplication::applicationFilePath());

    TMainfrm window(std::move(deps));
    window.show();
    int status = app.exec();
    help.Help(HELP_QUIT, 0);
    return status;
}
