// The main window on Qt: the widgets, their layout, the drawing, the threads
// of a Convert and of the preview's reads, and the forwarding of every user
// action to the window's logic (window/mainwindowlogic.h), which decides
// what the window does.
#pragma once

#include <QWidget>
#include <array>
#include <memory>

#include "filedialog.h"
#include "window/mainwindowlogic.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QThread;
class QTimer;
class QVBoxLayout;

namespace dedevuru::gui {

class HelpViewer;
class PathEdit;
class PreferencesDialog;
class PreviewPanel;
class PreviewPlot;
class PreviewReader;

// What the window needs from outside; tests replace the parts they watch.
struct MainDeps {
    window::WindowDeps logic;  // registry, special folders, clock, exe path, runs, save, summarize
    HelpViewer* help = nullptr;
    ChooseFileFn chooseFile;  // a QFileDialog when empty
};

class MainWindow : public QWidget, private window::MainWindowShell {
    Q_OBJECT
public:
    explicit MainWindow(MainDeps deps, QWidget* parent = nullptr);
    ~MainWindow() override;

    // What the logic holds, for tests.
    const window::MainWindowLogic& logic() const { return *logic_; }
    PreferencesDialog* preferencesDialog() const { return preferences_; }
    PreviewPanel* previewPanel() const { return previewPanel_; }
    PreviewPlot* previewPlot() const { return previewPlot_; }

signals:
    // A Convert ended and its outcome is shown.
    void convertFinished();
    // The preview shows a finished read of the source or the target.
    void previewShown();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private slots:
    void modeClicked();
    void batchModeClicked(bool on);
    void keepNamesClicked(bool on);
    void useSourceNameClicked();
    void browseSourceClicked();
    void browseTargetClicked();
    void preferencesClicked();
    void helpClicked();
    void convertClicked();
    void cancelClicked();
    void convertThreadFinished();

private:
    // The controls, their signals and keys, their layout and tab order.
    void buildControls();
    void makeControls();
    void makeModeGroup();
    void connectControls();
    void layOutControls();
    void buildPreview();
    QWidget* control(window::Control c) const;
    PathEdit* box(window::Box b) const;

    // window::MainWindowShell
    std::string boxText(window::Box box) const override;
    void setBoxText(window::Box box, const std::string& utf8) override;
    void setBoxesReadOnly(bool readOnly) override;
    void setTargetCaption(const std::string& utf8) override;
    void showMode(bool toOlex) override;
    void showGpxMode(bool toOlex) override;
    void setChecked(window::Check check, bool on) override;
    void showControl(window::Control control, bool visible) override;
    void enableControl(window::Control control, bool enabled) override;
    void showProgressText(const std::string& utf8) override;
    void showProgressShare(double share) override;
    void setBusy(bool busy) override;
    void showResult(const window::ResultLine& line) override;
    void runConvert(window::ConvertJob& job) override;
    void callOnUiThread(const std::function<void()>& f) override;
    void postToUiThread(std::function<void()> f) override;
    void message(const std::string& utf8) override;
    void warning(const std::string& utf8) override;
    Answer ask(const std::string& utf8, unsigned buttons, int helpTopic) override;
    std::optional<std::string> chooseFile(const window::FileChoice& choice) override;
    bool editPreferences(window::PreferencesForm& form) override;
    void showHelp(int topic) override;
    void closeWindow() override;
    void readPreview(window::PreviewSide side, const window::PreviewRequest& request) override;
    void cancelPreview(window::PreviewSide side) override;
    void showPreviewColumn(window::PreviewSide side, const window::PreviewColumn& column) override;
    void showPlot(const window::PlotContent& content) override;
    std::string toFileSystem(const std::string& utf8) const override;
    std::string fromFileSystem(const std::string& bytes) const override;

    MainDeps deps_;
    QThread* worker_ = nullptr;
    bool destroying_ = false;  // the destructor is waiting for the worker
    bool shown_ = false;
    bool cancelHadFocus_ = false;  // Cancel had the focus when a Convert ended

    QLabel* titleLabel_;
    QGroupBox* modeGroup_;
    QRadioButton* olexToRovaButton_;
    QRadioButton* olexToGpxButton_;
    QRadioButton* gpxToOlexButton_;
    // The mode items in their order.
    std::array<QRadioButton*, 4> ModeButtons() const {
        return {olexToRovaButton_, rovaToOlexButton_, olexToGpxButton_, gpxToOlexButton_};
    }
    QRadioButton* rovaToOlexButton_;
    QCheckBox* batchModeCheck_;
    QCheckBox* keepNamesCheck_;
    QLabel* sourceLabel_;
    PathEdit* sourceEdit_;
    QPushButton* browseSourceButton_;
    QLabel* targetLabel_;
    QPushButton* useSourceNameButton_;
    PathEdit* targetEdit_;
    QPushButton* browseTargetButton_;
    QPushButton* preferencesButton_;
    QPushButton* convertButton_;
    QLabel* progressLabel_;
    QPushButton* helpButton_;
    QProgressBar* progressBar_;
    QPushButton* cancelButton_;
    QLabel* resultLabel_;
    QVBoxLayout* resultPlace_;
    PreviewPanel* previewPanel_;
    PreviewPlot* previewPlot_;
    PreviewReader* sourcePreview_;
    PreviewReader* targetPreview_;
    QTimer* previewDelay_;
    PreferencesDialog* preferences_ = nullptr;
    // Last: it calls the shell (this window) from its start on.
    std::unique_ptr<window::MainWindowLogic> logic_;
};

}  // namespace dedevuru::gui
