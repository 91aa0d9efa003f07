// The bundler's folder operations: options, tree bundling, destinations and numbering,
// unbundling (inside its folder only), listing, messages and the log file.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>

#include "BundlerTestSupport.h"
#include "FixedClock.h"
#include "PythonOracle.h"
#include "bundle/BundlerPaths.h"
#include "bundle/BundleKeys.h"
#include "bundle/ZoZazuduzUzovoru.h"
#include "platform/SaveFile.h"
#include "platform/SystemLog.h"

namespace fs = std::filesystem;
using bundlertest::makeFile;
using bundlertest::readText;
using bundlertest::statOf;
using bundlertest::treeOf;
using platform::ArchiveArray;
using platform::ArchiveBytes;
using platform::ArchiveDictionary;
using platform::ArchiveValue;

namespace {

constexpr double kJuly2009 = 1248098700.0;  // 2009-07-20T14:05:00Z
constexpr double kMarch2009 = 1237044413.0;  // 2009-03-14T15:26:53Z

// A minimal profile the bundler accepts; its fixture ID "Acme/<name>/-" is what the bill of
// materials lists.
std::string profileXml(const std::string& name) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<profile format=\"0.7\" manufacturer=\"Acme\" name=\"" + name +
           "\"><chronicle mod_date=\"2009-03-14T15:26:53+01:00\"/></profile>\n";
}

// Drops the bundle's reserved bookkeeping entries, so only packed files remain, in the
// dictionary's own order.
std::vector<std::string> fileKeys(const ArchiveDictionary& files) {
    std::vector<std::string> keys;
    for (const auto& entry : files)
        if (!bundle::isReservedKey(entry.first)) keys.push_back(entry.first);
    return keys;
}

// Gives the keys of a dictionary value, or an empty list when the value is null or not a
// dictionary, so a missing entry compares as empty instead of crashing.
std::vector<std::string> keysOf(const ArchiveValue* value) {
    std::vector<std::string> keys;
    if (value && value->dictionary())
        for (const auto& entry : *value->dictionary()) keys.push_back(entry.first);
    return keys;
}

class Bundler : public testing::Test {
protected:
    // Every path comes from at(); an empty temp dir would turn them into paths relative to the
    // working directory.
    void SetUp() override { ASSERT_FALSE(dir_.path().empty()); }

    fs::path at(const std::string& rel) const { return dir_.path() / rel; }
    std::string path(const std::string& rel) const { return at(rel).string(); }

    // A bundler with options given as key, value texts; "exclude" patterns separately.
    ZoZazuduzUzovoru bundler(std::initializer_list<std::pair<const char*, const char*>> options,
                             std::vector<std::string> exclude = {}) {
        // Every option is stored as text, so flag options go through the same text reading as user
        // input.
        ArchiveDictionary dictionary;
        for (const auto& [key, value] : options) dictionary.set(key, ArchiveValue(value));
        if (!exclude.empty()) {
            ArchiveArray patterns;
            for (const std::string& p : exclude) patterns.emplace_back(p);
            dictionary.set("exclude", ArchiveValue(std::move(patterns)));
        }
        ZoZazuduzUzovoru b(dictionary);
        // Printed text gathers in out_ for exact comparison; the lambda captures this, so the
        // bundler must not outlive the fixture.
        b.setStandardOutput([this](std::string_view text) { out_ += text; });
        return b;
    }

    oracle::TempDir dir_;
    std::string out_;  // what the bundlers printed
    // Captures the system log for the fixture's lifetime.
    platform::ScopedLogCapture systemLog_;
};

// ---------------------------------------------------------------------------------------------
// Options

TEST_F(Bundler, ReadsFlagsTextsAndPatternsFromTheOptions) {
    // Leading whitespace is skipped, "yes", "true" and "t" count in any case, and text starting
    // with a positive number ("7 days") is true; "0", "-1", "false" and "" are false. A nonzero
    // integer, true, 0.5 are true; an array is false.
    const struct {
        ArchiveValue value;
        bool flag;
    } flags[] = {
        {ArchiveValue("YES"), true},   {ArchiveValue("  yes"), true}, {ArchiveValue("\tTrue"), true},
        {ArchiveValue("t"), true},     {ArchiveValue("7 days"), true}, {ArchiveValue("NO"), false},
        {ArchiveValue("0"), false},    {ArchiveValue("false"), false}, {ArchiveValue(""), false},
        {ArchiveValue("-1"), false},   {ArchiveValue::integer(2), true}, {ArchiveValue::integer(0), false},
        {ArchiveValue::boolean(true), true}, {ArchiveValue::real(0.5), true}, {ArchiveValue(ArchiveArray{}), false},
    };
    for (const auto& c : flags) EXPECT_EQ(ZoZazuduzUzovoru::optionFlag(&c.value), c.flag) << c.value.text().str();
    // A missing option reads as off.
    EXPECT_FALSE(ZoZazuduzUzovoru::optionFlag(nullptr));

    ArchiveDictionary options;
    // The integer among the patterns is left out; the text patterns keep their order.
    options.set("exclude", ArchiveValue(ArchiveArray{ArchiveValue("*.txt"), ArchiveValue::integer(3), ArchiveValue("a?")}));
    options.set("comment", ArchiveValue("a comment"));
    options.set("user", ArchiveValue("me"));
    options.set("log", ArchiveValue("/no/log"));
    options.set("verbose", ArchiveValue("y"));
    options.set("touch", ArchiveValue::integer(1));
    options.set("non-recursive", ArchiveValue("1"));
    const ZoZazuduzUzovoru b(options);
    EXPECT_EQ(b.excludedFileTypes(), (std::vector<std::string>{"*.txt", "a?"}));
    EXPECT_EQ(b.comment(), "a comment");
    EXPECT_EQ(b.user(), "me");
    // Options not given read as unset or off: no name, no update, no command-line mode.
    EXPECT_TRUE(b.name().isNull());
    EXPECT_EQ(b.logFilePath(), "/no/log");
    EXPECT_TRUE(b.verbose());
    EXPECT_TRUE(b.touch());
    EXPECT_TRUE(b.nonRecursive());
    EXPECT_FALSE(b.update());
    EXPECT_FALSE(b.commandLineMode());
}

// ---------------------------------------------------------------------------------------------
// Paths

TEST_F(Bundler, NumberingUnderstandsOneDigitAfterAnUnderscore) {
    // The source file must exist for the numbering to skip over the base name.
    makeFile(at("Spot.ZoProf"), "0");
    std::vector<std::string> names;
    std::string last = path("Spot.ZoProf");
    for (int i = 0; i < 12; ++i) {
        // Always called with the original path; the names made below are what move it on: Spot_9
        // is followed by Spot_10, and since "_10" has two digits it is not read as a number, so
        // the next names are Spot_10_1 and Spot_10_2.
        last = ZoZazuduzUzovoru::appendNumberToFilename(path("Spot.ZoProf"));
        names.push_back(fs::path(last).filename().string());
        makeFile(last, "x");
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Spot_1.ZoProf", "Spot_2.ZoProf", "Spot_3.ZoProf", "Spot_4.ZoProf",
                                               "Spot_5.ZoProf", "Spot_6.ZoProf", "Spot_7.ZoProf", "Spot_8.ZoProf",
                                               "Spot_9.ZoProf", "Spot_10.ZoProf", "Spot_10_1.ZoProf",
                                               "Spot_10_2.ZoProf"}));
    // Without an extension the number goes at the end; "_3x" and a bare "7" are not numbers and
    // get "_1"; "_7" becomes "_8"; only the last extension is split off ("a.b.c" to "a.b_1.c"); an
    // already numbered "Spot_1" becomes "Spot_2".
    const struct {
        const char* path;
        const char* numbered;
    } cases[] = {
        {"Folder", "Folder_1"},          {"Bar_3x.ZoProf", "Bar_3x_1.ZoProf"}, {"7.ZoProf", "7_1.ZoProf"},
        {"_7.ZoProf", "_8.ZoProf"},      {"a.b.c", "a.b_1.c"},                 {"Spot_1", "Spot_2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZoZazuduzUzovoru::appendNumberToFilename(path(c.path)), path(c.numbered)) << c.path;
    // A relative path stays relative.
    EXPECT_EQ(ZoZazuduzUzovoru::appendNumberToFilename("no-such-folder-here/Spot.ZoProf"),
              "no-such-folder-here/Spot_1.ZoProf");
}

TEST_F(Bundler, DestinationRule) {
    fs::create_directories(at("out"));
    fs::create_directories(at("Folder.ZoProf"));
    makeFile(at("file.txt"), "x");
    // A default bundler suffices: the destination rule uses no options.
    const ZoZazuduzUzovoru b;
    const std::string source = path("src/Spot");
    // No destination puts the bundle beside the source. An existing folder, with or without a
    // trailing slash, receives it under the source's name. A path ending in .ZoProf is used as is,
    // even when it is an existing folder. Any other path, including an existing file, gets .ZoProf
    // appended.
    const struct {
        std::optional<std::string> destination;
        std::string bundle;
    } cases[] = {
        {std::nullopt, path("src/Spot.ZoProf")},
        {path("out"), path("out/Spot.ZoProf")},
        {path("out/"), path("out/Spot.ZoProf")},
        {path("Folder.ZoProf"), path("Folder.ZoProf")},
        {path("new/Named.ZoProf"), path("new/Named.ZoProf")},
        {path("new/plain"), path("new/plain.ZoProf")},
        {path("file.txt"), path("file.txt.ZoProf")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(b.createDestinationPath(c.destination, source), c.bundle) << c.destination.value_or("(none)");
    // A trailing slash on the source does not change the bundle name.
    EXPECT_EQ(b.createDestinationPath(std::nullopt, source + "/"), path("src/Spot.ZoProf"));
}

TEST_F(Bundler, ExcludePatternsMatchWholePaths) {
    // A pattern must cover the whole path, "*" crosses "/", case matters, "?" takes one character,
    // counting a two-byte UTF-8 character as one, and empty matches empty. The long run of "b"
    // with no "a" must be refused.
    const struct {
        const char* pattern;
        const char* path;
        bool match;
    } cases[] = {
        {"*.txt", "a.txt", true},        {"*.txt", "deep/er/a.txt", true}, {"*.txt", "a.txt.bak", false},
        {"*.txt", "a.TXT", false},       {"notes.txt", "notes.txt", true}, {"notes.txt", "sub/notes.txt", false},
        {"?.dwg", "a.dwg", true},        {"?.dwg", "ab.dwg", false},       {"?.dwg", "\xC3\xA9.dwg", true},
        {"models/*", "models/a", true},  {"models/*", "models", false},    {"*", "", true},
        {"a*b*c", "aXbYbZc", true},      {"a*b*c", "aXbYbZ", false},       {"", "", true},
        {"*a", "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb", false},
    };
    for (const auto& c : cases) EXPECT_EQ(bundle::likeMatch(c.pattern, c.path), c.match) << c.pattern << " " << c.path;
}

// ---------------------------------------------------------------------------------------------
// Bundling

// src/A holds a profile: one bundle with everything below it. src/B holds none: its
// subfolder C gets its own bundle. Hidden folders are not searched, hidden files not packed.
class TreeBundling : public Bundler {
protected:
    // Besides the cases in the comment above, inner/Deep.ZoCtrl sits below a folder that already
    // holds a profile, so it is packed into A's bundle and gets none of its own, and the empty
    // folders under src/D give no bundle.
    void SetUp() override {
        makeFile(at("src/A/Spot.ZoCtrl"), profileXml("Spot"));
        makeFile(at("src/A/models/Head.dwg"), "head");
        makeFile(at("src/A/inner/Deep.ZoCtrl"), profileXml("Deep"));
        makeFile(at("src/A/.hidden.txt"), "hidden");
        makeFile(at("src/A/.git/config"), "hidden");
        makeFile(at("src/A/notes.txt"), "notes");
        makeFile(at("src/A/sub/notes.txt"), "sub notes");
        makeFile(at("src/A/sub/readme.md"), "readme");
        makeFile(at("src/B/C/Wash.ZoCtrl"), profileXml("Wash"));
        makeFile(at("src/B/plain.txt"), "plain");
        makeFile(at("src/.H/Hidden.ZoCtrl"), profileXml("Hidden"));
        fs::create_directories(at("src/D/E"));
    }
};

TEST_F(TreeBundling, OneBundlePerFolderThatHoldsAProfile) {
    // Printed output needs both command-line mode and verbose, as the message test below shows.
    auto b = bundler({{"command-line", "YES"}, {"verbose", "YES"}});
    ASSERT_TRUE(b.bundleDirectories(path("src"), path("out"))) << b.lastError();
    EXPECT_EQ(treeOf(at("out")), (std::vector<std::string>{"A.ZoProf", "C.ZoProf"}));
    // Folders are listed as entries of their own, nothing hidden appears, A's bundle is finished
    // before C's files are read, and each "-Written " line ends with a space.
    EXPECT_EQ(out_, "File: Spot.ZoCtrl  -Added\n"
                    "File: inner  -Added\n"
                    "File: inner/Deep.ZoCtrl  -Added\n"
                    "File: models  -Added\n"
                    "File: models/Head.dwg  -Added\n"
                    "File: notes.txt  -Added\n"
                    "File: sub  -Added\n"
                    "File: sub/notes.txt  -Added\n"
                    "File: sub/readme.md  -Added\n"
                    "Bundle: " + path("out/A.ZoProf") + "  -Written \n"
                    "File: Wash.ZoCtrl  -Added\n"
                    "Bundle: " + path("out/C.ZoProf") + "  -Written \n");
    const auto a = ZoZazuduzUzovoru::dictionaryFromBundle(path("out/A.ZoProf"));
    ASSERT_TRUE(a);
    // Files below a subfolder are keyed by their path relative to the bundled folder, joined with
    // "/".
    EXPECT_EQ(fileKeys(*a), (std::vector<std::string>{"Spot.ZoCtrl", "inner/Deep.ZoCtrl", "models/Head.dwg", "notes.txt",
                                                      "sub/notes.txt", "sub/readme.md"}));
    EXPECT_EQ(keysOf(a->find(bundle::kSubdirectoriesKey)), (std::vector<std::string>{"inner", "models", "sub"}));
    // The profile in the subfolder gets its own bill-of-materials entry next to the top one.
    EXPECT_EQ(keysOf(a->find(bundle::kBillOfMaterialsKey)), (std::vector<std::string>{"Acme/Spot/-", "Acme/Deep/-"}));
    // After a tree run this holds the last bundle written.
    EXPECT_EQ(b.getDestinationPath(), path("out/C.ZoProf"));
}

TEST_F(TreeBundling, ExcludePatternsLeaveOutWhatTheyMatch) {
    const struct {
        std::vector<std::string> patterns;
        std::vector<std::string> keys;
    } cases[] = {
        {{"*.txt"}, {"Spot.ZoCtrl", "inner/Deep.ZoCtrl", "models/Head.dwg", "sub/readme.md"}},
        {{"notes.txt"}, {"Spot.ZoCtrl", "inner/Deep.ZoCtrl", "models/Head.dwg", "sub/notes.txt", "sub/readme.md"}},
        {{"sub/*", "models*"}, {"Spot.ZoCtrl", "inner/Deep.ZoCtrl", "notes.txt"}},
    };
    for (const auto& c : cases) {
        auto b = bundler({}, c.patterns);
        // Builds the bundle's dictionary in memory without writing a file.
        const auto files = b.fileDictionaryFromPath(path("src/A"));
        ASSERT_TRUE(files);
        EXPECT_EQ(fileKeys(*files), c.keys) << c.patterns[0];
    }
}

TEST_F(TreeBundling, PythonReadsTheFilesAndTheirAttributes) {
    ::chmod(at("src/A/models/Head.dwg").c_str(), 0640);
    double when = kMarch2009;
    // Each file is rewritten with its own contents but a date 61 seconds later than the one
    // before, so attributes swapped between files would show.
    for (const char* rel : {"Spot.ZoCtrl", "inner/Deep.ZoCtrl", "notes.txt", "sub/notes.txt", "sub/readme.md"})
        makeFile(at(std::string("src/A/") + rel), readText(at(std::string("src/A/") + rel)), when += 61);
    makeFile(at("src/A/models/Head.dwg"), "head", kJuly2009);
    auto b = bundler({});
    ASSERT_TRUE(b.bundleDirectory(path("src/A"), path("A.ZoProf")));
    // An independent Python reader: it skips the header, walks the blocks to the one it unpacks,
    // inflates it and prints contents, size, mode and date per file; the date is shifted back by
    // the offset the Python Date values in this file are written with.
    const std::string script = std::string(oracle::kKeyedArchivePython) + R"PY(
data = open(sys.argv[1], 'rb').read()
pos = 16
while True:
    bid, n = struct.unpack_from('<II', data, pos); pos += 8
    if bid == 101: break
    pos += n
block = data[pos:pos + n]
files = unarchive(zlib.decompress(block[4:]))
attrs = files['com.tovrel.zazuduzuzovoru.fileattributes']
for key in sorted(k for k in files if not k.startswith('com.tovrel.')):
    a = attrs[key]
    print(key, files[key] == open(sys.argv[2] + '/' + key, 'rb').read(), a['NSFileSize'],
          oct(a['NSFilePosixPermissions']), round(a['NSFileModificationDate'].t + 978307200))
print(sorted(files['com.tovrel.zazuduzuzovoru.subdirectories']))
)PY";
    const auto r = oracle::runPython(dir_, script, {path("A.ZoProf"), path("src/A")});
    ASSERT_EQ(r.status, 0) << r.output;
    // Builds the line Python should print from a stat of the source: key, True for equal contents,
    // size, mode bits in octal and modification seconds.
    const auto line = [&](const std::string& key) {
        const struct stat st = statOf(at("src/A/" + key));
        return key + " True " + std::to_string(st.st_size) + " 0o" +
               (std::ostringstream() << std::oct << (st.st_mode & 07777)).str() + " " + std::to_string(st.st_mtim.tv_sec) +
               "\n";
    };
    EXPECT_EQ(r.output, line("Spot.ZoCtrl") + line("inner/Deep.ZoCtrl") + line("models/Head.dwg") + line("notes.txt") +
                            line("sub/notes.txt") + line("sub/readme.md") + "['inner', 'models', 'sub']\n");
    // A fixed check that does not rest on stat: 4 bytes, mode 0640 and the July date.
    EXPECT_NE(r.output.find("models/Head.dwg True 4 0o640 1248098700"), std::string::npos) << r.output;
}

TEST_F(Bundler, NumbersOrReplacesAnExistingBundle) {
    makeFile(at("src/Spot/Spot.ZoCtrl"), profileXml("Spot"));
    makeFile(at("out/Spot.ZoProf"), "old bundle");
    auto keep = bundler({{"command-line", "YES"}, {"verbose", "YES"}});
    // Without update an existing bundle is kept and the new one is numbered.
    ASSERT_TRUE(keep.bundleDirectories(path("src/Spot"), path("out")));
    EXPECT_EQ(readText(at("out/Spot.ZoProf")), "old bundle");
    EXPECT_TRUE(ZoZazuduzUzovoru::dictionaryFromBundle(path("out/Spot_1.ZoProf")));
    // The reported destination is the planned one, not the numbered file actually written.
    EXPECT_EQ(keep.getDestinationPath(), path("out/Spot.ZoProf"));

    out_.clear();
    // With update the old bundle is replaced and an overwrite line is printed first; the numbered
    // bundle from the first run stays.
    auto replace = bundler({{"command-line", "YES"}, {"verbose", "YES"}, {"update", "YES"}});
    ASSERT_TRUE(replace.bundleDirectories(path("src/Spot"), path("out")));
    EXPECT_EQ(out_, "File: Spot.ZoCtrl  -Added\nAttempting to overwrite file: " + path("out/Spot.ZoProf") +
                        " \nBundle: " + path("out/Spot.ZoProf") + "  -Written \n");
    EXPECT_TRUE(ZoZazuduzUzovoru::dictionaryFromBundle(path("out/Spot.ZoProf")));
    EXPECT_EQ(treeOf(at("out")), (std::vector<std::string>{"Spot.ZoProf", "Spot_1.ZoProf"}));
}

TEST_F(Bundler, AFailedUpdateLeavesTheOldBundle) {
    makeFile(at("src/Spot/Spot.ZoCtrl"), profileXml("Spot"));
    makeFile(at("src/Spot/model.dwg"), std::string(4000, 'm'));
    makeFile(at("out/Spot.ZoProf"), "old bundle");
    auto b = bundler({{"command-line", "YES"}, {"update", "YES"}});
    // A file-size limit makes the write fail part-way.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Ignoring SIGXFSZ makes an oversize write fail with "File too large" instead of ending the
    // process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // 300 bytes is less than the 4000-byte model needs, so the write stops part-way.
    small.rlim_cur = 300;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = b.bundleDirectories(path("src/Spot"), path("out"));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(out_, "Error: bundle " + path("out/Spot.ZoProf") + " not written \n");
    EXPECT_NE(b.lastError().find("File too large"), std::string::npos) << b.lastError();
    // The old bundle survives and no partial file remains, so the bundle is not written in the old
    // one's place until it is complete.
    EXPECT_EQ(readText(at("out/Spot.ZoProf")), "old bundle");
    EXPECT_EQ(treeOf(at("out")), std::vector<std::string>{"Spot.ZoProf"}) << "a temporary file was left";
}

TEST_F(Bundler, ABundlePathDestinationMakesNoFolderOfThatName) {
    makeFile(at("src/Spot/Spot.ZoCtrl"), profileXml("Spot"));
    auto b = bundler({});
    // Missing parent folders are created, and the final .ZoProf name becomes a file, not a folder.
    ASSERT_TRUE(b.bundleDirectories(path("src/Spot"), path("new/deeper/Named.ZoProf"))) << b.lastError();
    EXPECT_TRUE(fs::is_regular_file(at("new/deeper/Named.ZoProf")));
    // The preview page shows the bundle file's name without the "name" option.
    const auto page = readText(at("new/deeper/Named.ZoProf"));
    EXPECT_NE(page.find("Named"), std::string::npos);
}

TEST_F(Bundler, FailuresInOneFolderOfATreeAreReportedAndTheOthersStillBundled) {
    makeFile(at("src/A/A.ZoCtrl"), profileXml("A"));
    makeFile(at("src/B/B.ZoCtrl"), profileXml("B"));
    // A folder where A's bundle should go makes that write fail even with update.
    fs::create_directories(at("out/A.ZoProf"));  // a folder in the bundle's place
    auto b = bundler({{"command-line", "YES"}, {"update", "YES"}});
    // One failure makes the whole run answer false, yet B is still bundled.
    EXPECT_FALSE(b.bundleDirectories(path("src"), path("out")));
    EXPECT_EQ(out_, "Error: bundle " + path("out/A.ZoProf") + " not written \n");
    EXPECT_TRUE(fs::is_directory(at("out/A.ZoProf")));
    EXPECT_TRUE(ZoZazuduzUzovoru::dictionaryFromBundle(path("out/B.ZoProf")));
}

// A single file is bundled beside itself under its name plus .ZoProf.
TEST_F(Bundler, ASingleFileKeepsItsAttributesUnderItsName) {
    makeFile(at("one/Spot.ZoCtrl"), profileXml("Spot"), kJuly2009);
    ::chmod(at("one/Spot.ZoCtrl").c_str(), 0604);
    auto b = bundler({});
    ASSERT_TRUE(b.bundleDirectories(path("one/Spot.ZoCtrl"))) << b.lastError();
    const auto files = ZoZazuduzUzovoru::dictionaryFromBundle(path("one/Spot.ZoCtrl.ZoProf"));
    ASSERT_TRUE(files);
    EXPECT_EQ(fileKeys(*files), std::vector<std::string>{"Spot.ZoCtrl"});
    EXPECT_EQ(keysOf(files->find(bundle::kFileAttributesKey)), std::vector<std::string>{"Spot.ZoCtrl"});
    // Even a profile packed alone gets no subdirectory or bill-of-materials entry.
    EXPECT_FALSE(files->contains(bundle::kSubdirectoriesKey));
    EXPECT_FALSE(files->contains(bundle::kBillOfMaterialsKey));

    // Unbundling puts the file in a folder named after the bundle without .ZoProf, restoring its
    // date and mode.
    ASSERT_TRUE(b.unbundleDirectory(path("one/Spot.ZoCtrl.ZoProf"), path("back"))) << b.lastError();
    const struct stat st = statOf(at("back/Spot.ZoCtrl/Spot.ZoCtrl"));
    EXPECT_EQ(st.st_mtim.tv_sec, static_cast<time_t>(kJuly2009));
    EXPECT_EQ(st.st_mode & 0777, 0604u);
    EXPECT_EQ(readText(at("back/Spot.ZoCtrl/Spot.ZoCtrl")), profileXml("Spot"));
}

TEST_F(Bundler, TheOlderUnkeyedAttributesOfASingleFileAreStillRead) {
    // The attributes here are one set directly under the attributes key, not keyed by file name.
    ASSERT_TRUE(bundlertest::pythonBundle(dir_, path("old.ZoProf"), R"PY(
files = {'Spot.ZoCtrl': b'0123456789',
         'com.tovrel.zazuduzuzovoru.fileattributes': {'NSFileSize': 10, 'NSFilePosixPermissions': 0o640,
                                                      'NSFileModificationDate': Date(1248098700 - 978307200)}}
)PY"));
    auto b = bundler({});
    EXPECT_EQ(b.listBundleContents(path("old.ZoProf")),
              "Contents of bundle at path " + path("old.ZoProf") + "\n\n    10  07-20-2009 14:05  Spot.ZoCtrl\n");
    // With no destination the folder is made beside the bundle and named after it.
    ASSERT_TRUE(b.unbundleDirectory(path("old.ZoProf"))) << b.lastError();
    const struct stat st = statOf(at("old/Spot.ZoCtrl"));
    EXPECT_EQ(st.st_mtim.tv_sec, static_cast<time_t>(kJuly2009));
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(Bundler, LinksAreNeverEnteredAndFifosNeverRead) {
    makeFile(at("outside/Secret.ZoCtrl"), profileXml("Secret"));
    makeFile(at("outside/data.bin"), "linked contents");
    ::chmod(at("outside/data.bin").c_str(), 0600);
    makeFile(at("src/Spot/Spot.ZoCtrl"), profileXml("Spot"));
    // A link to a folder inside the source is only recorded as a subdirectory; its contents,
    // Secret.ZoCtrl included, are not packed.
    fs::create_directory_symlink(at("outside"), at("src/Spot/linked"));
    // A link to a file is packed with the target's contents and the target's mode.
    fs::create_symlink(at("outside/data.bin"), at("src/Spot/data.bin"));
    fs::create_directories(at("tree"));
    fs::create_directory_symlink(at("outside"), at("tree/link"));

    auto b = bundler({});
    const auto files = b.fileDictionaryFromPath(path("src/Spot"));
    ASSERT_TRUE(files) << b.lastError();
    EXPECT_EQ(fileKeys(*files), (std::vector<std::string>{"Spot.ZoCtrl", "data.bin"}));
    EXPECT_EQ(keysOf(files->find(bundle::kSubdirectoriesKey)), std::vector<std::string>{"linked"});
    const ArchiveBytes& data = *files->find("data.bin")->data();
    EXPECT_EQ(std::string(data.begin(), data.end()), "linked contents");
    const ArchiveValue* mode =
        files->find(bundle::kFileAttributesKey)->dictionary()->find("data.bin")->dictionary()->find("NSFilePosixPermissions");
    EXPECT_EQ(mode->integerValue(), 0600);

    // The tree walk does not follow the link to a folder that holds a profile.
    EXPECT_TRUE(b.bundleDirectories(path("tree"), path("out")));
    EXPECT_FALSE(fs::exists(at("out/link.ZoProf")));
    EXPECT_FALSE(fs::exists(at("out/outside.ZoProf")));

    // A FIFO is refused at once (reading it would block) and nothing is written.
    ASSERT_EQ(::mkfifo(at("src/Spot/pipe").c_str(), 0600), 0);
    auto c = bundler({{"command-line", "YES"}});
    EXPECT_FALSE(c.bundleDirectories(path("src/Spot"), path("out2")));
    // A FIFO among the files fails the whole bundle.
    EXPECT_EQ(out_, "Error: File  pipe  not read \n");
    EXPECT_NE(c.lastError().find("not a regular file"), std::string::npos) << c.lastError();
    // The failing bundle writes nothing, not even its destination folder's contents.
    EXPECT_TRUE(treeOf(at("out2")).empty());
}

TEST_F(Bundler, AMissingSourceFails) {
    auto b = bundler({{"command-line", "YES"}});
    // A missing source fails with the system's error text and prints nothing, even in command-line
    // mode.
    EXPECT_FALSE(b.bundleDirectories(path("missing"), path("out")));
    EXPECT_NE(b.lastError().find("No such file or directory"), std::string::npos) << b.lastError();
    EXPECT_FALSE(b.bundleDirectory(path("missing")));
    std::string error;
    // The static form reports its error through the pointer and names the path.
    EXPECT_FALSE(ZoZazuduzUzovoru::bundlePath(path("missing"), std::nullopt, {}, &error));
    EXPECT_NE(error.find(path("missing")), std::string::npos) << error;
    EXPECT_EQ(out_, "");
}

TEST_F(Bundler, TouchGivesPackedFilesTheCurrentTime) {
    // Touch records the clock's time for each packed file instead of the file's own date.
    const FixedClock clock(kMarch2009);
    makeFile(at("src/Spot/Spot.ZoCtrl"), profileXml("Spot"), kJuly2009);
    auto b = bundler({{"touch", "YES"}});
    const auto files = b.fileDictionaryFromPath(path("src/Spot"));
    ASSERT_TRUE(files);
    const ArchiveValue* date = files->find(bundle::kFileAttributesKey)->dictionary()->find("Spot.ZoCtrl")->dictionary()->find(
        "NSFileModificationDate");
    // Stored dates are seconds since 1970 minus the same offset the Python Date values in this
    // file use.
    EXPECT_DOUBLE_EQ(date->dateValue(), kMarch2009 - 978307200.0);
}

// ---------------------------------------------------------------------------------------------
// Unbundling

TEST_F(Bundler, UnbundlingKeepsDatesAndPermissionsAndNumbersAnExistingFolder) {
    makeFile(at("src/Spot/Spot.ZoCtrl"), profileXml("Spot"), kJuly2009);
    makeFile(at("src/Spot/models/Head.dwg"), "head", kJuly2009 + 60);
    ::chmod(at("src/Spot/models/Head.dwg").c_str(), 0751);
    bundlertest::makeFile(at("src/Spot/models/x"), "x");
    // Removing x changes the folder's date, so the fixed date is set only afterwards.
    fs::remove(at("src/Spot/models/x"));  // leaves the folder's date as of now
    // Only the modification time is set; UTIME_OMIT leaves the access time alone.
    timespec folderTime[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(kMarch2009), 0}};
    ::utimensat(AT_FDCWD, at("src/Spot/models").c_str(), folderTime, 0);
    ::chmod(at("src/Spot/models").c_str(), 0750);
    auto b = bundler({{"command-line", "YES"}, {"verbose", "YES"}});
    // The destination ends in .ZoProf, so the bundle is written at that exact path.
    ASSERT_TRUE(b.bundleDirectories(path("src/Spot"), path("Spot.ZoProf")));

    out_.clear();
    ASSERT_TRUE(b.unbundleDirectory(path("Spot.ZoProf"), path("dest"))) << b.lastError();
    // Folders are created before any file is written, each reported once.
    EXPECT_EQ(out_, "Directory: " + path("dest/Spot") + "  -Created\n"
                    "Directory: " + path("dest/Spot/models") + "  -Created\n"
                    "File: " + path("dest/Spot/Spot.ZoCtrl") + "  -Written\n"
                    "File: " + path("dest/Spot/models/Head.dwg") + "  -Written\n");
    for (const char* rel : {"Spot.ZoCtrl", "models", "models/Head.dwg"}) {
        const struct stat a = statOf(at(std::string("src/Spot/") + rel));
        const struct stat c = statOf(at(std::string("dest/Spot/") + rel));
        EXPECT_EQ(c.st_mtim.tv_sec, a.st_mtim.tv_sec) << rel;
        // The whole mode is compared, so the folder's 0750 and the file's 0751 both come back.
        EXPECT_EQ(c.st_mode, a.st_mode) << rel;
    }

    // Again without update: a second folder; with update, the files of the first replaced.
    ASSERT_TRUE(b.unbundleDirectory(path("Spot.ZoProf"), path("dest")));
    EXPECT_EQ(treeOf(at("dest")), (std::vector<std::string>{"Spot/", "Spot/Spot.ZoCtrl", "Spot/models/",
                                                            "Spot/models/Head.dwg", "Spot_1/", "Spot_1/Spot.ZoCtrl",
                                                            "Spot_1/models/", "Spot_1/models/Head.dwg"}));
    makeFile(at("dest/Spot/Spot.ZoCtrl"), "edited");
    out_.clear();
    // Update can be switched on an existing bundler; the same bundle then overwrites the first
    // folder's files, edited ones included, with no folder lines and no Spot_2.
    b.setUpdate(true);
    ASSERT_TRUE(b.unbundleDirectory(path("Spot.ZoProf"), path("dest")));
    EXPECT_EQ(readText(at("dest/Spot/Spot.ZoCtrl")), profileXml("Spot"));
    EXPECT_EQ(out_, "File: " + path("dest/Spot/Spot.ZoCtrl") + "  -Written\nFile: " + path("dest/Spot/models/Head.dwg") +
                        "  -Written\n");
    EXPECT_FALSE(fs::exists(at("dest/Spot_2")));
}

TEST_F(Bundler, TouchGivesUnpackedFilesTheCurrentTime) {
    makeFile(at("src/Spot/Spot.ZoCtrl"), profileXml("Spot"), kJuly2009);
    auto b = bundler({});
    ASSERT_TRUE(b.bundleDirectories(path("src/Spot"), path("Spot.ZoProf")));
    const FixedClock clock(kMarch2009);
    // Touch applies on unbundling too: the clock's time replaces the recorded date.
    auto t = bundler({{"touch", "1"}});
    ASSERT_TRUE(t.unbundleDirectory(path("Spot.ZoProf"), path("dest")));
    EXPECT_EQ(statOf(at("dest/Spot/Spot.ZoCtrl")).st_mtim.tv_sec, static_cast<time_t>(kMarch2009));
}

// A bundle made elsewhere whose keys try to leave the folder: each is refused with one line,
// the rest is written, nothing lands outside, and the operation answers NO.
TEST_F(Bundler, UnbundlingWritesOnlyInsideItsFolder) {
    ASSERT_TRUE(bundlertest::pythonBundle(dir_, path("evil.ZoProf"), R"PY(
files = {'good.txt': b'ok', '/abs.txt': b'x', '../up.txt': b'x', 'd/../../up2.txt': b'x', './dot.txt': b'x',
         'a//b.txt': b'x', '': b'x', 'nul\x00.txt': b'x', 'trail/': b'x', 'text.txt': 'not bytes',
         'd/f.txt': b'in d',
         'com.tovrel.zazuduzuzovoru.subdirectories': {
             '../outside': {}, '/abs': {},
             'd': {'NSFilePosixPermissions': 0o7555, 'NSFileModificationDate': Date(1248098700 - 978307200)}},
         'com.tovrel.zazuduzuzovoru.fileattributes': {
             'good.txt': {'NSFilePosixPermissions': 0o6775, 'NSFileModificationDate': Date(1248098700 - 978307200)}}}
)PY"));
    auto b = bundler({{"command-line", "YES"}});
    // Refusals do not stop the others, but any refusal makes the result false; missing parents of
    // dest/in are created.
    EXPECT_FALSE(b.unbundleDirectory(path("evil.ZoProf"), path("dest/in")));
    EXPECT_EQ(treeOf(at("dest")), (std::vector<std::string>{"in/", "in/evil/", "in/evil/d/", "in/evil/d/f.txt",
                                                            "in/evil/good.txt"}));
    EXPECT_FALSE(fs::exists(at("outside")));
    EXPECT_FALSE(fs::exists(at("up.txt")));
    EXPECT_FALSE(fs::exists(at("dest/up2.txt")));
    const std::string root = path("dest/in/evil");
    // The refused key is shown appended to the bundle's folder as it stands.
    auto refused = [&](const std::string& shown) { return "Error: " + root + "/" + shown + "  refused, not a path inside the folder \n"; };
    // Folder refusals come before file refusals. An absolute path, "..", ".", "//", an empty key,
    // an embedded NUL (shown escaped), a trailing "/" and a value that is not bytes are all
    // refused.
    EXPECT_EQ(out_, refused("../outside") + refused("/abs") + refused("/abs.txt") + refused("../up.txt") +
                        refused("d/../../up2.txt") + refused("./dot.txt") + refused("a//b.txt") + refused("") +
                        refused("nul\\x00.txt") + refused("trail/") + refused("text.txt"));
    // Only the 0777 bits and the date are applied; the folder's after its files.
    EXPECT_EQ(statOf(at("dest/in/evil/good.txt")).st_mode & 07777, 0775u);
    EXPECT_EQ(statOf(at("dest/in/evil/good.txt")).st_mtim.tv_sec, static_cast<time_t>(kJuly2009));
    EXPECT_EQ(statOf(at("dest/in/evil/d")).st_mode & 07777, 0555u);
    EXPECT_EQ(statOf(at("dest/in/evil/d")).st_mtim.tv_sec, static_cast<time_t>(kJuly2009));
    EXPECT_EQ(readText(at("dest/in/evil/d/f.txt")), "in d");
    ::chmod(at("dest/in/evil/d").c_str(), 0755);
}

TEST_F(Bundler, UnbundlingNeverWritesThroughALink) {
    ASSERT_TRUE(bundlertest::pythonBundle(dir_, path("Spot.ZoProf"), R"PY(
files = {'sub/x.txt': b'through the link', 'link.txt': b'replaces the link', 'plain.txt': b'plain',
         'com.tovrel.zazuduzuzovoru.subdirectories': {'sub': {}}}
)PY"));
    fs::create_directories(at("outside"));
    makeFile(at("outside/target.txt"), "untouched");
    fs::create_directories(at("dest/Spot"));
    // A link where the bundle's folder sub would go must not be followed to outside.
    fs::create_directory_symlink(at("outside"), at("dest/Spot/sub"));
    // A link in place of a file, with update on, is replaced by a regular file; its target stays
    // as it was.
    fs::create_symlink(at("outside/target.txt"), at("dest/Spot/link.txt"));
    auto b = bundler({{"command-line", "YES"}, {"update", "YES"}});
    EXPECT_FALSE(b.unbundleDirectory(path("Spot.ZoProf"), path("dest")));
    // The folder is refused, and the file inside it fails as a result.
    EXPECT_EQ(out_, "Error: Directory  " + path("dest/Spot/sub") + "  not created \nError: File  " +
                        path("dest/Spot/sub/x.txt") + "  not written \n");
    EXPECT_NE(b.lastError().find("a link is in its place"), std::string::npos) << b.lastError();
    EXPECT_EQ(treeOf(at("outside")), std::vector<std::string>{"target.txt"});
    EXPECT_EQ(readText(at("outside/target.txt")), "untouched");
    EXPECT_FALSE(fs::is_symlink(at("dest/Spot/link.txt")));
    EXPECT_EQ(readText(at("dest/Spot/link.txt")), "replaces the link");
    EXPECT_EQ(readText(at("dest/Spot/plain.txt")), "plain");
}

TEST_F(Bundler, AFileThatCannotBeWrittenIsAnErrorNeverWritten) {
    ASSERT_TRUE(bundlertest::pythonBundle(dir_, path("Spot.ZoProf"), R"PY(
files = {'a.txt': b'a', 'taken': b'x', 'b.txt': b'b', 'com.tovrel.zazuduzuzovoru.subdirectories': {'taken': {}}}
)PY"));
    auto b = bundler({{"command-line", "YES"}, {"verbose", "YES"}});
    EXPECT_FALSE(b.unbundleDirectory(path("Spot.ZoProf"), path("dest")));
    const std::string root = path("dest/Spot");
    EXPECT_EQ(out_, "Directory: " + root + "  -Created\nDirectory: " + root + "/taken  -Created\nFile: " + root +
                        "/a.txt  -Written\nError: File  " + root +
                        "/taken  already exists, use -u to overwrite \nFile: " + root + "/b.txt  -Written\n");

    // With update the folder in the file's place makes the write fail: an error, not "-Written".
    out_.clear();
    b.setUpdate(true);
    EXPECT_FALSE(b.unbundleDirectory(path("Spot.ZoProf"), path("dest")));
    // With update the file meets the existing folder and fails as an error rather than being
    // reported written.
    EXPECT_EQ(out_, "File: " + root + "/a.txt  -Written\nError: File  " + root + "/taken  not written \nFile: " + root +
                        "/b.txt  -Written\n");
    EXPECT_NE(b.lastError().find("it is a folder"), std::string::npos) << b.lastError();
}

// Unpacked files are created exclusively: one that appears at the name while it is being
// written is kept, and the new one is not put in its place.
TEST_F(Bundler, AnExclusiveSaveNeverReplacesWhatAppeared) {
    // The file appears at the name after writing began, and commitNew refuses to replace it.
    platform::SaveFile late(path("x.txt"), false);
    late.write(std::string_view("new"));
    makeFile(at("x.txt"), "appeared");
    EXPECT_FALSE(late.commitNew());
    EXPECT_NE(late.error().find("File exists"), std::string::npos) << late.error();
    EXPECT_EQ(readText(at("x.txt")), "appeared");
    platform::SaveFile fresh(path("y.txt"), false);
    fresh.write(std::string_view("fresh"));
    EXPECT_TRUE(fresh.commitNew()) << fresh.error();
    EXPECT_EQ(readText(at("y.txt")), "fresh");
    // Neither commit leaves a temporary file behind.
    EXPECT_EQ(treeOf(dir_.path()), (std::vector<std::string>{"x.txt", "y.txt"})) << "a temporary file was left";
}

TEST_F(Bundler, UnbundlingFailsForDamagedBundlesAndFileDestinations) {
    // The bundle starts with "PrfB", so the reader passes the opening check and fails on the block
    // that follows.
    makeFile(at("damaged.ZoProf"), "PrfB and then nothing useful");
    makeFile(at("file"), "a file");
    ASSERT_TRUE(bundlertest::pythonBundle(dir_, path("Spot.ZoProf"), "files = {'a.txt': b'a'}"));
    const struct {
        const char* bundle;
        std::optional<std::string> destination;
        const char* error;
    } cases[] = {
        // The reader's own reason, with the byte offset of the damaged block.
        {"damaged.ZoProf", std::nullopt, "damaged.ZoProf is damaged: the block at byte 16 states"},
        {"missing.ZoProf", std::nullopt, "No such file or directory"},
        {"Spot.ZoProf", path("file"), "Not a directory"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ZoZazuduzUzovoru::unbundlePath(path(c.bundle), c.destination, {}, &error)) << c.bundle;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    // A damaged bundle is refused before its folder is made.
    EXPECT_FALSE(fs::exists(at("damaged")));
    EXPECT_EQ(readText(at("file")), "a file");
}

// ---------------------------------------------------------------------------------------------
// Listing, messages and the log

TEST_F(Bundler, ListsSizesDatesAndPathsOfTheFiles) {
    // Files with odd attributes: a size wider than six columns, none at all, a name holding
    // control characters, a date before 1970, a negative size and a date far out of range.
    ASSERT_TRUE(bundlertest::pythonBundle(dir_, path("list.ZoProf"), R"PY(
d = Date(1248098700 - 978307200)
files = {'a.txt': b'', 'big.bin': b'', 'no attributes': b'', 'evil\nname\x1b[2J': b'', 'far.bin': b'',
         'com.tovrel.zazuduzuzovoru.subdirectories': {'folder': {}},
         'com.tovrel.zazuduzuzovoru.fileattributes': {
             'a.txt': {'NSFileSize': 1234, 'NSFileModificationDate': d},
             'big.bin': {'NSFileSize': 5000000000, 'NSFileModificationDate': d},
             'evil\nname\x1b[2J': {'NSFileSize': 1234567, 'NSFileModificationDate': Date(-978307200 - 86400)},
             'far.bin': {'NSFileSize': -1, 'NSFileModificationDate': Date(1e300)}},
         'com.tovrel.zazuduzuzovoru.bom': {}}
)PY"));
    auto b = bundler({});
    const std::string header = "Contents of bundle at path " + path("list.ZoProf") + "\n\n";
    // Wide sizes are not cut; missing or unrepresentable dates print "(null)" with size 0 when
    // there are no attributes; control characters are escaped so nothing reaches the terminal raw;
    // folder and bill-of-materials entries are not listed.
    EXPECT_EQ(b.listBundleContents(path("list.ZoProf")), header +
                                                             "  1234  07-20-2009 14:05  a.txt\n"
                                                             "5000000000  07-20-2009 14:05  big.bin\n"
                                                             "     0  (null)  no attributes\n"
                                                             "1234567  12-31-1969 00:00  evil\\nname\\x1B[2J\n"
                                                             "    -1  (null)  far.bin\n");
    EXPECT_EQ(b.lastError(), "");

    // Dates are shown in the local time zone.
    const char* zone = std::getenv("TZ");
    const std::string previous = zone ? zone : "";
    ::setenv("TZ", "XST-2", 1);
    ::tzset();
    const std::string local = b.listBundleContents(path("list.ZoProf"));
    // The old zone is restored and tzset called again before the check, so later tests see the
    // original zone.
    zone ? ::setenv("TZ", previous.c_str(), 1) : ::unsetenv("TZ");
    ::tzset();
    EXPECT_NE(local.find("  1234  07-20-2009 16:05  a.txt\n"), std::string::npos) << local;

    makeFile(at("damaged.ZoProf"), "not a bundle");
    auto c = bundler({});
    // A file that is not a bundle lists only the header, and the reason is kept in lastError.
    EXPECT_EQ(c.listBundleContents(path("damaged.ZoProf")), "Contents of bundle at path " + path("damaged.ZoProf") + "\n\n");
    EXPECT_EQ(c.lastError(), path("damaged.ZoProf") + " is not a profile bundle: it does not begin with \"PrfB\"");
}

TEST_F(Bundler, MessagesGoToStandardOutputAndTheLogAsTheFlagsSay) {
    makeFile(at("src/Spot/Spot.ZoCtrl"), profileXml("Spot"));
    makeFile(at("out/Spot.ZoProf"), "old");
    const std::string added = "File: Spot.ZoCtrl  -Added\n";
    const std::string overwrite = "Attempting to overwrite file: " + path("out/Spot.ZoProf") + " \n";
    const std::string written = "Bundle: " + path("out/Spot.ZoProf") + "  -Written \n";
    // Standard output needs both flags; the log needs only command-line mode; verbose adds the
    // overwrite line to both.
    const struct {
        const char* commandLine;
        const char* verbose;
        std::string out;
        std::string log;
    } cases[] = {
        {"NO", "NO", "", ""},
        {"NO", "YES", "", ""},
        {"YES", "NO", "", added + written},
        {"YES", "YES", added + overwrite + written, added + overwrite + written},
    };
    for (const auto& c : cases) {
        // The log is reset each round, and new lines are appended after what it held.
        makeFile(at("bundler.log"), "earlier lines\n");
        out_.clear();
        auto b = bundler({{"command-line", c.commandLine}, {"verbose", c.verbose}, {"update", "YES"},
                          {"log", path("bundler.log").c_str()}});
        ASSERT_TRUE(b.bundleDirectories(path("src/Spot"), path("out")));
        EXPECT_EQ(out_, c.out) << c.commandLine << c.verbose;
        EXPECT_EQ(readText(at("bundler.log")), "earlier lines\n" + c.log) << c.commandLine << c.verbose;
    }
    // A log file that does not exist is never made; the messages reach standard output only.
    out_.clear();
    // Update is off and Spot.ZoProf exists, so this run writes Spot_1.
    auto b = bundler({{"command-line", "YES"}, {"verbose", "YES"}, {"log", path("none.log").c_str()}});
    ASSERT_TRUE(b.bundleDirectories(path("src/Spot"), path("out")));
    EXPECT_FALSE(fs::exists(at("none.log")));
    EXPECT_EQ(out_, added + "Bundle: " + path("out/Spot_1.ZoProf") + "  -Written \n");
    // A path is never read as a format.
    makeFile(at("bundler.log"), "");
    auto f = bundler({{"command-line", "YES"}, {"log", path("bundler.log").c_str()}});
    // Only "%@" is replaced; the argument's own "%" sequences are copied literally, and with no
    // argument the text is written as is.
    f.log("File: %@  -Added\n", std::string("%s%n%@"));
    f.log("plain\n", std::nullopt);
    EXPECT_EQ(readText(at("bundler.log")), "File: %s%n%@  -Added\nplain\n");
}

} // namespace
