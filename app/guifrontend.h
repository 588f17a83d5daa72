// The window's FrontEnd. The core calls it from the conversion thread:
// messages and questions are carried over to the window's thread and the
// conversion waits there for the answer; progress goes over without waiting,
// so a slow window never slows the conversion.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "core/frontend.h"

namespace dedevuru::gui {

class GuiFrontEnd : public QObject, public FrontEnd {
    Q_OBJECT
public:
    explicit GuiFrontEnd(QWidget* window) : window_(window) {}

    void Message(const std::string& text) override;
    void Warning(const std::string& text) override;
    Answer Question(const std::string& text, unsigned buttons, int helpTopic) override;
    void Progress(const std::string& text) override;
    void ProgressShare(double share) override;

signals:
    void progressText(const QString& text);
    // 0 to 1, or negative when the share is not known.
    void progressShare(double share);

private:
    template <class F>
    void OnWindowThread(F&& f);
    template <class F>
    void Post(F&& f);

    QPointer<QWidget> window_;
};

}  // namespace dedevuru::gui
