// The main window: mode, batch mode, the two path boxes, Browse, Use Source
// Name, Olex Preferences, Convert (run on a thread of its own so the window
// stays responsive), progress, Cancel, Help and the result label; beside
// them a preview of the source (and of the target after a Convert).
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "convert/driver.h"
#include "filedialog.h"
#include "core/context.h"
#include "settings/inifile.h"
#include "guifrontend.h"
#include "previewreader.h"
#include "settings/workfolders.h"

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

// Where the result label goes after a Convert that ran (not after a refused
// one): 8 pixels further down each time, back home once past home + 32, so
// successive results stay visibly distinct.
int NextResultLabelTop(int top, int homeTop);

class PathEdit;
class PreviewPanel;
class PreviewPlot;
class TOlexPrefFrm;
class TUseHTMLHelp;

using SaveFn = std::function<bool(const Settings&, const std::string& iniPath, std::string* reason)>;

// What the window needs from outside; tests replace the parts they watch.
struct MainDeps {
    RegistryStore* registry = nullptr;
    SpecialFolders* special = nullptr;
    Clock* clock = nullptr;
    TUseHTMLHelp* help = nullptr;
    std::string exePath;  // file-system bytes
    ConvertRuns runs = DefaultRuns();
    SaveFn save;              // SaveSettings when empty
    ChooseFileFn chooseFile;  // a QFileDialog when empty
    SummarizeFn summarize;    // SummarizeFile when empty (the preview)
};

class TMainfrm : public QWidget {
    Q_OBJECT
public:
    explicit TMainfrm(MainDeps deps, QWidget* parent = nullptr);
    ~TMainfrm() override;

    void ShowPaths();
    void ShowBatchMode();
    void btnusesrcClick();
    void rgmodeClick();
    void cbbatchmodeClick();
    void BtnBrowseSrcClick();
    void btnBrowseTargClick();
    void HelpbtnClick();
    void olexprefbtnClick();
    void convbtnClick();
    void cancelbtnClick();

    Context& context() { return ctx_; }
    const WorkFolders& folders() const { return folders_; }
    TOlexPrefFrm* prefs() const { return prefs_; }
    bool converting() const { return worker_ != nullptr; }
    const ConvertOutcome& lastOutcome() const { return outcome_; }
    int rclblTop() const { return rclblTop_; }
    int rclblHomeTop() const { return rclblHomeTop_; }
    PreviewPanel* previewPanel() const { return previewpanel; }
    PreviewPlot* previewPlot() const { return previewplot; }

signals:
    // A Convert ended and its outcome is shown.
    void convertFinished();
    // The preview shows a finished read of the source or the target.
    void previewShown();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void BuildControls();
    void BuildPreview();
    // Reads the source box's file (or the pattern's first file) for the
    // preview unless it is shown already.
    void PreviewSource();
    void ShowSourcePreview(const PreviewResult& r);
    void ShowTargetPreview(const PreviewResult& r);
    void PreviewTarget();
    void FormCreate();
    void FormShow();
    void FormClose();
    void SetRunning(bool running);
    void SelectMode(bool toOlex);
    void OnConvertFinished();
    void PlaceResultLabel();
    void Browse(bool sourceSide);
    // Typed text is what the user means: every action that refreshes the
    // boxes or starts from a stored path first takes the boxes' texts into
    // the stored paths (by the mode), as closing does.
    void TakeTypedPaths();
    // The stored paths are code page 1252, as the settings file holds them
    // (InFile when inFile, else OutFile). A path with characters outside it
    // would come back with "?" in their place; so its exact form is kept
    // beside it (and saved in a key of its own), and the boxes show that.
    void StorePath(bool inFile, const QString& text);
    QString PathText(bool inFile) const;

    MainDeps deps_;
    GuiFrontEnd ui_;
    Context ctx_;
    WorkFolders folders_;
    TOlexPrefFrm* prefs_ = nullptr;

    QThread* worker_ = nullptr;
    bool destroying_ = false;  // the destructor is waiting for the worker
    std::atomic<bool> cancel_{false};
    ConvertOutcome outcome_;
    bool closePending_ = false;
    bool closed_ = false;
    bool shown_ = false;
    int rclblHomeTop_ = 0;
    int rclblTop_ = 0;
    SettingsSnapshot loadedSettings_;  // as the settings file held them at start
    std::string previewedSource_;  // batch flag and path of the source shown
    std::string convertedTarget_;  // the target of the last Convert

    QLabel* Label2;
    QGroupBox* rgmode;
    QRadioButton* rgmodeItems[2];
    QCheckBox* cbbatchmode;
    QCheckBox* cbkeepnames;  // Olex to ROVA only
    QLabel* Label1;
    PathEdit* ebsource;
    QPushButton* BtnBrowseSrc;
    QLabel* lbltarget;
    QPushButton* btnusesrc;
    PathEdit* ebtarget;
    QPushButton* btnBrowseTarg;
    QPushButton* olexprefbtn;
    QPushButton* convbtn;
    QLabel* lblprogress;
    QPushButton* Helpbtn;
    QProgressBar* progressbar;
    QPushButton* cancelbtn;
    QLabel* rclbl;
    QVBoxLayout* rclblPlace;
    PreviewPanel* previewpanel;
    PreviewPlot* previewplot;
    PreviewReader* sourcePreview_;
    PreviewReader* targetPreview_;
    QTimer* previewDelay_;
};

}  // namespace dedevuru::gui
