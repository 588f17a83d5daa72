// The command's arguments: the subcommands olex-to-rova, rova-to-olex,
// olex-to-gpx, gpx-to-olex, rova-to-gpx and info, their options, help texts
// and usage errors.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "convert/formatdrivers.h"
#include "terminal.h"

namespace dedevuru {

// Exit status of a usage error (and of a Convert that was refused).
constexpr int kUsageStatus = 2;

struct Invocation {
    enum class Action { Convert, Info };
    Action action = Action::Convert;

    // the conversions: the pair of formats the subcommand names
    DataFormat from = DataFormat::Olex;
    DataFormat to = DataFormat::Rova;
    bool batch = false;
    OverwritePolicy policy = OverwritePolicy::Ask;
    bool singleRoute = false;
    bool unixLineEnds = false;
    bool trackTimes = false;
    bool keepNames = false;
    std::string waypointLayers = "J";
    std::string trackLayers = "B1";
    std::string trackColour = "Blue";
    std::string source;
    std::string target;

    // info
    bool json = false;
    std::vector<std::string> files;
};

// The invocation that args (the arguments after the program name) ask for.
// When there is nothing to run, the exit status instead: 0 after help or the
// version on stdout, kUsageStatus after a usage error, which goes to stderr
// as a reason line ("dedevuru: ...") followed by the usage of the
// subcommand concerned.
struct ParsedArguments {
    std::optional<Invocation> run;
    int status = 0;
};
// Help and the version go to out, usage errors to err.
ParsedArguments ParseArguments(const std::vector<std::string>& args, const std::string& version,
                               std::FILE* out = stdout, std::FILE* err = stderr);

}  // namespace dedevuru
