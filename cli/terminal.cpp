// Terminal front end; see terminal.h.
#include "terminal.h"

#include <cctype>

namespace dedevuru {

std::string TerminalText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Drops a CR only when an LF follows: "a\r\nb" becomes "a\nb", while a lone CR stays.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out.push_back(text[i]);
    }
    return out;
}

std::string FailureLine(const FileResult& file) {
    const RunResult& r = file.result;
    std::string line = r.status == RunStatus::TargetFailed ? file.target : file.source;
    if (r.line > 0) line += ":" + std::to_string(r.line);
    return line + ": " + ReasonText(r);
}

TerminalFrontEnd::TerminalFrontEnd(OverwritePolicy policy, std::FILE* in, std::FILE* err, bool inIsTerminal,
                                   bool errIsTerminal)
    : policy_(policy), in_(in), err_(err), inIsTerminal_(inIsTerminal), errIsTerminal_(errIsTerminal) {}

// Prints the last held message, which would otherwise be lost; err_ must therefore still be open
// here.
TerminalFrontEnd::~TerminalFrontEnd() {
    ClearProgress();
    PrintHeldMessage();
}

// Message only stores its text in held_, and the next output prints it through here. The delay
// lets ReportFailure drop a message that its own line would repeat.
void TerminalFrontEnd::PrintHeldMessage() {
    if (held_.empty()) return;
    std::fprintf(err_, "%s\n", held_.c_str());
    std::fflush(err_);
    held_.clear();
}

void TerminalFrontEnd::ClearProgress() {
    // progressShown_ becomes true only past the errIsTerminal_ checks, so the erase sequence is
    // not written to a redirected err_.
    if (progressShown_) {
        std::fputs("\r\033[K", err_);
        std::fflush(err_);
        progressShown_ = false;
    }
    drawn_.clear();
}

std::string ProgressLine(const std::string& text, double share) {
    // A negative share means no percentage is known, and a text that already has a percent sign
    // keeps its own. Otherwise the share is cut to a whole number and capped: 0.456 gives 45%, 1.2
    // gives 100%.
    if (share < 0 || text.find('%') != std::string::npos) return text;
    int percent = static_cast<int>(share * 100);
    if (percent > 100) percent = 100;
    std::string line = text;
    if (!line.empty()) line += ' ';
    return line + std::to_string(percent) + "%";
}

void TerminalFrontEnd::DrawProgress() {
    std::string line = ProgressLine(progressText_, share_);
    if (line.empty()) {
        ClearProgress();
        return;
    }
    // Small steps often give the same line, as 0.452 and 0.458 both show 45%, so the terminal is
    // not rewritten for them.
    if (progressShown_ && line == drawn_) return;
    std::fprintf(err_, "\r\033[K%s", line.c_str());
    std::fflush(err_);
    progressShown_ = true;
    drawn_ = line;
}

void TerminalFrontEnd::Message(const std::string& text) {
    ClearProgress();
    PrintHeldMessage();
    held_ = TerminalText(text);
}

void TerminalFrontEnd::Warning(const std::string& text) {
    ClearProgress();
    PrintHeldMessage();
    std::fprintf(err_, "Warning: %s\n", TerminalText(text).c_str());
    std::fflush(err_);
}

void TerminalFrontEnd::ReportFailure(const FileResult& file) {
    // A failure at a line: its message ("line 6: ...") says what the failure
    // line says; the failure line alone names file, line and reason.
    const RunResult& r = file.result;
    // held_ was stored through TerminalText, so the reason must go through it too or a CR LF
    // inside would prevent the match. A held message without the reason stays and is printed by
    // Report first.
    if (r.line > 0 && !r.reason.empty() && held_.find(TerminalText(r.reason)) != std::string::npos)
        held_.clear();
    Report(FailureLine(file));
}

void TerminalFrontEnd::Report(const std::string& line) {
    ClearProgress();
    PrintHeldMessage();
    std::fprintf(err_, "%s\n", line.c_str());
    std::fflush(err_);
}

void TerminalFrontEnd::Progress(const std::string& text) {
    // Runs before the terminal check so that held messages also come out when err_ is redirected.
    // An empty text leaves the message held, so a ReportFailure that follows can still drop it.
    if (!text.empty()) PrintHeldMessage();
    if (!errIsTerminal_) return;
    progressText_ = text;
    if (text.empty()) {
        // A cleared label starts the next source afresh.
        share_ = -1;
        ClearProgress();
        return;
    }
    DrawProgress();
}

void TerminalFrontEnd::ProgressShare(double share) {
    if (!errIsTerminal_) return;
    share_ = share;
    // Without a label the share is only remembered; the next non-empty Progress text draws it.
    if (!progressText_.empty()) DrawProgress();
}

Answer TerminalFrontEnd::Prompt(const std::string& text, unsigned buttons) {
    struct Choice {
        unsigned bit;
        char key;
        const char* label;
        Answer answer;
    };
    static const Choice kChoices[] = {
        {btnYes, 'y', "y = yes", Answer::Yes}, {btnNo, 'n', "n = no", Answer::No},
        {btnOK, 'o', "o = OK, go on", Answer::OK}, {btnAbort, 'b', "b = abort", Answer::Abort},
        {btnAll, 'a', "a = all", Answer::All},
    };
    std::string keys;
    for (const Choice& c : kChoices) {
        if (!(buttons & c.bit)) continue;
        if (!keys.empty()) keys += ", ";
        keys += c.label;
    }
    for (;;) {
        std::fprintf(err_, "%s\n[%s] ", TerminalText(text).c_str(), keys.c_str());
        std::fflush(err_);
        char line[256];
        if (!std::fgets(line, sizeof line, in_)) {
            std::fputc('\n', err_);
            // End of input: the safe answer.
            if (buttons & btnNo) return Answer::No;
            if (buttons & btnAbort) return Answer::Abort;
            return Answer::OK;
        }
        // Only the first character counts, in either case, so "Yes" is y. An empty line matches no
        // key and the question is asked again. The unsigned char cast is needed because tolower is
        // undefined for other negative values.
        char key = static_cast<char>(std::tolower(static_cast<unsigned char>(line[0])));
        for (const Choice& c : kChoices)
            if ((buttons & c.bit) && key == c.key) return c.answer;
    }
}

Answer TerminalFrontEnd::Question(const std::string& text, unsigned buttons, int /*helpTopic*/) {
    ClearProgress();
    PrintHeldMessage();
    // A Yes button marks the overwrite question, the only one the policy answers. Always and Never
    // decide before the terminal check, so they also work with redirected input.
    bool overwriteQuestion = (buttons & btnYes) != 0;
    if (overwriteQuestion) {
        if (policy_ == OverwritePolicy::Always) return (buttons & btnAll) ? Answer::All : Answer::Yes;
        if (policy_ == OverwritePolicy::Never) return Answer::No;
        if (!inIsTerminal_) {
            std::fprintf(err_, "%s\nNot overwritten: standard input is not a terminal (use -y to overwrite).\n",
                         TerminalText(text).c_str());
            std::fflush(err_);
            return Answer::No;
        }
        return Prompt(text, buttons);
    }
    // The batch error prompt.
    if (!inIsTerminal_) {
        std::fprintf(err_, "%s\n", TerminalText(text).c_str());
        std::fflush(err_);
        return Answer::OK;
    }
    return Prompt(text, buttons);
}

}  // namespace dedevuru
