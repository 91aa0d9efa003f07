// tindra-bundler as a black box: the built program run with arguments (never through a shell),
// its standard output, standard error, exit status and the files it leaves.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <sys/xattr.h>

#include "BundlerTestSupport.h"
#include "PythonOracle.h"
#include "Unprivileged.h"

namespace fs = std::filesystem;
using bundlertest::makeFile;
using bundlertest::readText;
using bundlertest::Outcome;
using bundlertest::statOf;
using bundlertest::treeOf;

namespace {

const std::string kTool = std::string(TINDRA_BINARY_DIR) + "/tools/bundler/tindra-bundler";

std::string profileXml(const std::string& name) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<profile format=\"0.7\" manufacturer=\"Acme\" name=\"" + name +
           "\"><chronicle mod_date=\"2009-03-14T15:26:53+01:00\"/></profile>\n";
}

class Tool : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fs::exists(kTool)) << kTool; }
    fs::path at(const std::string& rel) const { return dir_.path() / rel; }
    std::string path(const std::string& rel) const { return at(rel).string(); }
    // The leak check at the end of a sanitized run takes long; the library code is checked in
    // process by the other suites, and the round trip keeps the check for the tool's own code.
    Outcome run(const std::vector<std::string>& args, bool checkLeaks = false) const {
        return bundlertest::runProgram(dir_, kTool, args,
                                       checkLeaks ? std::vector<std::string>{} : std::vector<std::string>{kNoLeakCheck});
    }
    static constexpr const char* kNoLeakCheck = "ASAN_OPTIONS=detect_leaks=0";

    oracle::TempDir dir_;
};

TEST_F(Tool, BadUsageExitsWithTwo) {
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{}, "no command given"},
        {{"pack", "x"}, "unknown command 'pack'"},
        {{"bundle"}, "'bundle' needs more operands"},
        {{"import", "a"}, "'import' needs more operands"},
        {{"list", "a", "b"}, "too many operands for 'list'"},
        {{"unbundle", "a", "b", "c"}, "too many operands for 'unbundle'"},
        {{"bundle", "--bogus", "x"}, "unknown option '--bogus'"},
        {{"bundle", "-z", "x"}, "unknown option '-z'"},
        {{"bundle", "x", "--log"}, "option '--log' needs an argument"},
        {{"bundle", ""}, "an empty path was given"},
    };
    for (const auto& c : cases) {
        const Outcome r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.error;
        EXPECT_EQ(r.out, "") << c.error;
        EXPECT_EQ(r.err.rfind(std::string("tindra-bundler: ") + c.error + "\nUsage: tindra-bundler bundle", 0), 0u)
            << r.err;
    }
}

TEST_F(Tool, HelpAndVersion) {
    for (const auto& args : {std::vector<std::string>{"--help"}, std::vector<std::string>{"bundle", "-h"}}) {
        const Outcome r = run(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.rfind("Usage: tindra-bundler bundle [OPTION]... SOURCE [DESTINATION]\n", 0), 0u) << r.out;
        for (const char* option : {"--exclude", "--comment", "--user", "--name", "--log", "--verbose", "--update",
                                   "--non-recursive", "--command-line", "--touch"})
            EXPECT_NE(r.out.find(option), std::string::npos) << option;
        // The import's summary and its exit status.
        EXPECT_NE(r.out.find("ends with one line that counts the\n          binary profiles written"), std::string::npos);
        EXPECT_NE(r.out.find("the folders below SOURCE that could not be read"), std::string::npos);
        EXPECT_NE(r.out.find("says when the walk of SOURCE stopped\n          part way"), std::string::npos);
        EXPECT_NE(r.out.find("Its exit status is 1 when a bundle could not be read"), std::string::npos);
        EXPECT_NE(r.out.find("a folder could not be read"), std::string::npos);
        EXPECT_NE(r.out.find("or the walk stopped part way"), std::string::npos);
        // The import replaces files, and says which.
        EXPECT_NE(r.out.find("It replaces a binary profile or quick patch of the same name\n          in DESTINATION"),
                  std::string::npos);
        EXPECT_NE(r.out.find("a line names the bundle\n          whose file replaced the other's"), std::string::npos);
    }
    const Outcome v = run({"--version"});
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out.rfind("tindra-bundler ", 0), 0u);
}

// Bundle a tree, unbundle it elsewhere: diff finds no difference and the dates are kept.
TEST_F(Tool, RoundTripKeepsContentsAndDates) {
    makeFile(at("src/Spot/Spot.ZoCtrl"), profileXml("Spot"), 1248098700);
    makeFile(at("src/Spot/models/Head.dwg"), std::string("\0\1\2\xFF binary", 11), 1237044413);
    makeFile(at("src/Spot/deep/er/est/file name with spaces.txt"), "deep", 1000000000);
    makeFile(at("src/Spot/empty"), "");
    fs::create_directories(at("src/Spot/empty folder"));
    ::chmod(at("src/Spot/models/Head.dwg").c_str(), 0600);

    const Outcome b = run({"bundle", "-v", path("src"), path("out")}, true);
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_NE(b.out.find("Bundle: " + path("out/Spot.ZoProf") + "  -Written \n"), std::string::npos) << b.out;
    const Outcome u = run({"unbundle", path("out/Spot.ZoProf"), path("back")}, true);
    ASSERT_EQ(u.status, 0) << u.err;
    EXPECT_EQ(u.out, "");

    const Outcome diff = bundlertest::runProgram(dir_, "/usr/bin/diff", {"-r", path("src/Spot"), path("back/Spot")});
    EXPECT_EQ(diff.status, 0) << diff.out << diff.err;
    EXPECT_EQ(treeOf(at("back/Spot")), treeOf(at("src/Spot")));
    for (const std::string& rel : treeOf(at("src/Spot"))) {
        const struct stat a = statOf(at("src/Spot/" + rel));
        const struct stat c = statOf(at("back/Spot/" + rel));
        EXPECT_EQ(c.st_mode, a.st_mode) << rel;
        EXPECT_EQ(c.st_mtim.tv_sec, a.st_mtim.tv_sec) << rel;
        // The bundle keeps dates as double seconds since 2001: well within a microsecond.
        EXPECT_NEAR(static_cast<double>(c.st_mtim.tv_nsec), static_cast<double>(a.st_mtim.tv_nsec), 1000.0) << rel;
    }
}

TEST_F(Tool, ReadsABundleThatPythonWroteAndPythonReadsOurs) {
    ASSERT_TRUE(bundlertest::pythonBundle(dir_, path("py.ZoProf"), R"PY(
d = Date(1248098700 - 978307200)
files = {'Spot.ZoCtrl': b'<profile/>', 'models/Head.dwg': bytes(range(256)) * 5,
         'com.tovrel.zazuduzuzovoru.subdirectories': {'models': {'NSFileModificationDate': d}},
         'com.tovrel.zazuduzuzovoru.fileattributes': {
             'Spot.ZoCtrl': {'NSFileSize': 10, 'NSFileModificationDate': d, 'NSFilePosixPermissions': 0o644},
             'models/Head.dwg': {'NSFileSize': 1280, 'NSFileModificationDate': d}},
         'com.tovrel.zazuduzuzovoru.bom': {}}
)PY"));
    const Outcome l = run({"list", path("py.ZoProf")});
    EXPECT_EQ(l.status, 0) << l.err;
    EXPECT_EQ(l.out, "Contents of bundle at path " + path("py.ZoProf") +
                         "\n\n    10  07-20-2009 14:05  Spot.ZoCtrl\n  1280  07-20-2009 14:05  models/Head.dwg\n");
    const Outcome u = run({"unbundle", "--verbose", path("py.ZoProf"), path("out")});
    EXPECT_EQ(u.status, 0) << u.err;
    EXPECT_EQ(u.out, "Directory: " + path("out/py") + "  -Created\nDirectory: " + path("out/py/models") +
                         "  -Created\nFile: " + path("out/py/Spot.ZoCtrl") + "  -Written\nFile: " +
                         path("out/py/models/Head.dwg") + "  -Written\n");
    EXPECT_EQ(readText(at("out/py/Spot.ZoCtrl")), "<profile/>");
    EXPECT_EQ(statOf(at("out/py/models")).st_mtim.tv_sec, 1248098700);

    // And the other way: python reads the bundle the tool writes from the unpacked folder.
    const Outcome b = run({"bundle", path("out/py"), path("again.ZoProf")});
    ASSERT_EQ(b.status, 0) << b.err;
    const auto r = oracle::runPython(dir_, std::string(oracle::kKeyedArchivePython) + oracle::kBundlePython + R"PY(
blocks = dict(read_bundle(sys.argv[1])[3])
files = unarchive(inflate(blocks[101]))
print(sorted(k for k in files if not k.startswith('com.tovrel.')))
print(files['models/Head.dwg'] == bytes(range(256)) * 5, files['Spot.ZoCtrl'])
)PY",
                                     {path("again.ZoProf")});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "['Spot.ZoCtrl', 'models/Head.dwg']\nTrue b'<profile/>'\n");
}

TEST_F(Tool, BadInputGivesAClearErrorAndExitsWithOne) {
    makeFile(at("src/Spot/Spot.ZoCtrl"), profileXml("Spot"));
    makeFile(at("corrupt.ZoProf"), std::string("PrfB\1\0\0\0\0\0\0\0\0\0\0\0\x65\0\0\0\x10\0\0\0garbage garbage!", 40));
    makeFile(at("a file"), "x");
    ASSERT_EQ(run({"bundle", path("src/Spot"), path("good.ZoProf")}).status, 0);
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"bundle", path("missing"), path("out")}, "cannot read " + path("missing") + ": No such file or directory"},
        {{"unbundle", path("good.ZoProf"), path("a file")}, "cannot create the folder " + path("a file/good")},
        {{"unbundle", path("corrupt.ZoProf")}, "the file dictionary (block 101) of " + path("corrupt.ZoProf") + " cannot be read: "},
        {{"list", path("corrupt.ZoProf")}, "the file dictionary (block 101) of " + path("corrupt.ZoProf") + " cannot be read: "},
        {{"list", path("missing.ZoProf")}, "cannot read " + path("missing.ZoProf") + ": No such file or directory"},
        {{"bundle", "--log", path("no.log"), path("src/Spot")}, "cannot open the log file " + path("no.log")},
        {{"import", path("missing"), path("binary")}, "importing " + path("missing") + " into " + path("binary") + " failed"},
    };
    for (const auto& c : cases) {
        const Outcome r = run(c.args);
        EXPECT_EQ(r.status, 1) << c.error;
        EXPECT_NE(r.err.find("tindra-bundler: " + c.error), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(at("no.log")));
    EXPECT_FALSE(fs::exists(at("corrupt")));
    EXPECT_FALSE(fs::exists(at("src/Spot.ZoProf"))) << "the run with a bad log path went ahead";
}

// A bundle that does not read is named with the reader's own reason, on list and unbundle alike;
// list prints no listing then, unbundle makes no folder.
TEST_F(Tool, ABundleThatDoesNotReadIsNamedWithTheReadersReason) {
    const std::string header = std::string("PrfB\1\0\0\0\0\0\0\0\0\0\0\0", 16);
    const struct {
        const char* file;
        std::string bytes;
        std::string reason;  // after the path
    } cases[] = {
        // A block that states more bytes than the file holds: a bundle cut short.
        {"cut.ZoProf", header + std::string("\x64\0\0\0\x0a\0\0\0<htm", 12),
         " is damaged: the block at byte 16 states 10 bytes, but only 4 follow"},
        {"text.ZoProf", "just some text", " is not a profile bundle: it does not begin with \"PrfB\""},
        {"empty.ZoProf", header + std::string("\0\0\0\0", 4), " has no file dictionary (block 101)"},
        {"ends.ZoProf", header + std::string("\x64\0\0\0\x02\0\0\0ab", 10),
         " is damaged: it ends at byte 26 without its end marker, and has no file dictionary (block 101)"},
    };
    for (const auto& c : cases) {
        makeFile(at(c.file), c.bytes);
        for (const char* command : {"list", "unbundle"}) {
            const Outcome r = run({command, path(c.file)});
            EXPECT_EQ(r.status, 1) << command << " " << c.file;
            EXPECT_EQ(r.out, "") << command << " " << c.file;
            EXPECT_EQ(r.err, "tindra-bundler: " + path(c.file) + c.reason + "\n") << command;
        }
        const std::string file = c.file;
        EXPECT_FALSE(fs::exists(at(file.substr(0, file.find('.'))))) << "unbundle made a folder for " << file;
    }
}

// Files of a bundle that the editor saved carry only a date: the listing shows their length.
TEST_F(Tool, TheListingShowsTheLengthOfFilesWithoutARecordedSize) {
    ASSERT_TRUE(bundlertest::pythonBundle(dir_, path("editor.ZoProf"), R"PY(
d = Date(1248098700 - 978307200)
files = {'Spot.ZoCtrl': b'<profile/>', 'PAR.svg': b'x' * 123456, 'sized.bin': b'abc', 'bare.bin': b'12345',
         'com.tovrel.zazuduzuzovoru.subdirectories': {},
         'com.tovrel.zazuduzuzovoru.fileattributes': {
             'Spot.ZoCtrl': {'NSFileModificationDate': d}, 'PAR.svg': {'NSFileModificationDate': d},
             'sized.bin': {'NSFileSize': 7, 'NSFileModificationDate': d}},
         'com.tovrel.zazuduzuzovoru.bom': {}}
)PY"));
    const Outcome r = run({"list", path("editor.ZoProf")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Contents of bundle at path " + path("editor.ZoProf") +
                         "\n\n    10  07-20-2009 14:05  Spot.ZoCtrl\n123456  07-20-2009 14:05  PAR.svg\n"
                         "     7  07-20-2009 14:05  sized.bin\n     5  (null)  bare.bin\n");
}

TEST_F(Tool, ImportsTheBundlesOfATreeIntoBinaryProfiles) {
    makeFile(at("src/Spot/Spot.ZoCtrl"), profileXml("Spot"));
    makeFile(at("src/more/Wash/Wash.ZoCtrl"), profileXml("Wash"));
    ASSERT_EQ(run({"bundle", path("src"), path("bundles")}).status, 0);
    const Outcome r = run({"import", path("bundles"), path("binary")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Binary profiles written: 2, bundles read: 2, bundles that could not be read: 0\n");
    EXPECT_EQ(treeOf(at("binary")), (std::vector<std::string>{"Acme-Spot--.ZoPBin", "Acme-Wash--.ZoPBin"}));
}

// Two bundles of one identity in one import (copies of the sample bundle in two folders) write the
// same two binary profiles: each counts once, and a line names the bundle whose file replaced the
// other's, before the summary line.
TEST_F(Tool, AFileTheImportWritesTwiceCountsOnceAndIsNamed) {
    const fs::path samples = TINDRA_SOURCE_DIR "/resources/samples/Samples.ZoProf";
    for (const char* folder : {"in/a", "in/b"}) {
        fs::create_directories(at(folder));
        fs::copy_file(samples, at(std::string(folder) + "/Samples.ZoProf"));
    }
    const Outcome r = run({"import", path("in"), path("out")});
    EXPECT_EQ(r.status, 0) << r.err;
    // The walk's order decides which copy is written first.
    const bool aFirst = r.out.find(" in " + path("in/a/Samples.ZoProf") + " by ") != std::string::npos;
    const std::string first = path(aFirst ? "in/a/Samples.ZoProf" : "in/b/Samples.ZoProf");
    const std::string second = path(aFirst ? "in/b/Samples.ZoProf" : "in/a/Samples.ZoProf");
    const auto line = [&](const std::string& file, const std::string& key) {
        return "Replaced: " + file + " from \"" + key + "\" in " + first + " by the one from \"" + key + "\" in " +
               second + "\n";
    };
    EXPECT_EQ(r.out, line("Basic Profile-Studio Spot-Standard.ZoPBin", "StudioSpot.ZoCtrl") +
                         line("Corvel Lighting-Aura Wash 200-Extended.ZoPBin", "AuraWash.ZoCtrl") +
                         "Binary profiles written: 2, bundles read: 2, bundles that could not be read: 0\n");
    EXPECT_EQ(treeOf(at("out")), (std::vector<std::string>{"Basic Profile-Studio Spot-Standard.ZoPBin",
                                                           "Corvel Lighting-Aura Wash 200-Extended.ZoPBin"}));
}

// The import ends with its summary line; it fails when a bundle could not be read or a binary
// profile could not be written, not when its own rules pass a file over.
TEST_F(Tool, TheImportSummarisesAndFailsOnlyForUnreadBundlesAndUnwrittenFiles) {
    makeFile(at("src/Spot/Spot.ZoCtrl"), profileXml("Spot"));
    makeFile(at("src/Notes/Notes.ZoCtrl"), "<notes>not a profile</notes>");
    ASSERT_EQ(run({"bundle", path("src"), path("good")}).status, 0);
    const std::string spot = readText(at("good/Spot.ZoProf"));
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> bundles;  // file below the source, bytes
        bool blockedDestination;  // a folder where the binary profile goes
        int status;
        std::string summary;
    } cases[] = {
        {"empty folder", {}, false, 0, "0, bundles read: 0, bundles that could not be read: 0"},
        {"a good bundle and one of no profile", {{"a/Spot.ZoProf", spot}, {"Notes.ZoProf", readText(at("good/Notes.ZoProf"))}},
         false, 0, "1, bundles read: 2, bundles that could not be read: 0"},
        {"only a damaged bundle", {{"Cut.ZoProf", spot.substr(0, spot.size() / 2)}}, false, 1,
         "0, bundles read: 0, bundles that could not be read: 1"},
        {"a file that is not a bundle", {{"Spot.ZoProf", spot}, {"x/Text.ZoProf", "text"}}, false, 1,
         "1, bundles read: 1, bundles that could not be read: 1"},
        {"a binary profile that cannot be written", {{"Spot.ZoProf", spot}}, true, 1,
         "0, bundles read: 1, bundles that could not be read: 0, files that could not be written: 1"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string source = "in" + std::to_string(n), destination = "out" + std::to_string(n++);
        fs::create_directories(at(source));
        for (const auto& [file, bytes] : c.bundles) makeFile(at(source + "/" + file), bytes);
        if (c.blockedDestination) fs::create_directories(at(destination + "/Acme-Spot--.ZoPBin"));
        const Outcome r = run({"import", path(source), path(destination)});
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
        EXPECT_EQ(r.out, "Binary profiles written: " + c.summary + "\n") << c.name;
    }
}

// A walk of the source that stops part way fails the import, and its summary says so. Here the
// walk runs out of file descriptors in a deep tree (a folder it may not read does not stop it: it
// is counted and the walk goes on, below).
TEST_F(Tool, TheImportSummarySaysWhenTheWalkStoppedPartWay) {
    ASSERT_TRUE(fs::exists("/usr/bin/prlimit")) << "prlimit (util-linux) runs the tool with few file descriptors";
    std::string deep = "in";
    for (int level = 0; level < 40; ++level) deep += "/d";
    fs::create_directories(at(deep));
    const Outcome r = bundlertest::runProgram(dir_, "/usr/bin/prlimit",
                                              {"--nofile=12", "--", kTool, "import", path("in"), path("out")}, {kNoLeakCheck});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "Binary profiles written: 0, bundles read: 0, bundles that could not be read: 0, "
                     "the walk of the source stopped part way\n");
    EXPECT_NE(r.err.find("Import of " + path("in") + ": the walk stopped at " + path("in/d/d")), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(": Too many open files\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("tindra-bundler: importing"), std::string::npos) << "a walk that stopped is no import that could not start";
}

// A folder below the source that the import may not read is named in the log and counted, its
// bundles are left out and the import fails; the walk goes on, so the bundles of the folders around
// it are imported. A source the import may not read fails it as a whole. Root reads every folder, so
// the import runs as the user nobody.
TEST_F(Tool, TheImportCountsAFolderItMayNotReadAndGoesOn) {
    // Readable folders named before and after the locked one, each with a bundle of a fixture of
    // its own.
    const std::vector<std::string> readable = {"a", "c", "x", "z"};
    for (const std::string& folder : readable) makeFile(at("src/Spot" + folder + "/Spot.ZoCtrl"), profileXml("Spot" + folder));
    makeFile(at("src/Spotl/Spot.ZoCtrl"), profileXml("Spotl"));
    ASSERT_EQ(run({"bundle", path("src"), path("good")}).status, 0);
    for (const std::string& folder : readable)
        makeFile(at("in/" + folder + "/Spot.ZoProf"), readText(at("good/Spot" + folder + ".ZoProf")));
    makeFile(at("in/locked/Locked.ZoProf"), readText(at("good/Spotl.ZoProf")));
    makeFile(at("in/locked/below/Below.ZoProf"), readText(at("good/Spotl.ZoProf")));
    // The walk reads a folder in the order the file system lists it, not by name: the locked
    // folder takes a name listed before some readable sibling, so that the walk is seen to go on.
    std::string locked = "locked";
    for (char c = 'b'; c <= 'z'; ++c) {
        std::string last;
        for (const auto& e : fs::directory_iterator(at("in"))) last = e.path().filename().string();
        if (last != locked) break;
        const std::string renamed = std::string(1, c) + "-locked";
        fs::rename(at("in/" + locked), at("in/" + renamed));
        locked = renamed;
    }
    fs::create_directories(at("shut"));
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0777), 0);
    ASSERT_EQ(::chmod(at("in/" + locked).c_str(), 0), 0);
    ASSERT_EQ(::chmod(at("shut").c_str(), 0), 0);

    // The outcome of each import as the unprivileged process saw it, one run after another.
    const std::optional<std::string> said = unprivileged::run([&]() -> std::string {
        std::string text;
        for (const char* source : {"in", "shut"}) {
            const Outcome r = run({"import", path(source), path(std::string(source) + "-out")});
            text += std::to_string(r.status) + "\n" + r.out + "\x1f" + r.err + "\x1e";
        }
        return text;
    });
    ::chmod(at("in/" + locked).c_str(), 0755);
    ::chmod(at("shut").c_str(), 0755);
    if (!said) GTEST_SKIP() << "this process cannot drop its privileges";

    const std::size_t split = said->find('\x1e');
    ASSERT_NE(split, std::string::npos) << *said;
    const std::string in = said->substr(0, split), shut = said->substr(split + 1);
    EXPECT_EQ(in.substr(0, in.find('\x1f')),
              "1\nBinary profiles written: 4, bundles read: 4, bundles that could not be read: 0, "
              "folders that could not be read: 1\n");
    const std::string err = in.substr(in.find('\x1f') + 1);
    EXPECT_NE(err.find("Import of " + path("in") + ": cannot read the folder " + path("in/" + locked) +
                       ": Permission denied\n"),
              std::string::npos)
        << err;
    // Nothing of Spotl, whose bundles are in the locked folder.
    EXPECT_EQ(treeOf(at("in-out")), (std::vector<std::string>{"Acme-Spota--.ZoPBin", "Acme-Spotc--.ZoPBin",
                                                               "Acme-Spotx--.ZoPBin", "Acme-Spotz--.ZoPBin"}));

    EXPECT_EQ(shut.substr(0, shut.find('\x1f')), "1\n") << "no summary for an import that could not start";
    EXPECT_NE(shut.find("Import of " + path("shut") + " not done: cannot read the folder: Permission denied\n"),
              std::string::npos)
        << shut;
    EXPECT_NE(shut.find("tindra-bundler: importing " + path("shut") + " into " + path("shut-out") + " failed\n"),
              std::string::npos)
        << shut;
}

// A set-user-ID program of root's, for links at the names of the tool's outputs to lead to.
struct SetIdProgram {
    explicit SetIdProgram(fs::path at) : path(std::move(at)) {
        makeFile(path, kText);
        EXPECT_EQ(::chmod(path.c_str(), 04755), 0);
    }
    void expectUntouched() const {
        EXPECT_EQ(readText(path), kText);
        EXPECT_EQ(statOf(path).st_mode & 07777, 04755u);
    }
    static constexpr const char* kText = "#!/bin/true\n";
    fs::path path;
};

// The mode of a file made new: 0666 less the umask, which the tool takes from the test.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Outputs written over links at their names: each link is replaced by a plain file that takes
// nothing from the file the link leads to (a set-user-ID program of root's here), and that file
// stays as it was. Run by root, a mode taken from it would make a set-user-ID root program.
TEST_F(Tool, AnImportOverLinksTakesNothingFromTheFilesTheyLeadTo) {
    if (::geteuid() != 0) GTEST_SKIP() << "the program the links lead to is root's";
    makeFile(at("src/Spot/Spot.ZoCtrl"), profileXml("Spot"));
    makeFile(at("src/more/Wash/Wash.ZoCtrl"), profileXml("Wash"));
    ASSERT_EQ(run({"bundle", path("src"), path("bundles")}).status, 0);
    ASSERT_EQ(run({"import", path("bundles"), path("binary")}).status, 0);
    const SetIdProgram program(at("program"));
    const std::vector<std::string> outputs = treeOf(at("binary"));
    ASSERT_EQ(outputs.size(), 2u);
    for (const std::string& name : outputs) {
        fs::remove(at("binary/" + name));
        fs::create_symlink(program.path, at("binary/" + name));
    }
    const Outcome r = run({"import", path("bundles"), path("binary")});
    EXPECT_EQ(r.status, 0) << r.err;
    for (const std::string& name : outputs) {
        const struct stat st = statOf(at("binary/" + name));
        EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
        EXPECT_EQ(st.st_mode & 07777, newFileMode()) << name;
    }
    program.expectUntouched();
}

// The files the bundler replaces keep the extended attributes of the files they replace, as every
// save does: a bundle packed again with --update, a binary profile imported again.
TEST_F(Tool, ReplacedFilesKeepTheirExtendedAttributes) {
    makeFile(at("src/Spot/Spot.ZoCtrl"), profileXml("Spot"));
    const std::string bundle = path("bundles/Spot.ZoProf"), binary = path("out/Acme-Spot--.ZoPBin");
    const std::vector<std::string> pack = {"bundle", "--update", path("src"), path("bundles")};
    const std::vector<std::string> import = {"import", path("bundles"), path("out")};
    ASSERT_EQ(run(pack).status, 0);
    ASSERT_EQ(run(import).status, 0);
    for (const std::string& file : {bundle, binary})
        if (::setxattr(file.c_str(), "user.tag", "Blue", 4, 0) != 0)
            GTEST_SKIP() << "the file system of " << file << " takes no extended attributes";
    ASSERT_EQ(run(pack).status, 0);
    ASSERT_EQ(run(import).status, 0);
    EXPECT_EQ(treeOf(at("bundles")), std::vector<std::string>{"Spot.ZoProf"}) << "replaced, not numbered";
    for (const std::string& file : {bundle, binary}) {
        char value[16] = {};
        EXPECT_EQ(::getxattr(file.c_str(), "user.tag", value, sizeof value), 4) << file;
        EXPECT_EQ(std::string(value), "Blue") << file;
    }
}

// The same for the files of an unpacked folder brought up to date: a file without a recorded mode
// gets that of a new file, one with a recorded mode gets that.
TEST_F(Tool, AnUpdatedUnbundleOverLinksTakesNothingFromTheFilesTheyLeadTo) {
    if (::geteuid() != 0) GTEST_SKIP() << "the program the links lead to is root's";
    ASSERT_TRUE(bundlertest::pythonBundle(dir_, path("py.ZoProf"), R"PY(
d = Date(1248098700 - 978307200)
files = {'Spot.ZoCtrl': b'<profile/>', 'Head.dwg': b'model',
         'com.tovrel.zazuduzuzovoru.subdirectories': {},
         'com.tovrel.zazuduzuzovoru.fileattributes': {
             'Spot.ZoCtrl': {'NSFileModificationDate': d},
             'Head.dwg': {'NSFileModificationDate': d, 'NSFilePosixPermissions': 0o640}},
         'com.tovrel.zazuduzuzovoru.bom': {}}
)PY"));
    const SetIdProgram program(at("program"));
    fs::create_directories(at("out/py"));
    const struct {
        const char* name;
        const char* text;
        mode_t mode;
    } cases[] = {{"Spot.ZoCtrl", "<profile/>", newFileMode()}, {"Head.dwg", "model", 0640}};
    for (const auto& c : cases) fs::create_symlink(program.path, at(std::string("out/py/") + c.name));
    const Outcome r = run({"unbundle", "--update", path("py.ZoProf"), path("out")});
    EXPECT_EQ(r.status, 0) << r.err;
    for (const auto& c : cases) {
        const fs::path file = at(std::string("out/py/") + c.name);
        const struct stat st = statOf(file);
        EXPECT_TRUE(S_ISREG(st.st_mode)) << c.name;
        EXPECT_EQ(st.st_mode & 07777, c.mode) << c.name;
        EXPECT_EQ(readText(file), c.text) << c.name;
    }
    program.expectUntouched();
}

TEST_F(Tool, OptionsReachTheBundler) {
    makeFile(at("src/Spot/Spot.ZoCtrl"), profileXml("Spot"));
    makeFile(at("src/Spot/a.txt"), "a");
    makeFile(at("src/Spot/b.log"), "b");
    makeFile(at("src/Spot/keep.dwg"), "k");
    makeFile(at("run.log"), "");
    // Repeated excludes, combined short flags, a long flag turned off, the log.
    Outcome r = run({"bundle", "-x", "*.txt", "--exclude=*.log", "-uv", "--verbose=no", "-l", path("run.log"), "-m",
                 "the comment", "--user", "someone", "-n", "Shown Name", path("src/Spot"), path("out")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(readText(at("run.log")), "File: Spot.ZoCtrl  -Added\nFile: keep.dwg  -Added\nBundle: " +
                                           path("out/Spot.ZoProf") + "  -Written \n");
    const std::string bundle = readText(at("out/Spot.ZoProf"));
    for (const char* text : {"the comment", "someone", "Shown Name"}) EXPECT_NE(bundle.find(text), std::string::npos) << text;

    // --update replaces, --update=no numbers; --command-line=no silences even errors.
    r = run({"bundle", "--update", "-v", path("src/Spot"), path("out")});
    EXPECT_EQ(r.out, "File: Spot.ZoCtrl  -Added\nFile: a.txt  -Added\nFile: b.log  -Added\nFile: keep.dwg  -Added\n"
                     "Attempting to overwrite file: " + path("out/Spot.ZoProf") + " \nBundle: " + path("out/Spot.ZoProf") +
                     "  -Written \n");
    r = run({"bundle", "--update=no", "--command-line=no", "-v", path("src/Spot"), path("out")});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(treeOf(at("out")), (std::vector<std::string>{"Spot.ZoProf", "Spot_1.ZoProf"}));
    // "--" ends the options, so a path may start with "-" (relative to the working folder).
    makeFile(at("-odd/Odd.ZoCtrl"), profileXml("Odd"));
    r = run({"bundle", "--", "-odd"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_regular_file(at("-odd.ZoProf")));
}

} // namespace
