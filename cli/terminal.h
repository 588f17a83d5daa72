// The command line's front end: messages on stderr, the overwrite question and
// the batch error prompt asked on the terminal (or answered by flags), and
// progress (its text, and the share read when the text shows no percentage)
// rewriting one stderr line when stderr is a terminal.
#pragma once

#include <cstdio>
#include <string>

#include "convert/driver.h"
#include "core/frontend.h"

namespace dedevuru {

enum class OverwritePolicy { Ask, Always, Never };

class TerminalFrontEnd : public FrontEnd {
public:
    TerminalFrontEnd(OverwritePolicy policy, std::FILE* in, std::FILE* err, bool inIsTerminal, bool errIsTerminal);
    ~TerminalFrontEnd() override;

    void Message(const std::string& text) override;
    void Warning(const std::string& text) override;
    Answer Question(const std::string& text, unsigned buttons, int helpTopic) override;
    void Progress(const std::string& text) override;
    void ProgressShare(double share) override;
    // A line of the command's own, on stderr.
    void Report(const std::string& line);
    // A failed file's line (FailureLine), in place of the message its run
    // showed last when that message already holds the same reason: the
    // reason is printed once.
    void ReportFailure(const FileResult& file);

private:
    // A message waits until something else is printed (or the end), so
    // that ReportFailure can put the failure's own line in its place.
    void PrintHeldMessage();
    void ClearProgress();
    void DrawProgress();
    Answer Prompt(const std::string& text, unsigned buttons);

    OverwritePolicy policy_;
    std::FILE* in_;
    std::FILE* err_;
    bool inIsTerminal_;
    bool errIsTerminal_;
    bool progressShown_ = false;
    std::string progressText_;  // the last progress text
    double share_ = -1;         // the last share, negative when not known
    std::string drawn_;         // what the progress line shows now
    std::string held_;          // a message not printed yet, in terminal form
};

// The progress line for a text and a share: the text, followed by the share
// in whole percent when the text shows none and the share is known.
std::string ProgressLine(const std::string& text, double share);

// "file:line: reason" for a file that failed, as compilers name a place: the
// target for a target that could not be written, else the source; without a
// line when none is at fault, and the code's text when the run gave no
// reason.
std::string FailureLine(const FileResult& file);

// The text with its CR LF line breaks as plain LF, for a terminal.
std::string TerminalText(const std::string& text);

}  // namespace dedevuru
