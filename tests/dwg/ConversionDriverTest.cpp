// The conversion driver: failures and what it prints, the temporary drawing, the lock, the
// locale, and whole ezdxf drawings read back by an independent python reader.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "BlobOracle.h"
#include "ConversionTestSupport.h"
#include "DxfOracle.h"
#include "KitTestSupport.h"
#include "PythonOracle.h"
#include "bundle/ZoProfileQLGenerator.h"
#include "bundle/ZoProfileXMLPeek.h"
#include "platform/Clock.h"
#include "platform/Numbers.h"

namespace {

using namespace convtest;

// TINDRA_TEST_DATA must be defined for the build; it names the folder holding the test drawings.
std::string dataFile(const char* name) { return std::string(TINDRA_TEST_DATA) + "/dwg/" + name; }

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    // Remembers whether the variable was set and its old value, then sets it, or unsets it when
    // value is null.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old, had_ = true;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    // Restores the old value, or removes the variable if it was not set before, so each test
    // leaves the environment as it found it.
    ~ScopedEnv() {
        if (had_) setenv(name_.c_str(), old_.c_str(), 1);
        else unsetenv(name_.c_str());
    }

private:
    std::string name_, old_;
    bool had_ = false;
};

// Each failing drawing must print exactly its message and, except for the assertion cases, produce
// no blob. An assertion is printed but the conversion still completes with a blob. After every
// case a plain scripted line must convert silently, showing that no failure leaves state behind.
TEST(ConversionFailures, PrintTheirMessageGiveNoBlobAndLeaveTheNextConversionWorking) {
    const struct {
        const char* what;
        std::string drawing;
        std::string output;  // "*" stands for the temporary file's path
        bool blob;
    } cases[] = {
        {"empty file", "", "\nException Caught: Unexpected end of file\n", false},
        {"no drawing", "just some text\n", "\nException Caught: * is not a drawing this build can read\n", false},
        {"binary DWG", std::string("AC1015\0\0\0\0\0\0\x01\x02", 14), "\nException Caught: *: DWG drawings cannot be read by this build\n", false},
        {"broken DXF", "0\nSECTION\n2\nENTITIES\nx\n", "\nException Caught: Invalid DXF drawing: line 5: a group code is no number\n", false},
        {"kit error", scripted("fail read kiterror\n"), "\nException Caught: Scripted kit error at read time\n", false},
        {"kit error drawing", scripted("line 0 0 0 1 1 1\nfail draw kiterror\n"), "\nException Caught: Scripted kit error at draw time\n", false},
        {"int", scripted("fail read int\n"), "\nUnknown Exception Caught\n", false},
        {"int drawing", scripted("fail draw int\n"), "\nUnknown Exception Caught\n", false},
        {"standard exception", scripted("fail draw std\n"), "\nUnknown Exception Caught\n", false},
        {"no database", scripted("fail read nodb\n"), "", false},
        {"assertion", scripted("fail read assert\nline 0 0 0 1 1 1\n"),
         "\nAssertion Failed: scripted assertion at read time\nfile: scripted drawing\nline: 1\n", true},
        {"assertion drawing", scripted("fail draw assert\n"),
         "\nAssertion Failed: scripted assertion at draw time\nfile: scripted drawing\nline: 1\n", true},
    };
    for (const auto& c : cases) {
        const Conversion got = convert(c.drawing);
        EXPECT_EQ(static_cast<bool>(got.blob), c.blob) << c.what;
        // A "*" splits the expected text in two. For the "no drawing" case the output must start
        // with "\nException Caught: " and end with " is not a drawing this build can read\n".
        // Requiring the output to be longer than the pattern ensures a non-empty path sits between
        // the two parts.
        const std::size_t star = c.output.find('*');
        if (star == std::string::npos) {
            EXPECT_EQ(got.output, c.output) << c.what;
        } else {
            // rfind at position 0 matches only at the start, so it serves as a starts-with test.
            EXPECT_EQ(got.output.rfind(c.output.substr(0, star), 0), 0u) << c.what << ": " << got.output;
            EXPECT_TRUE(got.output.size() > c.output.size() &&
                        got.output.compare(got.output.size() - (c.output.size() - star - 1), std::string::npos,
                                           c.output.substr(star + 1)) == 0)
                << c.what << ": " << got.output;
        }
        const Conversion next = convert(scripted("line 0 0 0 1 1 1\n"));
        EXPECT_TRUE(next.blob) << "after " << c.what;
        EXPECT_EQ(next.output, "") << "after " << c.what;
    }
}

// Conversions print their failure to stdout, which is captured here; the message repeats the path
// that could not be opened.
TEST(ConversionFailures, AMissingFileByPath) {
    ::testing::internal::CaptureStdout();
    TRef<ZoBlob*> blob = DWGToBlob("/no/such/drawing.dwg", kDWGImport3D);
    EXPECT_FALSE(blob);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\nException Caught: Can't open file: /no/such/drawing.dwg\n");
}

// Both spellings of TMPDIR, with and without a trailing slash, are tried. A successful conversion,
// a kit error, a non-drawing and a missing database must each leave the folder empty.
TEST(TemporaryDrawing, IsAlwaysRemovedAndAMissingFolderGivesNoBlob) {
    oracle::TempDir dir;
    for (const std::string& tmp : {dir.path().string(), dir.path().string() + "/"}) {
        ScopedEnv env("TMPDIR", tmp.c_str());
        for (const std::string& drawing : {scripted("line 0 0 0 1 1 1\n"), scripted("fail read kiterror\n"),
                                           std::string("nonsense"), scripted("fail read nodb\n")}) {
            convert(drawing);
            EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << tmp << " " << drawing;
        }
    }
    // With TMPDIR naming a folder that does not exist, the conversion gives no blob and prints
    // nothing.
    ScopedEnv env("TMPDIR", (dir.path() / "missing").c_str());
    const Conversion c = convert(scripted("line 0 0 0 1 1 1\n"));
    EXPECT_FALSE(c.blob);
    EXPECT_EQ(c.output, "");
}

// Looks at the temporary folder when the kit reports an assertion while it reads the drawing.
struct FolderWatch {
    static void assertion(const char*, const char*, int) {
        for (const auto& e : std::filesystem::directory_iterator(std::getenv("TMPDIR"))) {
            modes.push_back(static_cast<int>(std::filesystem::status(e.path()).permissions()));
            names.push_back(e.path().filename().string());
        }
    }
    static inline std::vector<int> modes;
    static inline std::vector<std::string> names;
};

TEST(TemporaryDrawing, IsPrivateWhileTheKitReadsIt) {
    oracle::TempDir dir;
    ScopedEnv env("TMPDIR", dir.path().c_str());
    // Holding the conversion lock for the whole test keeps other conversions from running while
    // the process-wide assert handler is swapped.
    std::lock_guard<std::recursive_mutex> lock(DWGConversionLock());
    DWGDirect2Blob converter(1.0, kDWGImport3D);
    odSetAssertFunc(&FolderWatch::assertion);  // in place of the handler the converter installed
    const std::string drawing = scripted("fail read assert\n");
    TRef<ZoBlob*> blob = converter.CreateRenderable(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(drawing.data()), drawing.size()));
    // The handler is restored before any ASSERT can return early; otherwise later tests would run
    // with FolderWatch installed.
    odSetAssertFunc(&MyAssert);
    EXPECT_TRUE(blob);
    // Exactly one file exists during the read. It is readable and writable by its owner only and
    // ends in ".dwg", and it is gone once the conversion returns.
    ASSERT_EQ(FolderWatch::modes.size(), 1u);
    EXPECT_EQ(FolderWatch::modes[0], 0600);
    const std::string& name = FolderWatch::names[0];
    EXPECT_EQ(name.size() > 4 ? name.substr(name.size() - 4) : "", ".dwg");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// The blob's bytes without the stamp (sequence, store time) and the checksum over it.
std::vector<std::uint8_t> unstamped(const Conversion& c) {
    std::vector<std::uint8_t> b = c.bytes();
    if (b.size() >= 24) {
        std::fill(b.begin(), b.begin() + 2, 0);
        std::fill(b.begin() + 6, b.begin() + 12, 0);
    }
    return b;
}

// A model blob never passes the conversion's limit: a blob that just meets it is written as
// always, one byte less stops the conversion with a kit error and no blob.
TEST(ConversionLimits, AModelLargerThanTheLimitGivesNoBlobAndSaysWhy) {
    const std::string drawing = oracle::readText(dataFile("r12_all.dxf"));
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(drawing.data()), drawing.size());
    const auto convertWithin = [&](DWGImportType type, std::uint32_t limit) {
        DWGDirect2Blob converter(1.0, type);
        converter.setMaxBlobLength(limit);
        ::testing::internal::CaptureStdout();
        Conversion c;
        c.blob = converter.CreateRenderable(bytes);
        c.output = ::testing::internal::GetCapturedStdout();
        return c;
    };
    // A fresh converter starts with kMaxModelBlobLength as its limit.
    EXPECT_EQ(DWGDirect2Blob(1.0, kDWGImport3D).maxBlobLength(), kMaxModelBlobLength);
    for (const DWGImportType type : {kDWGImport3D, kDWGImport2D}) {
        const Conversion whole = convert(drawing, type);
        ASSERT_TRUE(whole.blob) << type;
        // The unlimited conversion's total length becomes the exact boundary tested below.
        const std::uint32_t total = whole.blob->GetHeader()->totalLength;
        ASSERT_GT(total, 1000u) << type;

        const Conversion within = convertWithin(type, total);
        EXPECT_EQ(unstamped(within), unstamped(whole)) << type;
        EXPECT_EQ(within.output, "") << type;
        // Every limit below the total fails with the same message naming that limit, from one byte
        // short down to 0.
        for (const std::uint32_t limit : {total - 1, total / 2, 100u, 0u}) {
            const Conversion over = convertWithin(type, limit);
            EXPECT_FALSE(over.blob) << type << " " << limit;
            EXPECT_EQ(over.output, "\nException Caught: The converted model would be larger than " +
                                       std::to_string(limit) + " bytes\n")
                << type << " " << limit;
        }
    }
}

// The single-threaded results are computed first. Each thread then converts its drawing three
// times, using different import types, while the other runs. Equal bytes show that no conversion's
// state leaked into the other's output.
TEST(ConversionLock, TwoThreadsGiveTheBytesOfOneAfterTheOther) {
    const std::string a = oracle::readText(dataFile("r2000_all.dxf"));
    const std::string b = oracle::readText(dataFile("r12_all.dxf"));
    const std::vector<std::uint8_t> aAlone = unstamped(convert(a));
    const std::vector<std::uint8_t> bAlone = unstamped(convert(b, kDWGImport2D));
    ASSERT_FALSE(aAlone.empty());
    ASSERT_FALSE(bAlone.empty());
    std::vector<std::uint8_t> aThread, bThread;
    std::thread first([&] {
        for (int i = 0; i < 3; ++i) {
            auto blob = DWGDataToBlob(std::span(reinterpret_cast<const std::uint8_t*>(a.data()), a.size()), kDWGImport3D);
            Conversion c;
            c.blob = blob;
            aThread = unstamped(c);
        }
    });
    std::thread second([&] {
        for (int i = 0; i < 3; ++i) {
            auto blob = DWGDataToBlob(std::span(reinterpret_cast<const std::uint8_t*>(b.data()), b.size()), kDWGImport2D);
            Conversion c;
            c.blob = blob;
            bThread = unstamped(c);
        }
    });
    first.join();
    second.join();
    EXPECT_EQ(aThread, aAlone);
    EXPECT_EQ(bThread, bAlone);
}

TEST(ConversionLocale, ACommaDecimalLocaleChangesNoByteAndNothingElseReadsNumbersThroughIt) {
    // setlocale's returned text may be overwritten by later calls, so it is copied into a string
    // at once.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    const std::string drawing = oracle::readText(dataFile("r2000_all.dxf"));
    const std::vector<std::uint8_t> plain = unstamped(convert(drawing));

    const std::string profile = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<profile format=\"0.65\" manufacturer=\"Acme\" "
                                "name=\"Spot\" mod_date=\"2009-07-20T14:05:09+00:00\"></profile>\n";
    platform::ArchiveDictionary files;
    files.set("Acme Spot.ZoCtrl", platform::ArchiveValue(platform::ArchiveBytes(profile.begin(), profile.end())));
    // Pinning the clock lets the two header pages, built before and after the locale change, be
    // compared byte for byte.
    const auto previousClock = platform::setClockSource([] { return platform::timeFromSecondsSince1970(1248098709.0); });
    const platform::ArchiveBytes pageBefore = ZoProfileQLGenerator::buildHeaderFromFiles(files, "B", "C", "U");

    std::vector<std::uint8_t> german;
    {
        ScopedEnv all("LC_ALL", "de_DE.UTF-8");
        german = unstamped(convert(drawing));
    }
    // The ASSERT below requires the process's numeric locale to be de_DE.UTF-8 after the
    // conversion. That puts the profile peek, the header build and formatDouble under a
    // comma-decimal locale.
    const std::string now = std::setlocale(LC_NUMERIC, nullptr);
    ZoProfileXMLPeek peek = ZoProfileXMLPeek::initWithData(profile);
    const bool isProfile = peek.parse() && peek.isProfile();
    const platform::ArchiveBytes pageAfter = ZoProfileQLGenerator::buildHeaderFromFiles(files, "B", "C", "U");
    const std::string formatted = platform::formatDouble(0.5);
    // Locale and clock are restored before any ASSERT can return early and leave them changed for
    // later tests.
    std::setlocale(LC_ALL, previous.c_str());
    platform::setClockSource(previousClock);

    ASSERT_EQ(now, "de_DE.UTF-8") << "the de_DE.UTF-8 locale is missing (scripts/setup makes it)";
    EXPECT_EQ(german, plain);
    EXPECT_TRUE(isProfile);
    EXPECT_EQ(pageAfter, pageBefore);
    // "0.5", not "0,5", shows formatDouble ignores the comma-decimal locale.
    EXPECT_EQ(formatted, "0.5");
}

// --- Whole drawings through the independent reader --------------------------------------------

class EzdxfConversion : public ::testing::TestWithParam<const char*> {};

TEST_P(EzdxfConversion, RecordsMatchTheKitsGeometryAndEzdxfsExtents) {
    const std::string path = dataFile(GetParam());
    const dxforacle::Reading drawing = dxforacle::read(path);
    ASSERT_TRUE(drawing.ok);

    ::testing::internal::CaptureStdout();
    // The conversion's printed output is captured only to keep it out of the test log.
    TRef<ZoBlob*> blob = DWGToBlob(path.c_str(), kDWGImport3D);
    ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(blob);
    oracle::TempDir dir;
    const std::string blobPath = dir.file("model.blob");
    {
        // The header starts the blob's contiguous bytes, so totalLength bytes from it form the
        // whole blob written to the file.
        const auto* p = reinterpret_cast<const std::uint8_t*>(blob->GetHeader());
        oracle::writeFile(blobPath, std::vector<std::uint8_t>(p, p + blob->GetHeader()->totalLength));
    }
    const std::vector<bloboracle::Line> lines = bloboracle::read(blobPath);
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines[0].kind, "header");
    // Expected values: class 0, subclass 0, version 255, index 1, a stored total equal to the
    // file's size, and a matching checksum.
    EXPECT_EQ(lines[0].values, (std::vector<double>{0, 0, 255, 1, static_cast<double>(blob->GetHeader()->totalLength),
                                                    static_cast<double>(blob->GetHeader()->totalLength), 1}));
    EXPECT_EQ(lines.back().kind, "end");

    // What the kit hands over for the same drawing.
    kittest::KitSession kit;
    // The same drawing is drawn through the kit directly. A polyline of n points counts n-1
    // segments, and each triangle counts once.
    OdDbDatabasePtr db = kit.services.readFile(path.c_str());
    const auto device = kittest::drawDatabase(db.get());
    std::size_t kitSegments = 0, kitTriangles = 0;
    for (const kittest::Piece& p : device->pieces) {
        if (p.kind == kittest::Piece::kPolyline && !p.points.empty()) kitSegments += p.points.size() - 1;
        if (p.kind == kittest::Piece::kTriangle) ++kitTriangles;
    }
    std::size_t segments = 0, triangles = 0;
    const double* e = drawing.extents;
    // The tolerance is a thousandth of the largest extent span, at least 1: a drawing 500 units
    // wide allows 0.5.
    const double size = std::max({1.0, e[3] - e[0], e[4] - e[1], e[5] - e[2]});
    // Values from index "from" are x, y, z triples; axis cycles 0, 1, 2 and compares against the
    // minimum in e[0..2] and the maximum in e[3..5].
    auto inside = [&](const std::vector<double>& v, std::size_t from, const char* what) {
        for (std::size_t i = from; i < v.size(); ++i) {
            const std::size_t axis = (i - from) % 3;
            EXPECT_GE(v[i], e[axis] - 1e-3 * size) << what;
            EXPECT_LE(v[i], e[axis + 3] + 1e-3 * size) << what;
        }
    };
    for (const bloboracle::Line& l : lines) {
        if (l.kind == "seg") {
            ++segments;
            inside(l.values, 0, "segment");
        } else if (l.kind == "tri") {
            ++triangles;
            inside(l.values, 0, "triangle");
        } else if (l.kind == "ext") {
            for (int i = 0; i < 6; ++i) EXPECT_NEAR(l.values[static_cast<std::size_t>(i)], e[i], 1e-3 * size) << i;
        }
    }
    EXPECT_EQ(segments, kitSegments);
    EXPECT_EQ(triangles, kitTriangles);
    // Requiring both counts to be non-zero keeps the comparisons above from passing on an empty
    // model.
    EXPECT_GT(segments, 0u);
    EXPECT_GT(triangles, 0u);
}

// oracle::testName turns each file name into a valid test name.
INSTANTIATE_TEST_SUITE_P(Files, EzdxfConversion, ::testing::Values("r12_all.dxf", "r2000_all.dxf", "rotated_view.dxf"),
                         [](const auto& info) { return oracle::testName(info.param); });

TEST(EzdxfConversion, ARotatedActiveViewStillWritesWorldCoordinates) {
    ::testing::internal::CaptureStdout();
    TRef<ZoBlob*> blob = DWGToBlob(dataFile("rotated_view.dxf").c_str(), kDWGImport3D);
    ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(blob);
    oracle::TempDir dir;
    const auto* p = reinterpret_cast<const std::uint8_t*>(blob->GetHeader());
    oracle::writeFile(dir.file("m.blob"), std::vector<std::uint8_t>(p, p + blob->GetHeader()->totalLength));
    std::vector<double> segment, triangle;
    for (const bloboracle::Line& l : bloboracle::read(dir.file("m.blob"))) {
        // Each drawing here holds one segment and one face, so the last one of each kind is the
        // one to check.
        if (l.kind == "seg") segment = l.values;
        if (l.kind == "tri") triangle = l.values;
    }
    const std::vector<double> line = {1, 2, 3, 4, -1, 5};
    ASSERT_EQ(segment.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_NEAR(segment[i], line[i], 1e-6) << i;
    // The face (0,0,0), (3,0,0), (0,4,1) with its corners reversed.
    const std::vector<double> face = {0, 4, 1, 3, 0, 0, 0, 0, 0};
    ASSERT_EQ(triangle.size(), 9u);
    for (std::size_t i = 0; i < 9; ++i) EXPECT_NEAR(triangle[i], face[i], 1e-6) << i;
}

} // namespace
