// Shared by the GUI tests: a sandbox for everything the window touches
// (HOME, the XDG folders, both QSettings scopes), a window harness with
// injected answers, and the test main that isolates the user's folders
// before QApplication exists.
#pragma once

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>

#include "mainwindow.h"
#include "helpviewer.h"
#include "dialogs.h"
#include "qtshell.h"

namespace dedevuru::guitest {

inline QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Fresh folders for one test: HOME, XDG_DATA_HOME, XDG_CONFIG_HOME and
// XDG_CONFIG_DIRS point inside a temporary folder, and so do both scopes
// of Qt's native settings (our registry).
class Sandbox {
public:
    Sandbox() {
        home = dir.path() + "/home";
        data = home + "/.local/share";
        config = home + "/.config";
        systemConfig = dir.path() + "/etc-xdg";
        for (const QString& p : {home, data, config, systemConfig}) QDir().mkpath(p);
        qputenv("HOME", home.toUtf8());
        qputenv("XDG_DATA_HOME", data.toUtf8());
        qputenv("XDG_CONFIG_HOME", config.toUtf8());
        qputenv("XDG_CONFIG_DIRS", systemConfig.toUtf8());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
        QSettings::setPath(QSettings::NativeFormat, QSettings::SystemScope, systemConfig);
    }
    QString workFolder() const { return data + "/Marvane/ROVA"; }
    QString iniPath() const { return workFolder() + "/dedevuru.ini"; }
    QString userFolder() const { return home + "/Documents/My ROVA"; }
    QString registryFile() const { return config + "/Marvane/ROVA.conf"; }
    QString systemRegistryFile() const { return systemConfig + "/Marvane/ROVA.conf"; }
    QString path(const QString& name) const { return dir.path() + "/" + name; }

    QTemporaryDir dir;
    QString home, data, config, systemConfig;
};

// The window with the sandbox's registry and folders, a fixed clock and
// scripted dialogs. Nothing is shown on the screen (offscreen platform).
struct Harness {
    explicit Harness(double now = 0) : clock(now) {
        gui::Dialogs::setScript(&script);
        deps.logic.registry = &registry;
        deps.logic.special = &special;
        deps.logic.clock = &clock;
        deps.help = &help;
        deps.logic.exePath = QFile::encodeName(sandbox.path("bin/dedevuru-gui")).toStdString();
    }
    ~Harness() {
        window.reset();
        gui::Dialogs::setScript(nullptr);
    }
    gui::MainWindow& open() {
        window = std::make_unique<gui::MainWindow>(deps);
        return *window;
    }
    template <class W>
    W* child(const char* name) {
        W* w = window->findChild<W*>(name);
        if (!w) qFatal("no control %s", name);
        return w;
    }
    // Starts the Convert and waits for its outcome.
    bool convert() {
        QSignalSpyLite done(window.get());
        auto* button = child<QPushButton>("convertButton");
        if (!button->isEnabled()) return false;
        QTest::mouseClick(button, Qt::LeftButton);
        if (!window->logic().converting()) return true;
        return QTest::qWaitFor([&] { return done.fired; }, 20000);
    }

    struct QSignalSpyLite {
        explicit QSignalSpyLite(gui::MainWindow* w) {
            QObject::connect(w, &gui::MainWindow::convertFinished, w, [this] { fired = true; });
        }
        bool fired = false;
    };

    Sandbox sandbox;
    gui::Dialogs::Script script;
    gui::QtRegistryStore registry;
    gui::QtSpecialFolders special;
    FixedClock clock;
    gui::HelpViewer help;
    gui::MainDeps deps;
    std::unique_ptr<gui::MainWindow> window;
};

}  // namespace dedevuru::guitest

// The test main: before QApplication reads anything, HOME and the XDG
// folders point into a temporary folder, so nothing of the real user's is
// read or written even outside a test's own Sandbox.
#define DEDEVURU_GUI_TEST_MAIN(TestClass)                                                   \
    int main(int argc, char** argv) {                                                       \
        QTemporaryDir root;                                                                 \
        qputenv("HOME", root.path().toUtf8());                                              \
        qputenv("XDG_DATA_HOME", (root.path() + "/data").toUtf8());                         \
        qputenv("XDG_CONFIG_HOME", (root.path() + "/config").toUtf8());                     \
        qputenv("XDG_CONFIG_DIRS", (root.path() + "/etc-xdg").toUtf8());                    \
        qputenv("XDG_RUNTIME_DIR", root.path().toUtf8());                                   \
        QApplication app(argc, argv);                                                       \
        std::setlocale(LC_NUMERIC, "C");                                                    \
        TestClass test;                                                                     \
        return QTest::qExec(&test, argc, argv);                                             \
    }
