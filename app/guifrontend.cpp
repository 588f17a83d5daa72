// The window's FrontEnd; see guifrontend.h.
#include "guifrontend.h"

#include <QThread>

#include "coretext.h"
#include "dialogs.h"

namespace dedevuru::gui {

// Carries the core's calls to the thread this object lives in. OnWindowThread blocks the caller
// until the dialog is done, so its lambdas may refer to the caller's locals; Post does not wait,
// so its lambdas own what they need. Both run the call directly when already on that thread, where
// a blocking queued call would deadlock.
template <class F>
void GuiFrontEnd::OnWindowThread(F&& f) {
    if (QThread::currentThread() == thread())
        f();
    else
        QMetaObject::invokeMethod(this, std::forward<F>(f), Qt::BlockingQueuedConnection);
}

template <class F>
void GuiFrontEnd::Post(F&& f) {
    if (QThread::currentThread() == thread())
        f();
    else
        QMetaObject::invokeMethod(this, std::forward<F>(f), Qt::QueuedConnection);
}

void GuiFrontEnd::Message(const std::string& text) {
    QString t = FromCoreMessage(text);
    OnWindowThread([this, &t] { Dialogs::message(window_, t); });
}

void GuiFrontEnd::Warning(const std::string& text) {
    QString t = FromCoreMessage(text);
    OnWindowThread([this, &t] { Dialogs::warning(window_, t); });
}

Answer GuiFrontEnd::Question(const std::string& text, unsigned buttons, int helpTopic) {
    QString t = FromCoreMessage(text);
    // Written by the lambda before OnWindowThread returns, so the user's answer is in place here.
    Answer a = Answer::No;
    OnWindowThread([&] { a = Dialogs::question(window_, t, buttons, helpTopic); });
    return a;
}

void GuiFrontEnd::Progress(const std::string& text) {
    Post([this, t = FromCoreMessage(text)] { emit progressText(t); });
}

void GuiFrontEnd::ProgressShare(double share) {
    Post([this, share] { emit progressShare(share); });
}

}  // namespace dedevuru::gui
