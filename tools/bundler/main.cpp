// tindra-bundler: bundles folders of profiles, unbundles and lists bundles, and imports bundles
// into binary profiles, from the command line. Options become the bundler's options
// dictionary; exit status 0 on success, 1 on failure, 2 on bad usage.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <getopt.h>
#include <unistd.h>

#include "bundle/BundlerPaths.h"
#include "bundle/ZoZazuduzUzovoru.h"
#include "platform/ArchiveValue.h"

namespace {

// Prefixes every message on standard error and the version line, so each output line can be traced
// to this tool.
constexpr const char* kProgram = "tindra-bundler";
// Exit status for a command that ran but did not succeed; bad usage gets a separate status so
// callers can tell the two apart.
constexpr int kFailure = 1;
constexpr int kBadUsage = 2;

// Printed before the help text, and after every usage error so the user sees the accepted forms.
constexpr const char* kUsage =
    "Usage: tindra-bundler bundle [OPTION]... SOURCE [DESTINATION]\n"
    "  or:  tindra-bundler unbundle [OPTION]... BUNDLE [DESTINATION]\n"
    "  or:  tindra-bundler list [OPTION]... BUNDLE\n"
    "  or:  tindra-bundler import [OPTION]... SOURCE DESTINATION\n"
    "  or:  tindra-bundler --help | --version\n";

constexpr const char* kHelp =
    "\n"
    "bundle    packs every folder below SOURCE that directly holds a profile XML (.ZoCtrl),\n"
    "          with everything below it, into a bundle (.ZoProf); a file is packed by itself.\n"
    "          A bundle goes next to its folder, into the folder DESTINATION, or to the\n"
    "          bundle path DESTINATION. Hidden files are never packed. An existing bundle is\n"
    "          kept and the new one numbered (Name_1.ZoProf) unless --update is given.\n"
    "unbundle  unpacks BUNDLE into a folder named after it, next to it or in DESTINATION. An\n"
    "          existing folder is kept and the new one numbered unless --update is given.\n"
    "          Nothing is written outside that folder.\n"
    "list      prints the size, modification date and path of every file in BUNDLE.\n"
    "import    writes a binary profile (.ZoPBin) for every profile of every bundle below\n"
    "          SOURCE into the folder DESTINATION, and copies the bundles' quick patches\n"
    "          (.ZoQpat) there. It replaces a binary profile or quick patch of the same name\n"
    "          in DESTINATION, with or without --update; a file that it writes twice in one\n"
    "          run (two profiles of one name) is counted once, and a line names the bundle\n"
    "          whose file replaced the other's. The import ends with one line that counts the\n"
    "          binary profiles written, the bundles read, the bundles that could not be\n"
    "          read and the folders below SOURCE that could not be read (their bundles are\n"
    "          left out, the rest is imported), and says when the walk of SOURCE stopped\n"
    "          part way. Its exit status is 1 when a bundle could not be read (damaged, cut\n"
    "          short, not a bundle), a folder could not be read, a binary profile could not\n"
    "          be written or the walk stopped part way; a file that is not a profile, or a\n"
    "          profile the import passes over, is no failure.\n"
    "\n"
    "Options:\n"
    "  -x, --exclude=PATTERN       leave out the paths (relative to the packed folder) that\n"
    "                              PATTERN matches as a whole: * any run of characters,\n"
    "                              / included, ? one character; may be repeated\n"
    "  -m, --comment=TEXT          comment shown on the bundle's preview page\n"
    "  -U, --user=TEXT             creator shown on the preview page\n"
    "  -n, --name=TEXT             bundle name shown on the preview page\n"
    "  -l, --log=FILE              append every message to FILE, which must exist\n"
    "  -v, --verbose[=BOOL]        progress messages on standard output too\n"
    "  -u, --update[=BOOL]         bundle, unbundle: replace existing bundles and files\n"
    "  -N, --non-recursive[=BOOL]  accepted; changes nothing\n"
    "  -c, --command-line[=BOOL]   messages on standard output and in the log (the default)\n"
    "  -t, --touch[=BOOL]          give packed or unpacked files the current time as date\n"
    "  -h, --help                  show this help and exit\n"
    "  -V, --version               show the version and exit\n"
    "\n"
    "BOOL is a yes or a no: a text that starts with Y, y, T, t or a digit from 1 to 9 is a yes.\n"
    "A flag given without it is a yes.\n"
    "Exit status: 0 on success, 1 on failure, 2 on bad usage.\n";

// Long options with the key of the options dictionary that each one sets.
struct OptionKey {
    // Passed unchanged to getopt_long; its val is what getopt_long returns and what is matched
    // back to find the key.
    option opt;
    // Null for help and version, which act at once and put nothing into the options dictionary.
    const char* key;
};

// One table drives both the long-option array given to getopt_long and the mapping from a returned
// option character to its dictionary key. Exclude is listed for getopt_long but handled apart,
// because its repeats are gathered into one array.
constexpr OptionKey kOptions[] = {
    {{"exclude", required_argument, nullptr, 'x'}, "exclude"},
    {{"comment", required_argument, nullptr, 'm'}, "comment"},
    {{"user", required_argument, nullptr, 'U'}, "user"},
    {{"name", required_argument, nullptr, 'n'}, "name"},
    {{"log", required_argument, nullptr, 'l'}, "log"},
    {{"verbose", optional_argument, nullptr, 'v'}, "verbose"},
    {{"update", optional_argument, nullptr, 'u'}, "update"},
    {{"non-recursive", optional_argument, nullptr, 'N'}, "non-recursive"},
    {{"command-line", optional_argument, nullptr, 'c'}, "command-line"},
    {{"touch", optional_argument, nullptr, 't'}, "touch"},
    {{"help", no_argument, nullptr, 'h'}, nullptr},
    {{"version", no_argument, nullptr, 'V'}, nullptr},
};

// Short flags take no argument, so that they combine ("-uv"); their long forms take an
// optional one ("--update=no").
constexpr const char* kShortOptions = ":x:m:U:n:l:vuNcthV";

// Returns the bad-usage status so callers can write `return usageError(...)` directly.
int usageError(const std::string& what) {
    std::fprintf(stderr, "%s: %s\n%sTry '%s --help' for more information.\n", kProgram, what.c_str(), kUsage,
                 kProgram);
    return kBadUsage;
}

// Prints the error, or the fallback when the error is empty, one stderr line per text line, each
// prefixed with the program name. For example, "a\nb" prints "tindra-bundler: a" and then
// "tindra-bundler: b".
int failed(const std::string& error, const char* fallback) {
    const std::string& text = error.empty() ? std::string(fallback) : error;
    std::size_t start = 0;
    // The `<=` lets the segment after the last newline (or the whole text when it has none) be
    // printed too.
    while (start <= text.size()) {
        // find gives npos when no newline is left, and min clamps that to the text's end.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::fprintf(stderr, "%s: %s\n", kProgram, text.substr(start, end - start).c_str());
        start = end + 1;
    }
    return kFailure;
}

// The import's summary line: "Binary profiles written: 2, bundles read: 2, bundles that could not
// be read: 1", then the files that could not be written and the folders that could not be read
// when there are any, and whether the walk of the source stopped part way.
std::string importSummary(const ZoZazuduzUzovoru::ImportCounts& counts) {
    std::string line = "Binary profiles written: " + std::to_string(counts.binaryProfilesWritten) +
                       ", bundles read: " + std::to_string(counts.bundlesRead) +
                       ", bundles that could not be read: " + std::to_string(counts.bundlesNotRead);
    // Write failures, unread folders and a stopped walk are added to the line only when they
    // happened; the first three counts are always shown.
    if (counts.filesNotWritten > 0)
        line += ", files that could not be written: " + std::to_string(counts.filesNotWritten);
    if (counts.foldersNotRead > 0)
        line += ", folders that could not be read: " + std::to_string(counts.foldersNotRead);
    if (counts.walkStopped) line += ", the walk of the source stopped part way";
    return line;
}

// The line of a file that the import wrote twice: "Replaced: Acme-Spot--.ZoPBin from
// "Spot.ZoCtrl" in /a/Spot.ZoProf by the one from "Spot.ZoCtrl" in /b/Spot.ZoProf".
std::string replacementLine(const ZoZazuduzUzovoru::ImportCounts::Replacement& replaced) {
    // Names the profile key and the bundle it came from, for both the file that was replaced and
    // the one that replaced it.
    const auto from = [](const ZoZazuduzUzovoru::ImportCounts::Source& source) {
        return "\"" + source.key + "\" in " + source.bundle;
    };
    return "Replaced: " + replaced.file + " from " + from(replaced.earlier) + " by the one from " + from(replaced.later);
}

// The log file must already exist: it is only ever appended to, never created.
bool checkLogFile(const std::string& path, std::string& error) {
    // The tilde is expanded here, so the error names the path that was actually tried.
    const std::string expanded = bundle::expandTilde(path);
    // Without O_CREAT a missing file fails here instead of being made. O_NONBLOCK stops the open
    // from waiting when the path is a FIFO with no reader. O_NOCTTY keeps a terminal from becoming
    // the controlling terminal.
    const int fd = ::open(expanded.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot open the log file " + expanded + ": " + std::strerror(errno) +
                " (the log file is never created; make it first)";
        return false;
    }
    ::close(fd);
    return true;
}

// main has already checked the operand count for each command, so operands[0] always exists, and
// import always has operands[1].
int run(const std::string& command, const std::vector<std::string>& operands, const platform::ArchiveDictionary& options) {
    // The optional second operand. Bundle and unbundle receive none when it is absent and then
    // place their output next to the source.
    auto destination = [&]() -> std::optional<std::string> {
        if (operands.size() > 1) return operands[1];
        return std::nullopt;
    };
    std::string error;
    if (command == "bundle") {
        if (!ZoZazuduzUzovoru::bundlePath(operands[0], destination(), options, &error))
            return failed(error, "bundling failed");
        return 0;
    }
    if (command == "unbundle") {
        if (!ZoZazuduzUzovoru::unbundlePath(operands[0], destination(), options, &error))
            return failed(error, "unbundling failed");
        return 0;
    }
    if (command == "list") {
        ZoZazuduzUzovoru bundler(options);
        const std::string listing = bundler.listBundleContents(operands[0]);
        // Listing reports failure through lastError and not through its result, so a non-empty
        // error is what fails the command.
        if (!bundler.lastError().empty()) return failed(bundler.lastError(), "listing failed");
        // The listing is written unchanged, with no newline added.
        std::fwrite(listing.data(), 1, listing.size(), stdout);
        return 0;
    }
    // import: what it skips or cannot write is said in the system log (also on standard error),
    // and the summary line counts it.
    const ZoZazuduzUzovoru bundler(options);
    ZoZazuduzUzovoru::ImportCounts counts;
    // The counts are filled in even when the import returns false, so a partial failure can still
    // be summarised below.
    const bool done = bundler.importProfileBundles(operands[0], operands[1], &counts);
    // The import could not start (no usable destination or source): it failed as a whole, with no
    // summary. A folder below the source that could not be read, or a walk of the source that
    // stopped part way (the log says where), fails the import, and the summary says so.
    const bool partFailed = counts.filesNotWritten > 0 || counts.foldersNotRead > 0 || counts.walkStopped;
    // Only when the import failed with nothing partial to report: one error line, no summary.
    if (!done && !partFailed) return failed("importing " + operands[0] + " into " + operands[1] + " failed", "importing failed");
    for (const auto& replaced : counts.replaced)
        std::printf("%s\n", replacementLine(replaced).c_str());
    std::printf("%s\n", importSummary(counts).c_str());
    // An unreadable bundle fails the run even when the import itself returned true.
    return counts.bundlesNotRead > 0 || partFailed ? kFailure : 0;
}

} // namespace

int main(int argc, char** argv) {
    // Every invocation needs a command word or a help/version flag first.
    if (argc < 2) return usageError("no command given");
    const std::string command = argv[1];
    // Help and version as the first word are answered before the command is looked up, so they
    // need no command.
    if (command == "-h" || command == "--help") {
        std::fputs(kUsage, stdout);
        std::fputs(kHelp, stdout);
        // A failed flush, such as a closed or full standard output, turns the status into a
        // failure.
        return std::fflush(stdout) == 0 ? 0 : kFailure;
    }
    if (command == "-V" || command == "--version") {
        std::printf("%s %s\n", kProgram, TINDRA_VERSION);
        return std::fflush(stdout) == 0 ? 0 : kFailure;
    }
    // How many operands each command accepts, checked after the options are parsed.
    struct Arity {
        const char* command;
        std::size_t least, most;
    };
    static constexpr Arity kCommands[] = {{"bundle", 1, 2}, {"unbundle", 1, 2}, {"list", 1, 1}, {"import", 2, 2}};
    const Arity* arity = nullptr;
    for (const Arity& a : kCommands)
        if (command == a.command) arity = &a;
    if (!arity) return usageError("unknown command '" + command + "'");

    // getopt_long needs the long-option array to end with an all-zero entry.
    std::vector<option> longOptions;
    for (const OptionKey& o : kOptions) longOptions.push_back(o.opt);
    longOptions.push_back({nullptr, 0, nullptr, 0});

    // The tool's messages are on unless --command-line=no says otherwise.
    platform::ArchiveDictionary options;
    // Set before parsing so that --command-line=no, given later, takes its place.
    options.set("command-line", platform::ArchiveValue("YES"));
    platform::ArchiveArray excludes;
    // Options are parsed after the command word, which stands in for the program name.
    const int subArgc = argc - 1;
    char** subArgv = argv + 1;
    // Clearing opterr silences getopt's own messages so that usageError reports each problem.
    // Resetting optind restarts the scan at the first argument after the command.
    opterr = 0;
    optind = 1;
    for (;;) {
        const int c = ::getopt_long(subArgc, subArgv, kShortOptions, longOptions.data(), nullptr);
        if (c == -1) break;
        // optopt is non-zero for an unknown short option. For an unknown long option it is zero,
        // and the offending word is the one just consumed, at optind - 1.
        if (c == '?') {
            if (optopt) return usageError(std::string("unknown option '-") + static_cast<char>(optopt) + "'");
            return usageError(std::string("unknown option '") + subArgv[optind - 1] + "'");
        }
        // The leading ':' in kShortOptions makes a missing required argument come back as ':' and
        // not '?'.
        if (c == ':') return usageError(std::string("option '") + subArgv[optind - 1] + "' needs an argument");
        if (c == 'h') {
            std::fputs(kUsage, stdout);
            std::fputs(kHelp, stdout);
            return std::fflush(stdout) == 0 ? 0 : kFailure;
        }
        if (c == 'V') {
            std::printf("%s %s\n", kProgram, TINDRA_VERSION);
            return std::fflush(stdout) == 0 ? 0 : kFailure;
        }
        if (c == 'x') {
            // Each -x adds one pattern; all of them are stored together after the loop.
            excludes.emplace_back(std::string(optarg));
            continue;
        }
        for (const OptionKey& o : kOptions) {
            // Help, version and exclude have been handled above or carry no key, so only
            // dictionary options are stored here.
            if (o.opt.val != c || !o.key) continue;
            // A required argument is stored as given. For an optional one, optarg is set only by
            // the "--flag=VALUE" form, so "--update=no" stores "no", while "-u" or "--update"
            // stores "YES".
            if (o.opt.has_arg == required_argument)
                options.set(o.key, platform::ArchiveValue(std::string(optarg)));
            else
                options.set(o.key, platform::ArchiveValue(optarg ? std::string(optarg) : std::string("YES")));
        }
    }
    // The key is left out entirely when no pattern was given.
    if (!excludes.empty()) options.set("exclude", platform::ArchiveValue(std::move(excludes)));

    // Everything from optind to the end is an operand; by default getopt_long moves operands
    // behind the options it parsed.
    std::vector<std::string> operands(subArgv + optind, subArgv + subArgc);
    if (operands.size() < arity->least) return usageError("'" + command + "' needs more operands");
    if (operands.size() > arity->most) return usageError("too many operands for '" + command + "'");
    // An empty operand fails here, before any path is used.
    for (const std::string& operand : operands)
        if (operand.empty()) return usageError("an empty path was given");

    // The log is checked before any command runs, so a missing log file fails before any bundling
    // or import work is done.
    if (const platform::ArchiveValue* log = options.find("log")) {
        std::string error;
        if (!checkLogFile(log->text().str(), error)) return failed(error, "the log file cannot be opened");
    }

    int status = run(command, operands, options);
    // Catches a write to standard output that failed during the command (listing, summary lines)
    // and reports it as a failure even when the command itself succeeded.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "%s: cannot write to standard output: %s\n", kProgram, std::strerror(errno));
        status = kFailure;
    }
    return status;
}
