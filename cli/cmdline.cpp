// The command's arguments; see cmdline.h.
#include "cmdline.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

#include "core/io/platform.h"
#endif

namespace dedevuru {

#ifdef _WIN32
// Index 0 of the split wide command line is the program name, so copying starts at 1.
std::vector<std::string> CommandLineArgs(int argc, char** argv) {
    int n = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &n);
    // If splitting fails, argv is used instead; the argc test keeps the range valid when argc is
    // 0.
    if (!wide) return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::vector<std::string> args;
    for (int i = 1; i < n; ++i) args.push_back(platform::Utf8(wide[i]));
    ::LocalFree(wide);
    return args;
}
#else
std::vector<std::string> CommandLineArgs(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}
#endif

}  // namespace dedevuru
