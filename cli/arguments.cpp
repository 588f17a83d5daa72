// The command's arguments on CLI11; see arguments.h.
#include "arguments.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include "core/text/vocabulary.h"

namespace dedevuru {
namespace {

// Turns the command line into an Invocation by means of CLI11, or prints help, the version or a
// usage error and leaves nothing to run. Each row of kConvertCommands becomes a subcommand through
// AddConvert, and AddInfo adds the last one; all of them bind their options to the same
// Invocation. ParseArguments runs the parser, turns its exceptions into output and a status, and
// finally notes which subcommand was used. The help and error texts depend on Reached, which reads
// from the parser how far the arguments got.
const char* const kProgramFooter =
    "Run 'dedevuru SUBCOMMAND --help' for the options of a subcommand, an example and its\n"
    "exit codes. SOURCE_DATE_EPOCH, when set to an integer, is used as the current time\n"
    "(the time of waypoints that have none).\n"
    "\n"
    "Exit status: 0 success (notices included); 2 usage error; otherwise the return code of\n"
    "the (last) failed conversion, see the subcommands.";

// AddConvert puts this after the conversion's own footer, which is why each of those ends with a
// blank line.
const char* const kConvertExitCodes =
    "Exit status:\n"
    "  0    converted, also with a notice (such as \"Points without a readable position\n"
    "       were left out.\"), or the overwrite was declined (\"Conversion Cancelled.\")\n"
    "  1    no data found in the source; no target written\n"
    "  2    usage error, or source and target with the same extension\n"
    "  11   the source could not be opened or read (12: a misplaced Rutetype line)\n"
    "  21   the target could not be written (or is the source itself)\n"
    "  30-32, 100-104  the ROVA file was refused or a limit was reached\n"
    "  In batch mode: the code of the last file that failed (each is reported on stderr).\n"
    "\n"
    "Without -y or -n an existing target is replaced only after \"y\" on the terminal;\n"
    "without a terminal it is left alone.";

const char* const kOlexToRovaFooter =
    "Examples:\n"
    "  dedevuru olex-to-rova trip.gz trip.gps\n"
    "  dedevuru olex-to-rova -b -y 'trips/*.gz' 'rova/*.gps'\n"
    "\n";

const char* const kRovaToOlexFooter =
    "Examples:\n"
    "  dedevuru rova-to-olex --track-colour Red --track-layers A trip.gps trip.gz\n"
    "  dedevuru rova-to-olex -b -n 'rova/*.gps' 'olex/*.gz'\n"
    "\n";

const char* const kOlexToGpxFooter =
    "Examples:\n"
    "  dedevuru olex-to-gpx trip.gz trip.gpx\n"
    "  dedevuru olex-to-gpx -b -y 'trips/*.gz' 'gpx/*.gpx'\n"
    "\n"
    "Writes GPX 1.1 (UTF-8): marks as wpt, routes of two or more points as rte,\n"
    "tracks as trk, positions in decimal degrees with nine decimals.\n"
    "\n";

const char* const kGpxToOlexFooter =
    "Examples:\n"
    "  dedevuru gpx-to-olex --track-times trip.gpx trip.gz\n"
    "  dedevuru gpx-to-olex -b -n 'gpx/*.gpx' 'olex/*.gz'\n"
    "\n"
    "Reads GPX 1.0 and 1.1; each trkseg becomes an Olex track of its own.\n"
    "\n";

const char* const kRovaToGpxFooter =
    "Examples:\n"
    "  dedevuru rova-to-gpx trip.gps trip.gpx\n"
    "  dedevuru rova-to-gpx -b -y 'rova/*.gps' 'gpx/*.gpx'\n"
    "\n";

const char* const kInfoFooter =
    "Examples:\n"
    "  dedevuru info trip.gz marks.gps\n"
    "  dedevuru info --json trips/*.gz\n"
    "\n"
    "Human form: per file its name, the format, the counts, the time span (UTC, ISO 8601),\n"
    "the bounding box in degrees and minutes and the warnings a conversion would give.\n"
    "JSON: one object per file, one per line, with the keys file, format (\"olex\",\n"
    "\"olex-gzip\", \"rova\" or \"gpx\"), waypoints, routes, routePoints, tracks, trackPoints, firstTime\n"
    "and lastTime (\"YYYY-MM-DDTHH:MM:SSZ\" or null), south, north, west, east (decimal\n"
    "degrees, north and east positive, or null), warnings (a list of strings) and error:\n"
    "null, or an object with code, message and reason for a file that cannot be read\n"
    "(wholly or in part) or that a conversion would end with a failure code (such as 12\n"
    "or 100); the counts are then those of what was read.\n"
    "A file that cannot be read is also reported on stderr, and the other files still run.\n"
    "Routes of fewer than two points are not counted, as a conversion leaves them out.\n"
    "\n"
    "Exit status:\n"
    "  0    every file was read (warnings do not count)\n"
    "  2    usage error\n"
    "  N    the return code of the last file that failed (as for a conversion: 1 no\n"
    "       data, 11 cannot be opened or read, 30-32 ROVA file refused ...)\n"
    "  21   the output could not be written (a full disk); the reason goes to stderr";

// Help with the usage line first and without CLI11's notes on options
// (REQUIRED, Excludes), which the texts say in words.
class HelpFormatter : public CLI::Formatter {
public:
    // Sub is the mode for a subcommand shown inside a full help, and keeps the library's layout.
    // Otherwise the usage line goes before the description, which for the program itself begins
    // with more usage lines.
    std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override {
        if (mode == CLI::AppFormatMode::Sub) return make_expanded(app);
        return make_usage(app, name) + "\n" + make_description(app) + make_positionals(app) + make_groups(app, mode) +
               make_subcommands(app, mode) + "\n" + make_footer(app);
    }
    // A flag has type size 0 and gets nothing after its name, while an option with a value shows
    // its type name, as in "--track-layers CODES".
    std::string make_option_opts(const CLI::Option* opt) const override {
        if (opt->get_type_size() == 0 || opt->get_type_name().empty()) return "";
        return " " + opt->get_type_name();
    }
};

// The conversions, one for each row of the table of runs.
struct ConvertCommand {
    const char* name;
    // from and to decide which options AddConvert offers, and are copied to the Invocation when
    // this row's subcommand was used.
    DataFormat from;
    DataFormat to;
    const char* what;
    const char* footer;
};
// ParseArguments finds the row by its index among the subcommands it made, so both must stay in
// the same order. The usage lines in ParseArguments are written by hand, so a new row needs one
// there too.
const ConvertCommand kConvertCommands[] = {
    {"olex-to-rova", DataFormat::Olex, DataFormat::Rova,
     "Convert an Olex file (.gz or plain text) to a ROVA text file", kOlexToRovaFooter},
    {"rova-to-olex", DataFormat::Rova, DataFormat::Olex,
     "Convert a ROVA text file (.gps, .txt) to an Olex file (.gz or plain)", kRovaToOlexFooter},
    {"olex-to-gpx", DataFormat::Olex, DataFormat::Gpx, "Convert an Olex file (.gz or plain text) to a GPX 1.1 file",
     kOlexToGpxFooter},
    {"gpx-to-olex", DataFormat::Gpx, DataFormat::Olex, "Convert a GPX file (.gpx) to an Olex file (.gz or plain)",
     kGpxToOlexFooter},
    {"rova-to-gpx", DataFormat::Rova, DataFormat::Gpx, "Convert a ROVA text file (.gps, .txt) to a GPX 1.1 file",
     kRovaToGpxFooter},
};

// Options are offered only where they have a meaning: --keep-names between Olex and ROVA in either
// direction, and the layer, colour, time, route and line end options when the target is Olex. The
// two conversions to GPX are left with batch mode and the overwrite choice. The parser stores
// references to inv's fields, so inv must stay in place until parsing is over.
CLI::App* AddConvert(CLI::App& app, Invocation& inv, const ConvertCommand& c, const std::string& version) {
    const bool toOlex = c.to == DataFormat::Olex;
    const char* command = c.name;
    const char* what = c.what;
    const char* footer = c.footer;
    CLI::App* sub = app.add_subcommand(command, what);
    sub->footer(std::string(footer) + kConvertExitCodes);
    sub->set_version_flag("--version", version, "Show the version");
    // disable_flag_override makes "--batch=false" an error instead of a way to switch the flag
    // off.
    sub->add_flag("-b,--batch", inv.batch,
                  "SOURCE is a pattern (folder + mask with * ?), TARGET\n"
                  "the target folder and extension (e.g. 'out/*.gps')")
        ->disable_flag_override();
    // The callback runs during parsing, and only when the flag is given; with neither flag the
    // policy keeps the value it has in a new Invocation.
    CLI::Option* yes = sub->add_flag_callback(
        "-y,--overwrite", [&inv] { inv.policy = OverwritePolicy::Always; },
        "Overwrite existing targets without asking");
    CLI::Option* no = sub->add_flag_callback(
        "-n,--no-overwrite", [&inv] { inv.policy = OverwritePolicy::Never; }, "Never overwrite existing targets");
    // Both callbacks set the same field, so giving -y and -n together is refused rather than
    // settled by their order.
    yes->excludes(no)->disable_flag_override();
    no->disable_flag_override();
    if (c.from != DataFormat::Gpx && c.to != DataFormat::Gpx) {
        sub->add_flag("--keep-names", inv.keepNames,
                      toOlex ? "Name each waypoint by its comment's part before the\n"
                               "first '|' (when not empty), instead of by its ID"
                             : "Name each track by its Olex name (\"Navn\") and put its\n"
                               "text in the comment of its first point, instead of Track-N")
            ->disable_flag_override();
    }
    if (toOlex) {
        sub->add_flag("--single-route", inv.singleRoute, "Write all waypoints as one single route")
            ->disable_flag_override();
        sub->add_flag("--unix-line-ends", inv.unixLineEnds, "End the Olex lines with LF instead of CR LF")
            ->disable_flag_override();
        sub->add_flag("--track-times", inv.trackTimes,
                      "Write the time of every track point (four-field\npoint lines, as Olex's own exports)")
            ->disable_flag_override();
        sub->add_option("--waypoint-layers", inv.waypointLayers,
                        "Layer codes of waypoints, e.g. J or A,B1\n(default J)")
            ->type_name("CODES");
        sub->add_option("--track-layers", inv.trackLayers, "Layer codes of track points (default B1)")
            ->type_name("CODES");
        // Checked while parsing, so an unknown colour is a usage error before any file is opened.
        // The layer codes have no such check here.
        sub->add_option("--track-colour", inv.trackColour,
                        "Track colour: Black, Blue, Brown, Green,\nPurple, Red or Yellow (default Blue)")
            ->type_name("NAME")
            ->check(CLI::Validator(
                [](std::string& name) {
                    // CLI11 takes an empty result as valid and any other text as the error
                    // message.
                    return IsColourName(name) ? std::string() : "unknown track colour '" + name + "'";
                },
                ""));
    }
    // Positionals are filled in the order they are added, so SOURCE must come before TARGET.
    sub->add_option("SOURCE", inv.source, "Source file (batch: pattern)")->required()->type_name("");
    sub->add_option("TARGET", inv.target, "Target file (batch: folder and extension)")->required()->type_name("");
    return sub;
}

// Uses the same Invocation as the conversions, but sets only json and files, which they leave
// alone.
CLI::App* AddInfo(CLI::App& app, Invocation& inv, const std::string& version) {
    CLI::App* sub = app.add_subcommand("info", "Show what Olex, ROVA and GPX files hold, as a conversion would count it");
    sub->footer(kInfoFooter);
    sub->set_version_flag("--version", version, "Show the version");
    sub->add_flag("--json", inv.json, "One JSON object per file instead of text")->disable_flag_override();
    sub->add_option("FILE", inv.files,
                    "Olex (plain or gzip), ROVA or GPX file; the format is\n"
                    "told from the content, else from the extension")
        ->required()
        ->type_name("");
    return sub;
}

// Every subcommand (no filter).
std::vector<CLI::App*> Subcommands(CLI::App& app) { return app.get_subcommands(std::function<bool(CLI::App*)>()); }

// The subcommand the arguments reached, or the program itself.
CLI::App* Reached(CLI::App& app) {
    // CLI11 marks a subcommand as parsed on entering it, so this also finds the right one after an
    // error among its own arguments.
    for (CLI::App* sub : Subcommands(app))
        if (sub->parsed()) return sub;
    return &app;
}

bool IsSubcommand(CLI::App& app, const std::string& name) {
    for (const CLI::App* sub : Subcommands(app))
        if (sub->get_name() == name) return true;
    return false;
}

// The help of the subcommand reached, or of the program.
std::string HelpOf(CLI::App& app) {
    CLI::App* sub = Reached(app);
    // The prefix makes the usage line of a subcommand start with "dedevuru info" and not just
    // "info".
    return sub == &app ? app.help() : sub->help("dedevuru");
}

// For a usage error: the help without its long footer.
std::string ShortUsage(CLI::App& app) {
    CLI::App* sub = Reached(app);
    const std::string name = sub == &app ? "dedevuru" : "dedevuru " + sub->get_name();
    // Replaces the footer for good, so this is for the error path only, where the parser is not
    // used again.
    sub->footer("Run '" + name + " --help' for examples and the exit codes.");
    return HelpOf(app);
}

// The reason line of a parse error: arguments nobody took are named one by
// one, an option of the other direction as such.
std::string Reason(CLI::App& app, const CLI::ParseError& e) {
    CLI::App* sub = Reached(app);
    // Leftover arguments are looked at before the parser's own message, so a mistyped option is
    // named even when the error raised was a missing SOURCE.
    std::vector<std::string> left = sub->remaining();
    if (left.empty()) return e.what();
    // Only the first is reported, since later ones may just follow from it: in "olex-to-rova
    // --track-layers A x y" the A is taken as SOURCE and x as TARGET, which leaves y over as well.
    const std::string& first = left.front();
    if (first.empty() || first[0] != '-') return "unexpected argument '" + first + "'";
    // Drops a value joined with "=", so "--track-layers=A" is looked up as "--track-layers";
    // without "=" the whole text is kept.
    const std::string name = first.substr(0, first.find('='));
    std::vector<std::string> owners;
    for (CLI::App* other : Subcommands(app))
        if (other != sub && other->get_option_no_throw(name)) owners.push_back(other->get_name());
    if (owners.empty()) return "unknown option '" + first + "'";
    std::string list;
    // Two owners give "rova-to-olex and gpx-to-olex"; with more, commas stand between all but the
    // last two.
    for (std::size_t i = 0; i < owners.size(); ++i)
        list += (i == 0 ? "" : i + 1 == owners.size() ? " and " : ", ") + owners[i];
    return name + " is an option of " + list + (owners.size() == 1 ? " only" : "");
}

int UsageError(std::FILE* err, const std::string& reason, const std::string& usage) {
    std::fprintf(err, "dedevuru: %s\n\n%s", reason.c_str(), usage.c_str());
    return kUsageStatus;
}

}  // namespace

// args starts after the program name. The result has run set only when there is something to do;
// after help or version the status stays as ParsedArguments sets it, and a usage error gives
// kUsageStatus.
ParsedArguments ParseArguments(const std::vector<std::string>& args, const std::string& version, std::FILE* out,
                               std::FILE* err) {
    // Stands before the parser because the options and callbacks added below refer to it.
    Invocation inv;
    CLI::App app("  dedevuru olex-to-rova [OPTIONS] SOURCE TARGET\n"
                 "  dedevuru rova-to-olex [OPTIONS] SOURCE TARGET\n"
                 "  dedevuru olex-to-gpx [OPTIONS] SOURCE TARGET\n"
                 "  dedevuru gpx-to-olex [OPTIONS] SOURCE TARGET\n"
                 "  dedevuru rova-to-gpx [OPTIONS] SOURCE TARGET\n"

                 "  dedevuru info [--json] FILE...\n"
                 "\n"
                 "Converts Olex route and mark files (.gz or plain text) to ROVA text files or GPX and back,\n"
                 "ROVA text files to GPX,\n"
                 "and shows what such files hold.",
                 "dedevuru");
    app.footer(kProgramFooter);
    app.set_version_flag("--version", version, "Show the version");
    // Exactly one subcommand, so calling the program without arguments is a usage error.
    app.require_subcommand(1);
    // Set before the subcommands are added, because each takes over its parent's formatter when it
    // is made.
    auto formatter = std::make_shared<HelpFormatter>();
    formatter->column_width(28);
    app.formatter(formatter);
    std::vector<const CLI::App*> converts;
    for (const ConvertCommand& c : kConvertCommands) converts.push_back(AddConvert(app, inv, c, version));
    const CLI::App* info = AddInfo(app, inv, version);

    ParsedArguments result;
    // Caught before parsing so that "dedevuru trip.gz" is told of an unknown subcommand by name. A
    // first argument that is empty or starts with "-" is left to the parser.
    if (!args.empty() && !args[0].empty() && args[0][0] != '-' && !IsSubcommand(app, args[0])) {
        result.status = UsageError(err, "unknown subcommand '" + args[0] + "'", ShortUsage(app));
        return result;
    }
    try {
        // CLI11 takes its arguments last first.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        // Help and version requests also arrive as exceptions derived from ParseError, so their
        // handlers must stand before the general one.
        std::fputs(HelpOf(app).c_str(), out);
        return result;
    } catch (const CLI::CallForAllHelp&) {
        std::fputs(app.help("", CLI::AppFormatMode::All).c_str(), out);
        return result;
    } catch (const CLI::CallForVersion& e) {
        // what() holds the version text that was given to set_version_flag.
        std::fprintf(out, "dedevuru %s\n", e.what());
        return result;
    } catch (const CLI::ParseError& e) {
        result.status = UsageError(err, Reason(app, e), ShortUsage(app));
        return result;
    }
    if (info->parsed()) {
        inv.action = Invocation::Action::Info;
    } else {
        inv.action = Invocation::Action::Convert;
        for (std::size_t i = 0; i < converts.size(); ++i) {
            // One conversion has been parsed at this point, as info was ruled out above and a
            // subcommand is required.
            if (!converts[i]->parsed()) continue;
            inv.from = kConvertCommands[i].from;
            inv.to = kConvertCommands[i].to;
        }
    }
    // Moved last, once the action and formats are in place; the earlier returns leave run
    // untouched.
    result.run = std::move(inv);
    return result;
}

}  // namespace dedevuru
