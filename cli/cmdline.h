// The command's arguments as the core's strings.
#pragma once

#include <string>
#include <vector>

namespace dedevuru {

// The arguments after the program name. On Windows they come from the wide
// command line as UTF-8 (the form of paths in the core there), so names
// outside the ANSI code page survive; elsewhere they are argv as it is.
std::vector<std::string> CommandLineArgs(int argc, char** argv);

}  // namespace dedevuru
