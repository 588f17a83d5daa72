// The command line's front end: messages on stderr, the overwrite question and
// the batch error prompt asked on the terminal (or answered by flags), and
// progress rewriting one stderr line when stderr is a terminal.
#pragma once

#include <cstdio>
#include <string>

#include "frontend.h"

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

private:
    void ClearProgress();
    Answer Prompt(const std::string& text, unsigned buttons);

    OverwritePolicy policy_;
    std::FILE* in_;
    std::FILE* err_;
    bool inIsTerminal_;
    bool errIsTerminal_;
    bool progressShown_ = false;
};

// The text with its CR LF line breaks as plain LF, for a terminal.
std::string TerminalText(const std::string& text);

}  // namespace dedevuru
