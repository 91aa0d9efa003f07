// Importing folder trees of bundles (made by our own bundle writer) into binary profiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BinaryProfileOracle.h"
#include "CommaDecimalLocale.h"
#include "FakeModelConverter.h"
#include "FixedClock.h"
#include "ImportTestSupport.h"
#include "PythonOracle.h"
#include "bundle/ZoZazuduzUzovoru.h"
#include "platform/Clock.h"
#include "platform/SystemLog.h"

namespace fs = std::filesystem;
using platform::ArchiveBytes;
using platform::ArchiveDictionary;
using platform::ArchiveValue;

namespace {

using importtest::bytesValue;
using importtest::kNow1970;

// Reads a tests/data file as text; callers wrap it with bytesValue before it goes into a bundle.
std::string fixture(const std::string& path) { return importtest::fixtureText(path); }

// The body is placed after the chronicle, so callers add patch or info_3d elements there. The
// format defaults to 0.7; the tests pass 0.5 for a profile the import rejects and 0.65 for one it
// must read under a comma locale.
std::string profileXml(const std::string& manufacturer, const std::string& name, const std::string& body = "",
                       const std::string& format = "0.7") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<profile format=\"" + format + "\" manufacturer=\"" +
           manufacturer + "\" name=\"" + name + "\"><chronicle mod_date=\"2009-07-20T14:05:09+00:00\"/>" + body +
           "</profile>\n";
}

// The manufacturer and name become the copy's file name, for example "Acme" and "Quad" give
// Acme-Quad.ZoQpat. With withDevice false there is no compound device, and acmeBundle's
// Empty.ZoQpat built that way gets no copy in the destination.
std::string quickPatchXml(const std::string& manufacturer, const std::string& fixtureName, bool withDevice) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quick_patch name=\"" + fixtureName + "\" manufacturer=\"" +
           manufacturer + "\" format=\"0.7\"><chronicle mod_date=\"2009-07-20T14:05:09+00:00\"/>" +
           (withDevice ? "<compound_device name=\"Q\"><device option=\"A\" channel_offset=\"0\" dmx_offset=\"0\"/>"
                         "</compound_device>"
                       : "") +
           "</quick_patch>\n";
}

// The bytes of a bundle holding these files, as our bundle writer makes it.
ArchiveBytes bundleBytes(const ArchiveDictionary& files) {
    // Returns an optional; on failure the test is marked failed but goes on with empty bytes.
    const auto bytes = ZoZazuduzUzovoru::bundleResourceDictionary(files, "Test");
    // EXPECT rather than ASSERT because ASSERT_ macros only work in functions returning void.
    EXPECT_TRUE(bytes);
    return bytes ? *bytes : ArchiveBytes();
}

// Creates the parent folders first, so nested paths such as sub/deeper/b.ZoProf can be written.
// The ASSERT here returns only from this helper, not from the calling test.
void writeBundle(const fs::path& path, const ArchiveDictionary& files) {
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(oracle::writeFile(path.string(), bundleBytes(files))) << path;
}

// A bundle holding a single profile at its root, under "<name>.ZoCtrl".
ArchiveDictionary oneProfile(const std::string& manufacturer, const std::string& name, const std::string& body = "") {
    ArchiveDictionary files;
    files.set(name + ".ZoCtrl", bytesValue(profileXml(manufacturer, name, body)));
    return files;
}

// Every file below a folder, by its path relative to the folder, sorted.
std::vector<std::string> filesBelow(const fs::path& folder) {
    std::vector<std::string> out;
    // The error_code form makes a missing folder give an empty list instead of throwing, and the
    // loop stops at the first error.
    std::error_code ec;
    // Folders are left out, so only files count. The plain iterator does not descend through
    // directory symlinks.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (!it->is_directory()) out.push_back(fs::relative(it->path(), folder).string());
    // Sorted so the comparisons do not depend on the order the file system lists entries in.
    std::sort(out.begin(), out.end());
    return out;
}

// Substring match, because log lines carry more text around the path or name being looked for.
bool anyLineHas(const std::vector<std::string>& lines, const std::string& text) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// Each test gets a fresh temporary folder, a captured log and a fixed clock. The destination lies
// two levels down and is not created beforehand, so an import has to make it.
class Import : public testing::Test {
protected:
    // Every import in these tests converts drawings by FakeModelConverter's rule: a drawing
    // starting with "BAD" fails, and any other becomes REC(...) records.
    void SetUp() override { bundler_.setModelConverter(converter_); }

    fs::path source() const { return dir_.path() / "source"; }
    fs::path destination() const { return dir_.path() / "out" / "binary"; }

    oracle::TempDir dir_;
    std::shared_ptr<FakeModelConverter> converter_ = std::make_shared<FakeModelConverter>();
    ZoZazuduzUzovoru bundler_;
    platform::ScopedLogCapture log_;
    FixedClock clock_{kNow1970};
};

// The Acme bundle of the tests: a profile in a folder with its icon, models and configuration,
// a second profile, a quick patch with compound devices, one without, and another file.
ArchiveDictionary acmeBundle() {
    // The Spot profile fixture refers to gobos/Missing.png, which is deliberately absent, next to
    // Dots.png, which is present. Broken.dwg starts with "BAD" so the fake converter refuses it.
    // readme.txt has no profile or quick-patch extension.
    ArchiveDictionary files;
    files.set("Acme/Acme Spot.ZoCtrl", bytesValue(fixture("import/Acme Spot.ZoCtrl")));
    files.set("Acme/icons/Spot.svg", bytesValue(fixture("import/Spot.svg")));
    files.set("Acme/config/Spot.xml", bytesValue(fixture("import/Spot.xml")));
    files.set("Acme/gobos/Dots.png", bytesValue("dots"));
    files.set("Acme/models/Head.dwg", bytesValue("HEAD"));
    files.set("Acme/models/Yoke.dwg", bytesValue("YOKE"));
    files.set("Acme/models/Broken.dwg", bytesValue("BAD"));
    files.set("Beta Wash.ZoCtrl", bytesValue(profileXml("Beta", "Wash")));
    files.set("Acme Quad.ZoQpat", bytesValue(fixture("bundle/Acme Quad.ZoQpat")));
    files.set("Empty.ZoQpat", bytesValue(quickPatchXml("M", "Empty", false)));
    files.set("readme.txt", bytesValue("not imported"));
    return files;
}

TEST_F(Import, ATreeOfBundlesGivesOneBinaryProfilePerProfile) {
    // Only a.ZoProf, sub/deeper/b.ZoProf and folder.ZoProf/e.ZoProf should be imported. The .svn
    // and .rtfd folders, the lower-case extension and the folder reached through the symlink give
    // nothing.
    writeBundle(source() / "a.ZoProf", acmeBundle());
    writeBundle(source() / "sub" / "deeper" / "b.ZoProf", oneProfile("Gamma", "Par"));
    writeBundle(source() / ".svn" / "c.ZoProf", oneProfile("Hidden", "Svn"));
    writeBundle(source() / "notes.rtfd" / "d.ZoProf", oneProfile("Hidden", "Rtfd"));
    writeBundle(source() / "folder.ZoProf" / "e.ZoProf", oneProfile("Inner", "E"));
    writeBundle(source() / "lower.zoprof", oneProfile("Lower", "Case"));
    writeBundle(dir_.path() / "elsewhere" / "f.ZoProf", oneProfile("Linked", "F"));
    fs::create_directory_symlink(dir_.path() / "elsewhere", source() / "link");
    // Drops lines logged while the bundles were built, so the count below covers only the import.
    log_.clear();

    EXPECT_TRUE(bundler_.importProfileBundles(source().string(), destination().string()));
    // Profiles are named "<manufacturer>-<name>--.ZoPBin", with "Spot 1" taken from the fixture.
    // Empty.ZoQpat, which has no compound device, gets no copy.
    EXPECT_EQ(filesBelow(destination()),
              (std::vector<std::string>{"Acme-Spot 1--.ZoPBin", "Acme-Spot 1.ZoQpat", "Beta-Wash--.ZoPBin",
                                        "Gamma-Par--.ZoPBin", "Inner-E--.ZoPBin"}));
    // The quick patch is copied byte for byte, under the name its contents give.
    EXPECT_EQ(oracle::readFile((destination() / "Acme-Spot 1.ZoQpat").string()),
              oracle::readFile(std::string(TINDRA_TEST_DATA) + "/bundle/Acme Quad.ZoQpat"));

    // The profile's models are the records of its drawings; the drawing that did not convert
    // is left out, and so is the gobo image the bundle lacks: one log line each, no other.
    const auto r = oracle::readBinaryProfiles(dir_, {(destination() / "Acme-Spot 1--.ZoPBin").string()});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("\nkeys 1,2,4,30,12,17\n"), std::string::npos) << r.output;
    // The fake converter's blob data is exactly recordsOf("HEAD"), so the stored record bytes can
    // be compared as hex.
    EXPECT_NE(r.output.find("\nfile model_3d_head models/Head.dwg " + oracle::hex(FakeModelConverter::recordsOf("HEAD")) + "\n"),
              std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\nfile model_3d_yoke models/Yoke.dwg " + oracle::hex(FakeModelConverter::recordsOf("YOKE")) + "\n"),
              std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Broken.dwg"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\nimage gobo_image gobos/Dots.png " + oracle::hex(std::string("dots")) + "\n"), std::string::npos)
        << r.output;
    // Exactly two lines: the refused drawing and the missing gobo. Neither stops the profile from
    // being written.
    ASSERT_EQ(log_.lines().size(), 2u) << testing::PrintToString(log_.lines());
    EXPECT_TRUE(anyLineHas(log_.lines(), "models/Broken.dwg"));
    EXPECT_TRUE(anyLineHas(log_.lines(), "gobos/Missing.png"));
}

TEST_F(Import, BadBundlesAreSkippedWithALogLineAndTheRestGoesOn) {
    // One good bundle goes on disk so the import is seen to continue past the damaged ones. A
    // second good bundle is kept in memory as raw material for the damaged copies.
    writeBundle(source() / "good.ZoProf", oneProfile("Good", "One"));
    const ArchiveBytes good = bundleBytes(oneProfile("Good", "Two"));

    // A bundle without a bill of materials: header, block 100, block 101, end marker.
    auto word = [](ArchiveBytes& out, std::uint32_t v) {
        // Appends v as four little-endian bytes.
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    // Keeps the 16-byte header, then copies block by block.
    ArchiveBytes noBom(good.begin(), good.begin() + 16);
    std::size_t at = 16;
    // Each block is a 4-byte little-endian id and a 4-byte length, followed by that many bytes; id
    // 0 ends the list. Every block except 102 is copied.
    while (at + 8 <= good.size()) {
        const std::uint32_t id = good[at] | good[at + 1] << 8 | good[at + 2] << 16 | static_cast<std::uint32_t>(good[at + 3]) << 24;
        if (id == 0) break;
        const std::uint32_t length =
            good[at + 4] | good[at + 5] << 8 | good[at + 6] << 16 | static_cast<std::uint32_t>(good[at + 7]) << 24;
        if (id != 102) noBom.insert(noBom.end(), good.begin() + static_cast<std::ptrdiff_t>(at),
                                    good.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
        at += 8 + length;
    }
    // Closes the copy with a zero id as its end marker.
    word(noBom, 0);
    ArchiveBytes wrongMagic = good;
    wrongMagic[0] = 'X';
    // For a size of N, bytes N-30 through N-5 are flipped, which is 26 bytes inside the compressed
    // dictionary.
    ArchiveBytes damagedDictionary = good;  // block 101 is the last block: its zlib stream ends 4 bytes before the end
    for (std::size_t i = damagedDictionary.size() - 30; i < damagedDictionary.size() - 4; ++i) damagedDictionary[i] ^= 0x5A;
    const struct {
        const char* name;
        ArchiveBytes bytes;
    } damaged[] = {
        {"empty.ZoProf", {}},
        {"magic.ZoProf", wrongMagic},
        {"cut.ZoProf", ArchiveBytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2))},
        {"nobom.ZoProf", noBom},
        {"dictionary.ZoProf", damagedDictionary},
    };
    for (const auto& d : damaged) ASSERT_TRUE(oracle::writeFile((source() / d.name).string(), d.bytes));
    ArchiveDictionary notProfile;
    // Format 0.5 is expected to be rejected, with a log line naming Old.ZoCtrl.
    notProfile.set("Old.ZoCtrl", bytesValue(profileXml("Old", "Format", "", "0.5")));
    writeBundle(source() / "notprofile.ZoProf", notProfile);
    // A missing icon is logged, but the profile is still written, as Missing-Icon in the listing
    // below shows.
    writeBundle(source() / "missing.ZoProf", oneProfile("Missing", "Icon", R"(<patch icon="gone.svg"/>)"));
    log_.clear();

    EXPECT_TRUE(bundler_.importProfileBundles(source().string(), destination().string()));
    EXPECT_EQ(filesBelow(destination()), (std::vector<std::string>{"Good-One--.ZoPBin", "Missing-Icon--.ZoPBin"}));
    // Seven lines: one per damaged file (five), one for the old format and one for the missing
    // icon.
    EXPECT_EQ(log_.lines().size(), 7u) << testing::PrintToString(log_.lines());
    for (const auto& d : damaged) {
        EXPECT_TRUE(anyLineHas(log_.lines(), (source() / d.name).string())) << d.name;
        // Importing a damaged bundle on its own must also report failure.
        EXPECT_FALSE(bundler_.importProfileBundle((source() / d.name).string(), destination().string())) << d.name;
    }
    EXPECT_TRUE(anyLineHas(log_.lines(), "Old.ZoCtrl"));
    EXPECT_TRUE(anyLineHas(log_.lines(), "gone.svg"));
}

TEST_F(Import, AFileThatCannotBeWrittenFailsTheImportButNotTheOtherFiles) {
    ArchiveDictionary files = oneProfile("Fine", "One");
    // A name of 300 characters makes the output file name too long to create.
    files.set("Long.ZoCtrl", bytesValue(profileXml("Long", std::string(300, 'n'))));  // a name past the file system's limit
    writeBundle(source() / "a.ZoProf", files);
    log_.clear();
    // One unwritable profile makes the whole import return false, yet Fine-One is still written.
    EXPECT_FALSE(bundler_.importProfileBundles(source().string(), destination().string()));
    EXPECT_EQ(filesBelow(destination()), std::vector<std::string>{"Fine-One--.ZoPBin"});
    EXPECT_EQ(log_.lines(), std::vector<std::string>{"Error writing Binary Profile: " + destination().string() + "/Long-" +
                                                     std::string(300, 'n') + "--.ZoPBin"});
    // The single-bundle import also reports the failed write.
    EXPECT_FALSE(bundler_.importProfileBundle((source() / "a.ZoProf").string(), destination().string()));
}

TEST_F(Import, TheLaterProfileOfTheSameIdentifierReplacesTheEarlier) {
    ArchiveDictionary files;
    // Both profiles share manufacturer and name, and therefore one output file. b/ follows a/, and
    // its icon must be the one stored.
    files.set("a/P.ZoCtrl", bytesValue(profileXml("Same", "Id", R"(<patch icon="i.svg"/>)")));
    files.set("a/i.svg", bytesValue("<svg>first</svg>"));
    files.set("b/P.ZoCtrl", bytesValue(profileXml("Same", "Id", R"(<patch icon="i.svg"/>)")));
    files.set("b/i.svg", bytesValue("<svg>second</svg>"));
    writeBundle(source() / "a.ZoProf", files);
    fs::create_directories(destination());
    ASSERT_TRUE(bundler_.importProfileBundle((source() / "a.ZoProf").string(), destination().string()));
    EXPECT_EQ(filesBelow(destination()), std::vector<std::string>{"Same-Id--.ZoPBin"});
    const auto r = oracle::readBinaryProfiles(dir_, {(destination() / "Same-Id--.ZoPBin").string()});
    EXPECT_NE(r.output.find("file icon i.svg " + oracle::hex(std::string("<svg>second</svg>"))), std::string::npos) << r.output;
}

// Quick-patch names come from the files' contents: they are plain names in the destination.
TEST_F(Import, QuickPatchCopiesStayInTheDestination) {
    ArchiveDictionary files;
    // Slashes in the manufacturer or name are turned into '_', so "../../escape" and "x/y" give
    // .._.._escape-x_y.ZoQpat. Names made only of dots give ..-..ZoQpat.
    files.set("escape.ZoQpat", bytesValue(quickPatchXml("../../escape", "x/y", true)));
    files.set("dots.ZoQpat", bytesValue(quickPatchXml("..", ".", true)));
    writeBundle(source() / "q.ZoProf", files);
    fs::create_directories(destination());
    ASSERT_TRUE(bundler_.importProfileBundle((source() / "q.ZoProf").string(), destination().string()));
    EXPECT_EQ(filesBelow(destination()), (std::vector<std::string>{"..-..ZoQpat", ".._.._escape-x_y.ZoQpat"}));
    // Three files under the temporary folder: the bundle and the two copies. Nothing was written
    // above the destination.
    EXPECT_EQ(filesBelow(dir_.path()).size(), 3u) << testing::PrintToString(filesBelow(dir_.path()));
}

TEST_F(Import, PathsStartingWithATildeAreInTheHomeFolder) {
    const char* home = std::getenv("HOME");
    // Keeps whether HOME was set at all, so an unset HOME is unset again afterwards rather than
    // set to empty.
    const std::optional<std::string> savedHome = home ? std::optional<std::string>(home) : std::nullopt;
    ::setenv("HOME", dir_.path().c_str(), 1);
    writeBundle(source() / "a.ZoProf", oneProfile("Home", "Made"));
    // "~" expands to HOME, so these paths name source() and destination().
    const bool imported = bundler_.importProfileBundles("~/source", "~/out/binary");
    // Removes the first result so the single-bundle import below must write it again.
    fs::remove_all(destination() / "Home-Made--.ZoPBin");
    const bool one = bundler_.importProfileBundle("~/source/a.ZoProf", "~/out/binary");
    // HOME is restored before any check, so the environment is back to its old state even when an
    // expectation fails.
    if (savedHome) ::setenv("HOME", savedHome->c_str(), 1);
    else ::unsetenv("HOME");
    EXPECT_TRUE(imported);
    EXPECT_TRUE(one);
    EXPECT_EQ(filesBelow(destination()), std::vector<std::string>{"Home-Made--.ZoPBin"});
}

TEST_F(Import, ADestinationThatIsNoFolderOrASourceThatIsMissingFails) {
    writeBundle(source() / "a.ZoProf", oneProfile("A", "B"));
    ASSERT_TRUE(oracle::writeFile(dir_.file("file"), std::string("a file")));
    log_.clear();
    // A regular file as destination, a path below a file, a missing source and an empty
    // destination each fail and log one line.
    EXPECT_FALSE(bundler_.importProfileBundles(source().string(), dir_.file("file")));
    EXPECT_FALSE(bundler_.importProfileBundles(source().string(), dir_.file("file") + "/below"));
    EXPECT_FALSE(bundler_.importProfileBundles(dir_.file("missing"), destination().string()));
    EXPECT_FALSE(bundler_.importProfileBundles(source().string(), ""));
    EXPECT_EQ(log_.lines().size(), 4u) << testing::PrintToString(log_.lines());
    EXPECT_FALSE(bundler_.importProfileBundle((source() / "a.ZoProf").string(), ""));
}

// A converter that, like the drawing conversion, sets the process locale from the environment.
class LocaleSettingConverter : public FakeModelConverter {
public:
    TRef<ZoBlob*> modelBlobFromDrawing(std::span<const std::uint8_t> drawing) override {
        // Takes the whole process locale from the environment before each conversion. Everything
        // read after the first drawing is therefore read under the comma-decimal locale.
        std::setlocale(LC_ALL, "");
        return FakeModelConverter::modelBlobFromDrawing(drawing);
    }
};

TEST_F(Import, NumbersReadTheSameAfterAConversionSwitchedToACommaDecimalLocale) {
    oracle::TempDir locales;
    CommaDecimalEnvironment environment(locales);
    ASSERT_TRUE(environment.built()) << "localedef could not build the test locale";

    // The first profile's model switches the locale; the profiles after it (format 0.65, a
    // configuration of format 0.70, and the quick patch) are read under it.
    ArchiveDictionary files;
    files.set("A.ZoCtrl", bytesValue(profileXml("First", "Model", R"(<info_3d model_3d_head="h.dwg"/>)")));
    files.set("h.dwg", bytesValue("HEAD"));
    files.set("B.ZoCtrl", bytesValue(profileXml("Second", "Format", R"(<patch default_configuration="c.xml"/>)", "0.65")));
    files.set("c.xml", bytesValue(R"(<configuration format="0.70" mod_date="2009-07-20T14:05:09+00:00"/>)"));
    files.set("q.ZoQpat", bytesValue(quickPatchXml("Acme", "Quad", true)));
    writeBundle(source() / "a.ZoProf", files);
    writeBundle(source() / "b.ZoProf", oneProfile("Third", "Bundle"));
    log_.clear();

    // Replaces the fake converter installed in SetUp for this test only.
    bundler_.setModelConverter(std::make_shared<LocaleSettingConverter>());
    EXPECT_TRUE(bundler_.importProfileBundles(source().string(), destination().string()));
    // The locale really was switched: a locale-dependent reading of "0.65" stops at the point.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    // Under a comma decimal point, strtod reads "0" and stops at '.', giving 0.0.
    EXPECT_EQ(std::strtod("0.65", nullptr), 0.0);

    EXPECT_EQ(filesBelow(destination()), (std::vector<std::string>{"Acme-Quad.ZoQpat", "First-Model--.ZoPBin",
                                                                   "Second-Format--.ZoPBin", "Third-Bundle--.ZoPBin"}));
    // No log lines: the 0.65 profile, the 0.70 configuration and the quick patch were all read as
    // in the C locale.
    EXPECT_TRUE(log_.lines().empty()) << testing::PrintToString(log_.lines());
    const auto r = oracle::readBinaryProfiles(dir_, {(destination() / "Second-Format--.ZoPBin").string()});
    EXPECT_NE(r.output.find("\nkeys 1,2,4,30,17\n"), std::string::npos) << r.output;
}

} // namespace
