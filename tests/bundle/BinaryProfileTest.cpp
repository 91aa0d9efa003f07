/*
 * Tests that a bundler writes binary profiles holding what the profile's files hold, and that the
 * python reader describes them. The fixture sets a FakeModelConverter for model drawings and a
 * fixed clock for the header stamp. It also captures the log, because each file left out must be
 * logged exactly once. Profiles are written either by writeBinaryProfileAt, which names the file
 * itself, or by build, which writes the blob under a chosen name. Their descriptions come from one
 * reader run. Static helpers of BinaryProfileFormat for dates, file names and lookup keys are
 * tested on their own.
 */
#include "bundle/BinaryProfileFormat.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BinaryProfileOracle.h"
#include "FakeModelConverter.h"
#include "FixedClock.h"
#include "ImportTestSupport.h"
#include "PythonOracle.h"
#include "bundle/ZoProfileXMLPeek.h"
#include "bundle/ZoZazuduzUzovoru.h"
#include "core/ZoOBufferStream.h"
#include "platform/Clock.h"
#include "platform/Numbers.h"
#include "platform/SaveFile.h"
#include "platform/SystemLog.h"

using platform::ArchiveBytes;
using platform::ArchiveDictionary;
using platform::ArchiveValue;

namespace {

using importtest::bytesValue;
using importtest::kNow1970;

// The header stamp counts seconds since 2001, so the fixed clock's 1970-based time is shifted by
// the 1970-to-2001 offset. It is then formatted as text to match the reader's "stamp" field.
const std::string kNow2001 = platform::formatInt(static_cast<long long>(kNow1970 - platform::kSecondsFrom1970To2001));

std::string fixture(const std::string& name) { return importtest::fixtureText("import/" + name); }

// Bytes that zlib cannot make shorter, so they are stored as plain data.
std::string incompressible(std::size_t size, std::uint32_t seed) {
    // Each step of this linear congruential generator keeps only the top byte of the state, since
    // its low bits repeat quickly. The same seed always gives the same bytes, so expected hex
    // strings can be rebuilt. The bytes are meant to fail the compression test and be stored
    // plain.
    std::string out;
    for (std::uint32_t x = seed; out.size() < size;) {
        x = x * 1664525u + 1013904223u;
        out += static_cast<char>(x >> 24);
    }
    return out;
}

// Every profile gets format 0.7 and a chronicle mod_date, so only the identity attributes and the
// body differ between cases. Dropping either attribute is one of the refused cases below.
std::string profileXml(const std::string& rootAttributes, const std::string& body = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<profile format=\"0.7\" " + rootAttributes +
           "><chronicle mod_date=\"2009-07-20T14:05:09+00:00\"/>" + body + "</profile>\n";
}

// Opening tag only, so cases can add values before closing it.
const char* kConfiguration = R"(<configuration format="0.7" mod_date="2009-07-20T14:05:09+00:00">)";

class BinaryProfile : public testing::Test {
protected:
    // Model drawings then go through the fake converter. It records each drawing in order and
    // fails on some inputs, as with "BAD DRAWING".
    void SetUp() override { bundler_.setModelConverter(converter_); }

    // The python reader's lines for each file (by file name), in one run of the reader.
    std::map<std::string, std::vector<std::string>> describeAll(const std::vector<std::string>& paths) {
        // A nonzero status is only reported, and whatever output there is is still parsed, so the
        // mismatching lines show up.
        const auto r = oracle::readBinaryProfiles(dir_, paths);
        EXPECT_EQ(r.status, 0) << r.output;
        std::map<std::string, std::vector<std::string>> out;
        std::vector<std::string>* current = nullptr;
        std::size_t start = 0;
        // A "== name" line opens an entry keyed by base name, and later lines go to it until the
        // next header. Lines before the first header are dropped. Output without a final newline
        // still yields its last line, because end falls back to the output size.
        while (start < r.output.size()) {
            std::size_t end = r.output.find('\n', start);
            if (end == std::string::npos) end = r.output.size();
            const std::string line = r.output.substr(start, end - start);
            if (line.rfind("== ", 0) == 0) current = &out[line.substr(3)];
            else if (current) current->push_back(line);
            start = end + 1;
        }
        return out;
    }
    std::vector<std::string> describe(const std::string& path) {
        // Keyed by base name, because the reader prints os.path.basename of each path.
        return describeAll({path})[std::filesystem::path(path).filename().string()];
    }

    // Builds the binary profile of `key` into a file of the test folder; empty when none was built.
    std::string build(const std::string& key, const ArchiveDictionary& files, const std::string& fileName) {
        // A key missing from the dictionary still gives a parsed peek, of empty data. This lets
        // buildBlobFromBundleKey itself decide on the null result.
        const platform::ArchiveValue* value = files.find(key);
        const ArchiveBytes* bytes = value ? value->data() : nullptr;
        ZoProfileXMLPeek peek = ZoProfileXMLPeek::initWithData(
            bytes ? std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()) : "");
        peek.parse();
        const TRef<ZoBlob*> blob = bundler_.buildBlobFromBundleKey(key, peek, files);
        if (!blob) return "";
        const std::string path = dir_.file(fileName);
        // The blob's bytes start at its header, and totalLength covers the whole blob. This is the
        // same field the reader checks against the file length.
        const auto* first = reinterpret_cast<const std::uint8_t*>(blob->GetHeader());
        EXPECT_TRUE(platform::SaveFile::writeWhole(path, std::span<const std::uint8_t>(first, blob->GetHeader()->totalLength)));
        return path;
    }

    // Every file of a test goes here, so tests can check that a failed write left the folder
    // empty.
    oracle::TempDir dir_;
    std::shared_ptr<FakeModelConverter> converter_ = std::make_shared<FakeModelConverter>();
    ZoZazuduzUzovoru bundler_;
    platform::ScopedLogCapture log_;
    // Fixes the time that becomes the header stamp checked through kNow2001.
    FixedClock clock_{kNow1970};
};

// A profile in a folder of its bundle with an icon, three models (one whose drawing does not
// convert, one hook without a path) and a configuration with two gobo images (one missing).
TEST_F(BinaryProfile, PythonReadsEveryFieldAsItWasPutIn) {
    const std::string xml = fixture("Acme Spot.ZoCtrl");
    const std::string svg = fixture("Spot.svg");
    const std::string configuration = fixture("Spot.xml");
    const std::string dots = incompressible(40, 7);
    ArchiveDictionary files;
    files.set("Acme/Acme Spot.ZoCtrl", bytesValue(xml));
    files.set("Acme/icons/Spot.svg", bytesValue(svg));
    files.set("Acme/config/Spot.xml", bytesValue(configuration));
    files.set("Acme/gobos/Dots.png", bytesValue(dots));
    files.set("Acme/models/Head.dwg", bytesValue("HEAD DRAWING"));
    files.set("Acme/models/Yoke.dwg", bytesValue("YOKE DRAWING"));
    files.set("Acme/models/Broken.dwg", bytesValue("BAD DRAWING"));
    // Same name as a drawing in the profile's folder but different bytes. The expected Head record
    // shows that lookups join the profile's folder, "Acme", and do not fall back to the root.
    files.set("models/Head.dwg", bytesValue("a drawing outside the profile's folder"));

    ASSERT_TRUE(bundler_.writeBinaryProfileAt(dir_.path().string(), "Acme/Acme Spot.ZoCtrl", files));
    // A writer that used a temporary file and renamed it must leave exactly the one profile
    // behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1) << "a temporary file was left";
    // The reader prints the date field as seconds since 1904 and the legacy value as JSON. Only
    // models that converted appear, as the converter's records, while the missing gobo image is
    // absent from the image lines.
    const std::vector<std::string> expected = {
        "header 189 0 1 0 console 0 stamp " + kNow2001,
        "keys 1,2,4,30,12,17",
        "identity 27=Acme 28=Spot 1 29=-",
        "date 3330936000",  // 2009-07-20T14:00:00+02:00
        "xml " + oracle::hex(xml),
        R"(legacy ["Old A", "Old B", "", "Older"])",
        "file icon icons/Spot.svg " + oracle::hex(svg),
        "file model_3d_head models/Head.dwg " + oracle::hex(FakeModelConverter::recordsOf("HEAD DRAWING")),
        "file model_3d_yoke models/Yoke.dwg " + oracle::hex(FakeModelConverter::recordsOf("YOKE DRAWING")),
        "configuration " + oracle::hex(configuration),
        "image gobo_image gobos/Dots.png " + oracle::hex(dots),
    };
    // The file name is manufacturer, name and option joined by '-', with '-' for a missing option:
    // "Acme", "Spot 1", "-" gives "Acme-Spot 1--".
    EXPECT_EQ(describe(dir_.file("Acme-Spot 1--.ZoPBin")), expected);
    // All three drawings reach the converter, including the one whose output is then left out.
    EXPECT_EQ(converter_->drawings, (std::vector<std::string>{"HEAD DRAWING", "YOKE DRAWING", "BAD DRAWING"}));

    // What was left out is said, one line each; nothing else is logged.
    ASSERT_EQ(log_.lines().size(), 2u) << testing::PrintToString(log_.lines());
    EXPECT_NE(log_.lines()[0].find("models/Broken.dwg"), std::string::npos) << log_.lines()[0];
    EXPECT_NE(log_.lines()[1].find("gobos/Missing.png"), std::string::npos) << log_.lines()[1];
}

// Which lists a binary profile holds, for profiles with and without files and configurations.
TEST_F(BinaryProfile, ListsArePresentOnlyWithSomethingInThem) {
    // Real files outside the dictionary, named by absolute path. If the bundler read the disk,
    // they would turn up in the lists.
    oracle::TempDir outside;
    ASSERT_TRUE(oracle::writeFile(outside.file("secret.svg"), std::string("<svg>on disk only</svg>")));
    ASSERT_TRUE(oracle::writeFile(outside.file("secret.png"), std::string("disk image")));
    const std::string secretIcon = outside.file("secret.svg");
    const std::string secretImage = outside.file("secret.png");
    const std::string confFormat06 = R"(<configuration format="0.6" mod_date="2009-07-20T14:05:09+00:00"/>)";

    // The profile key is always "p/P.ZoCtrl", so relative paths resolve under "p/".
    struct Case {
        const char* name;
        std::string body;                                        // inside the profile element
        std::vector<std::pair<std::string, std::string>> files;  // besides the profile "p/P.ZoCtrl"
        std::vector<std::string> expected;  // keys line, then file, configuration and image lines
        std::size_t logLines;               // one for each file left out
    };
    const std::string conf = std::string(kConfiguration) + "</configuration>";
    const std::string confWithSecret = std::string(kConfiguration) + "<value gobo_image=\"" + secretImage + "\"/></configuration>";
    // Each list (key 12 for files, 17 for the configuration) appears only when it holds something.
    // An empty path is not a reference, so it is not logged. A missing, empty or unconverted file
    // is logged and skipped. "/c.xml" for the configuration still resolves under "p/", while an
    // icon path starting with '/' is a key as it stands. "../i.svg" becomes "p/../i.svg", which
    // the dictionary lacks.
    const std::vector<Case> cases = {
        {"nothing referenced", "", {}, {"keys 1,2,4,30"}, 0},
        {"empty paths name no file", R"(<patch icon="" default_configuration=""/><info_3d model_3d_head=""/>)", {},
         {"keys 1,2,4,30"}, 0},
        {"referenced files all missing", R"(<patch icon="i.svg"/><info_3d model_3d_head="h.dwg"/>)", {},
         {"keys 1,2,4,30"}, 2},
        {"only a model that does not convert", R"(<info_3d model_3d_whole="w.dwg"/>)", {{"p/w.dwg", "BAD"}},
         {"keys 1,2,4,30"}, 1},
        {"an empty icon file", R"(<patch icon="i.svg"/>)", {{"p/i.svg", ""}}, {"keys 1,2,4,30"}, 1},
        {"configuration without gobo images", R"(<patch default_configuration="c.xml"/>)", {{"p/c.xml", conf}},
         {"keys 1,2,4,30,17", "configuration " + oracle::hex(conf)}, 0},
        {"configuration that is not one", R"(<patch default_configuration="c.xml"/>)", {{"p/c.xml", confFormat06}},
         {"keys 1,2,4,30"}, 1},
        {"configuration missing", R"(<patch default_configuration="c.xml"/>)", {}, {"keys 1,2,4,30"}, 1},
        {"configuration named from the top", R"(<patch default_configuration="/c.xml"/>)", {{"p/c.xml", conf}},
         {"keys 1,2,4,30,17", "configuration " + oracle::hex(conf)}, 0},
        {"absolute path looked up as it stands", R"(<patch icon="/abs/i.svg"/>)", {{"/abs/i.svg", "<svg/>"}},
         {"keys 1,2,4,30,12", "file icon /abs/i.svg " + oracle::hex(std::string("<svg/>"))}, 0},
        {"files on disk are never read", "<patch icon=\"" + secretIcon + "\" default_configuration=\"c.xml\"/>",
         {{"p/c.xml", confWithSecret}}, {"keys 1,2,4,30,17", "configuration " + oracle::hex(confWithSecret)}, 2},
        {"parent folder not resolved", R"(<patch icon="../i.svg"/>)", {{"i.svg", "<svg/>"}}, {"keys 1,2,4,30"}, 1},
    };
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        ArchiveDictionary files;
        files.set("p/P.ZoCtrl", bytesValue(profileXml(R"(manufacturer="M" name="N")", c.body)));
        for (const auto& [key, bytes] : c.files) files.set(key, bytesValue(bytes));
        // Cleared per case, so each expected count covers only that case's build.
        log_.clear();
        paths.push_back(build("p/P.ZoCtrl", files, "case" + std::to_string(i) + ".ZoPBin"));
        ASSERT_FALSE(paths.back().empty()) << c.name;
        EXPECT_EQ(log_.lines().size(), c.logLines) << c.name << testing::PrintToString(log_.lines());
    }
    // All cases are read in one python run, and each is found by its "caseN.ZoPBin" name.
    const auto described = describeAll(paths);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        std::vector<std::string> lines;
        for (const std::string& line : described.at("case" + std::to_string(i) + ".ZoPBin")) {
            // Keeps the list lines and any "error" line, so a file the reader rejects fails with
            // its reason instead of an empty list.
            if (line.rfind("keys ", 0) == 0 || line.rfind("file ", 0) == 0 || line.rfind("configuration ", 0) == 0 ||
                line.rfind("image ", 0) == 0 || line.rfind("error", 0) == 0)
                lines.push_back(line);
        }
        EXPECT_EQ(lines, cases[i].expected) << cases[i].name;
    }
}

// Each stored value is seconds since 1904 cut toward zero and wrapped to 32 bits. For example,
// 1248091200 + 2082844800 = 3330936000. 2212122496 + 2082844800 = 2^32 wraps to 0, and -1 wraps to
// 4294967295. Fractions cut toward zero: -0.5 gives 0, and 1451692800.5 gives 1451692800.
TEST_F(BinaryProfile, DatesCountSecondsSince1904TruncatedTowardZero) {
    struct Case {
        const char* when;
        double seconds1970;
        std::uint32_t stored;
    };
    const Case cases[] = {
        {"2009-07-20T12:00:00Z", 1248091200.0, 3330936000u},
        {"1904-01-01T00:00:00Z", -2082844800.0, 0u},
        {"2001-01-01T00:00:00Z", 978307200.0, 3061152000u},
        {"2040-02-06T06:28:15Z, the last exact date", 2212122495.0, 4294967295u},
        {"2040-02-06T06:28:16Z wraps", 2212122496.0, 0u},
        {"1903-12-31T23:59:59Z wraps", -2082844801.0, 4294967295u},
        {"1950-01-01T00:00:00.5Z (before 1970)", -631151999.5, 1451692800u},
        {"1903-12-31T23:59:59.5Z rounds toward 1904", -2082844800.5, 0u},
        {"2009-07-20T12:00:00.75Z", 1248091200.75, 3330936000u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BinaryProfileFormat::dateValue(platform::timeFromSecondsSince1970(c.seconds1970)), c.stored)
            << c.when;
}

// The identity list and the file name come from the fixture identifier; only ASCII texts
// are stored, while the file name keeps every character.
TEST_F(BinaryProfile, IdentityAndFileName) {
    // The identity line is the third reader line, after the header and keys lines. A non-ASCII
    // manufacturer drops key 27 from the identity, yet its UTF-8 bytes stay in the file name.
    // Names made only of dots are still written as given.
    struct Case {
        const char* name;
        std::string root;
        std::string fileName;
        std::string identity;
    };
    const Case cases[] = {
        {"no option", R"(manufacturer="Acme" name="Spot 1")", "Acme-Spot 1--.ZoPBin", "identity 27=Acme 28=Spot 1 29=-"},
        {"an option", R"(manufacturer="Acme" name="Wash" option="Mode 2")", "Acme-Wash-Mode 2.ZoPBin",
         "identity 27=Acme 28=Wash 29=Mode 2"},
        {"accented manufacturer", "manufacturer=\"\xC3\x84kme\" name=\"Spot\"", "\xC3\x84kme-Spot--.ZoPBin",
         "identity 28=Spot 29=-"},
        {"dots only", R"(manufacturer=".." name=".")", "..-.--.ZoPBin", "identity 27=.. 28=. 29=-"},
    };
    std::vector<std::string> paths;
    for (const Case& c : cases) {
        ArchiveDictionary files;
        files.set("P.ZoCtrl", bytesValue(profileXml(c.root)));
        ASSERT_TRUE(bundler_.writeBinaryProfileAt(dir_.path().string(), "P.ZoCtrl", files)) << c.name;
        paths.push_back(dir_.file(c.fileName));
    }
    const auto described = describeAll(paths);
    for (const Case& c : cases) {
        const auto found = described.find(c.fileName);
        ASSERT_NE(found, described.end()) << c.name;
        ASSERT_GE(found->second.size(), 3u) << c.name;
        EXPECT_EQ(found->second[2], c.identity) << c.name;
    }
    // None of these profiles references a file, so nothing should be logged.
    EXPECT_TRUE(log_.lines().empty()) << testing::PrintToString(log_.lines());
}

TEST_F(BinaryProfile, TalvikIsLoggedAndChangesNothingElse) {
    ArchiveDictionary files;
    files.set("T.ZoCtrl", bytesValue(profileXml(R"(manufacturer="Acme" name="Talvik")")));
    ASSERT_TRUE(bundler_.writeBinaryProfileAt(dir_.path().string(), "T.ZoCtrl", files));
    // The Talvik name adds just this log line, and the lists and identity stay as for any other
    // profile.
    EXPECT_EQ(log_.lines(), std::vector<std::string>{"Talvik Bundle Found"});
    const std::vector<std::string> lines = describe(dir_.file("Acme-Talvik--.ZoPBin"));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], "keys 1,2,4,30");
    EXPECT_EQ(lines[2], "identity 27=Acme 28=Talvik 29=-");
}

// Profiles that cannot give a binary profile: nothing is written, the caller hears of it,
// and the log says why.
TEST_F(BinaryProfile, RefusedProfilesWriteNothing) {
    // Each case fails with one log line and an empty folder: an older format, no mod_date, bad or
    // empty XML, and a slash in the manufacturer or option.
    const struct {
        const char* name;
        std::string xml;
    } cases[] = {
        {"format 0.5", "<profile format=\"0.5\" manufacturer=\"A\" name=\"B\" mod_date=\"2009-07-20T14:05:09+00:00\"/>"},
        {"no date", "<profile format=\"0.7\" manufacturer=\"A\" name=\"B\"/>"},
        {"not XML", "<profile format="},
        {"empty", ""},
        {"four identifier parts", profileXml(R"(manufacturer="A/B" name="C")")},
        {"a slash in the option", profileXml(R"(manufacturer="A" name="C" option="x/y")")},
    };
    for (const auto& c : cases) {
        log_.clear();
        ArchiveDictionary files;
        files.set("P.ZoCtrl", bytesValue(c.xml));
        EXPECT_FALSE(bundler_.writeBinaryProfileAt(dir_.path().string(), "P.ZoCtrl", files)) << c.name;
        EXPECT_EQ(log_.lines().size(), 1u) << c.name;
        EXPECT_TRUE(std::filesystem::is_empty(dir_.path())) << c.name;
    }
    // A key that the dictionary lacks builds nothing either.
    ZoProfileXMLPeek peek = ZoProfileXMLPeek::initWithData(profileXml(R"(manufacturer="A" name="B")"));
    // A missing key builds nothing, even with a valid peek.
    EXPECT_FALSE(bundler_.buildBlobFromBundleKey("missing.ZoCtrl", peek, ArchiveDictionary()));
}

// A buffer that cannot grow part-way must not give a cut-short file.
TEST_F(BinaryProfile, AStreamThatCannotGrowGivesNoFile) {
    // Static, so the captureless lambda can reach it and still convert to a plain allocation
    // function.
    static int allocations;
    allocations = 0;
    // The first allocation succeeds and every later one fails. The 8000 plain icon bytes force the
    // buffer to grow, so the failure hits partway through writing.
    const auto previous = ZoOBufferStream::SetAllocateFunction([](std::size_t size) -> void* {
        return ++allocations >= 2 ? nullptr : std::malloc(size);
    });
    ArchiveDictionary files;
    files.set("P.ZoCtrl", bytesValue(profileXml(R"(manufacturer="A" name="B")", R"(<patch icon="i.png"/>)")));
    files.set("i.png", bytesValue(incompressible(8000, 3)));
    const bool written = bundler_.writeBinaryProfileAt(dir_.path().string(), "P.ZoCtrl", files);
    // Restored right after the write, before any check, so later tests allocate normally.
    ZoOBufferStream::SetAllocateFunction(previous);
    EXPECT_GE(allocations, 2);
    EXPECT_FALSE(written);
    EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
    EXPECT_EQ(log_.lines().size(), 1u) << testing::PrintToString(log_.lines());

    // Given memory, the same profile is written whole.
    EXPECT_TRUE(bundler_.writeBinaryProfileAt(dir_.path().string(), "P.ZoCtrl", files));
    // With memory available the icon is stored, so the keys line gains the file list, 12.
    EXPECT_EQ(describe(dir_.file("A-B--.ZoPBin")).at(1), "keys 1,2,4,30,12");
}

TEST_F(BinaryProfile, AWriteErrorIsLoggedWithThePath) {
    ArchiveDictionary files;
    files.set("P.ZoCtrl", bytesValue(profileXml(R"(manufacturer="A" name="B")")));
    const std::string missingFolder = dir_.file("no/such/folder");
    EXPECT_FALSE(bundler_.writeBinaryProfileAt(missingFolder, "P.ZoCtrl", files));
    // The log names the full target path: the given folder, then '/', then the profile's file
    // name.
    EXPECT_EQ(log_.lines(), std::vector<std::string>{"Error writing Binary Profile: " + missingFolder + "/A-B--.ZoPBin"});
}

TEST(BinaryProfileNames, NamesFromFileContentsArePlainNames) {
    // Slashes and NUL become '_', so a name taken from file contents stays a single entry in the
    // target folder. A name of "", "." or ".." converts to false.
    EXPECT_EQ(BinaryProfileFormat::plainFileName("../../etc/x"), ".._.._etc_x");
    EXPECT_EQ(BinaryProfileFormat::plainFileName(std::string("a\0b", 3)), "a_b");
    EXPECT_EQ(BinaryProfileFormat::plainFileName("/"), "_");
    EXPECT_EQ(BinaryProfileFormat::plainFileName("-.ZoQpat"), "-.ZoQpat");
    for (const char* refused : {"", ".", ".."}) EXPECT_FALSE(BinaryProfileFormat::plainFileName(refused)) << refused;
}

TEST(BinaryProfileNames, LookupKeysJoinTheProfilesFolder) {
    const struct {
        const char* profileKey;
        const char* path;
        const char* key;
    } cases[] = {
        {"P.ZoCtrl", "i.svg", "i.svg"},
        {"a/b/P.ZoCtrl", "i.svg", "a/b/i.svg"},
        {"a/P.ZoCtrl", "icons//i.svg", "a/icons/i.svg"},
        {"a/P.ZoCtrl", "/abs/i.svg", "/abs/i.svg"},
        {"a/P.ZoCtrl", "../i.svg", "a/../i.svg"},
    };
    // The profile key's folder is joined to relative paths, and a doubled slash collapses to one.
    // Absolute paths stay as given, and ".." is kept as written.
    for (const auto& c : cases) EXPECT_EQ(BinaryProfileFormat::lookupKey(c.profileKey, c.path), c.key) << c.path;
    // The configuration is joined with the folder whatever the path's first character.
    EXPECT_EQ(BinaryProfileFormat::joinPath(BinaryProfileFormat::folderOfKey("a/P.ZoCtrl"), "/c.xml"), "a/c.xml");
    // With no folder, as for "P.ZoCtrl", the join leaves "/c.xml" unchanged.
    EXPECT_EQ(BinaryProfileFormat::joinPath(BinaryProfileFormat::folderOfKey("P.ZoCtrl"), "/c.xml"), "/c.xml");
}

} // namespace
