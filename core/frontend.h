// The one interface through which the conversion core talks to a user: message
// boxes, the overwrite question, the batch error prompt and progress texts.
// Each front end implements it (desktop dialogs, terminal prompts, scripted
// answers in tests). The clock is injected the same way.
#pragma once

#include <string>

namespace dedevuru {

enum class Answer { OK, Yes, No, All, Abort };

// Buttons offered by a question, as a bit set.
enum ButtonBits : unsigned {
    btnOK = 1u << 0,
    btnYes = 1u << 1,
    btnNo = 1u << 2,
    btnAll = 1u << 3,
    btnAbort = 1u << 4,
};

// Help topic shown with the overwrite question and the batch error prompt.
constexpr int kHelpTopicConvert = 10;

class FrontEnd {
public:
    virtual ~FrontEnd() = default;
    // A plain message box with one OK button; returns when acknowledged.
    virtual void Message(const std::string& text) = 0;
    // A warning box with one OK button.
    virtual void Warning(const std::string& text) = 0;
    // A warning box offering the given buttons; returns the chosen one.
    virtual Answer Question(const std::string& text, unsigned buttons, int helpTopic) = 0;
    // The progress label's new text (empty clears it). Also the moment at which
    // a window may process its pending events.
    virtual void Progress(const std::string& text) = 0;
    // Share of the current source read so far, 0 to 1, for a progress bar;
    // runs call it at the same moments as Progress, a few times a second at
    // most. A negative share means "not known".
    virtual void ProgressShare(double /*share*/) {}
    // Hourglass on (true) or off (false) while a Convert runs.
    virtual void Busy(bool /*on*/) {}
};

// Shows nothing and answers No to any question, so it can change no file:
// for the settings of work that never talks to the user, such as a summary.
class SilentFrontEnd : public FrontEnd {
public:
    void Message(const std::string&) override {}
    void Warning(const std::string&) override {}
    Answer Question(const std::string&, unsigned, int) override { return Answer::No; }
    void Progress(const std::string&) override {}
};

// Current UTC time as a day count since 30 December 1899 (milliseconds included).
class Clock {
public:
    virtual ~Clock() = default;
    virtual double UtcNow() const = 0;
};

// The system clock.
class SystemClock : public Clock {
public:
    double UtcNow() const override;
};

// A clock that always tells the same time.
class FixedClock : public Clock {
public:
    explicit FixedClock(double dayCount) : now_(dayCount) {}
    double UtcNow() const override { return now_; }
    void Set(double dayCount) { now_ = dayCount; }

private:
    double now_;
};

}  // namespace dedevuru
