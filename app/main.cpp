// dedevuru-gui: the desktop window of the ROVA Olex File Converter.
#include <QApplication>
#include <QIcon>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <string_view>

#include "core/io/sourcedate.h"
#include "helpviewer.h"
#include "mainwindow.h"
#include "coretext.h"
#include "qtshell.h"

using namespace dedevuru;
using namespace dedevuru::gui;

int main(int argc, char** argv) {
    // The help viewer outlives the window; its windows close when the
    // program ends.
    HelpViewer help;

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
    ProgramClock programClock;
    Clock* clock = &programClock;

    QtRegistryStore registry;
    QtSpecialFolders special;
    MainDeps deps;
    deps.logic.registry = &registry;
    deps.logic.special = &special;
    deps.logic.clock = clock;
    deps.logic.exePath = ToFsBytes(QApplication::applicationFilePath());
    ReadEnvironmentSwitches(deps.logic.limits);
    deps.help = &help;

    MainWindow window(std::move(deps));
    window.show();
    int status = app.exec();
    help.closeAll();
    return status;
}
