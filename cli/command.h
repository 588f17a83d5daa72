// The dedevuru command as a function, so that it runs the same from main and
// in-process from the tests (also under Wine).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace dedevuru {

// Where the command reads answers and writes its output, and whether the
// ends are terminals (the overwrite question is asked only on one, progress
// drawn only on one).
struct CommandStreams {
    std::FILE* in = stdin;
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    bool inIsTerminal = false;
    bool errIsTerminal = false;
};

// The process's own streams, with what the system says of them.
CommandStreams StandardStreams();

// Runs the command for args (the arguments after the program name) and
// returns its exit status. SOURCE_DATE_EPOCH and the DEDEVURU_* switches are
// read from the environment.
int RunCommand(const std::vector<std::string>& args, const CommandStreams& io);

}  // namespace dedevuru
