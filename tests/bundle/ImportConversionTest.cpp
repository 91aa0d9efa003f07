// Imports with the build's own model converter: the DWG conversion of the bundles' model
// drawings (ASCII DXF under ".dwg" names, read by content).
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BinaryProfileOracle.h"
#include "CommaDecimalLocale.h"
#include "FixedClock.h"
#include "ImportTestSupport.h"
#include "PythonOracle.h"
#include "bundle/ZoZazuduzUzovoru.h"
#include "dwg/DWGDirect2Blob.h"
#include "platform/Clock.h"
#include "platform/SystemLog.h"

namespace fs = std::filesystem;
using platform::ArchiveBytes;
using platform::ArchiveDictionary;
using platform::ArchiveValue;

namespace {

using importtest::bytesValue;
using importtest::fixtureBytes;

// The model records that the conversion makes of a drawing: its blob without the header.
std::string recordsHex(const ArchiveBytes& drawing) {
    const TRef<ZoBlob*> blob = DWGDataToBlob(drawing, kDWGImport3D);
    if (!blob) return "no blob";
    return oracle::hex(ArchiveBytes(blob->GetDataPtr(), blob->GetDataPtr() + blob->GetDataLength()));
}

// Besides the binary profile's description: for each model entry, the record that ends its
// records (the drawing's extents: key 24, six Float32) and the end marker, decoded anew.
const char* kExtentsPython = R"PY(
for line in describe_profile(sys.argv[1]):
    print(line)
    if line.startswith('file model_3d_'):
        records = bytes.fromhex(line.split(' ')[-1])
        assert records[-2:] == b'\0\0', 'no end marker'
        flags, type_, key, length = struct.unpack_from('<BBHI', records, len(records) - 34)
        values = struct.unpack_from('<6f', records, len(records) - 26)
        print('extents %s flags %#x type %d key %d length %d: %s' % (line.split(' ')[1], flags, type_, key, length,
              ' '.join('%.3g' % v for v in values)))
)PY";

class ImportConversion : public testing::Test {
protected:
    // A bundle with a profile whose head and yoke are the test drawing and whose whole-body
    // model is a binary DWG file, which the conversion refuses; its configuration names no
    // gobo image.
    void writeBundle(const ArchiveDictionary& extra = {}) {
        ArchiveDictionary files;
        files.set("Acme/Acme Spot.ZoCtrl", ArchiveValue(fixtureBytes("import/Acme Spot.ZoCtrl")));
        files.set("Acme/icons/Spot.svg", ArchiveValue(fixtureBytes("import/Spot.svg")));
        files.set("Acme/config/Spot.xml", bytesValue(R"(<configuration format="0.7" mod_date="2009-07-20T14:05:09+00:00"/>)"));
        files.set("Acme/models/Head.dwg", ArchiveValue(drawing_));
        files.set("Acme/models/Yoke.dwg", ArchiveValue(drawing_));
        files.set("Acme/models/Broken.dwg", bytesValue(std::string("AC1015\0\0\0\0\0\0\x1f\x01", 14)));
        for (const auto& [key, value] : extra) files.set(key, value);
        const auto bytes = ZoZazuduzUzovoru::bundleResourceDictionary(files, "Test");
        ASSERT_TRUE(bytes);
        fs::create_directories(source());
        ASSERT_TRUE(oracle::writeFile((source() / "a.ZoProf").string(), *bytes));
    }

    fs::path source() const { return dir_.path() / "source"; }
    fs::path destination() const { return dir_.path() / "out"; }

    oracle::TempDir dir_;
    const ArchiveBytes drawing_ = fixtureBytes("import/Head.dwg");
    platform::ScopedLogCapture log_;
    FixedClock clock_{importtest::kNow1970};
};

TEST_F(ImportConversion, ModelEntriesHoldTheRecordsOfTheirDrawings) {
    const std::string records = recordsHex(drawing_);
    ASSERT_NE(records, "no blob");
    writeBundle();
    log_.clear();

    const ZoZazuduzUzovoru bundler;
    EXPECT_TRUE(bundler.importProfileBundles(source().string(), destination().string()));
    ASSERT_TRUE(fs::exists(destination() / "Acme-Spot 1--.ZoPBin"));
    const auto r = oracle::runPython(dir_, std::string(oracle::kKeyedArchivePython) + oracle::kReadBinaryProfilePython +
                                               kExtentsPython,
                                     {(destination() / "Acme-Spot 1--.ZoPBin").string()});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("\nfile model_3d_head models/Head.dwg " + records + "\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\nfile model_3d_yoke models/Yoke.dwg " + records + "\n"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("model_3d_whole"), std::string::npos) << r.output;
    // The cube of the drawing with its pyramid on top: (0, 0, 0) to (1, 1, 1.8).
    EXPECT_NE(r.output.find("\nextents model_3d_head flags 0xd0 type 12 key 24 length 24: 0 0 0 1 1 1.8\n"),
              std::string::npos) << r.output;
    // The drawing that did not convert is said once; the profile is written all the same.
    ASSERT_EQ(log_.lines().size(), 1u) << testing::PrintToString(log_.lines());
    EXPECT_NE(log_.lines()[0].find("models/Broken.dwg"), std::string::npos) << log_.lines()[0];
}

// The conversion sets the process locale from the environment, here one with a decimal comma;
// the profiles read after it, and the drawings converted under it, come out as in the C locale.
TEST_F(ImportConversion, AnImportUnderACommaDecimalLocaleReadsNumbersAsInTheCLocale) {
    const std::string records = recordsHex(drawing_);  // converted under the C locale
    ArchiveDictionary later;
    later.set("Later.ZoCtrl",
              bytesValue(R"(<profile format="0.65" manufacturer="Later" name="Format">)"
                         R"(<chronicle mod_date="2009-07-20T14:05:09+00:00"/><patch default_configuration="c.xml"/>)"
                         R"(<info_3d model_3d_head="Acme/models/Head.dwg"/></profile>)"));
    later.set("c.xml", bytesValue(R"(<configuration format="0.70" mod_date="2009-07-20T14:05:09+00:00"/>)"));
    writeBundle(later);
    log_.clear();

    oracle::TempDir locales;
    CommaDecimalEnvironment environment(locales);
    ASSERT_TRUE(environment.built()) << "localedef could not build the test locale";
    const ZoZazuduzUzovoru bundler;
    EXPECT_TRUE(bundler.importProfileBundles(source().string(), destination().string()));
    ASSERT_STREQ(std::localeconv()->decimal_point, ",") << "the conversion did not switch the locale";
    EXPECT_EQ(std::strtod("0.65", nullptr), 0.0);

    const auto r = oracle::readBinaryProfiles(dir_, {(destination() / "Acme-Spot 1--.ZoPBin").string(),
                                                     (destination() / "Later-Format--.ZoPBin").string()});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("\nfile model_3d_head models/Head.dwg " + records + "\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("== Later-Format--.ZoPBin\nheader 189 0 1 0 console 0 stamp 269791509\nkeys 1,2,4,30,12,17\n"),
              std::string::npos) << r.output;
    EXPECT_NE(r.output.find("\nfile model_3d_head Acme/models/Head.dwg " + records + "\n"), std::string::npos) << r.output;
    EXPECT_EQ(log_.lines().size(), 1u) << testing::PrintToString(log_.lines());  // the binary drawing
}

} // namespace
