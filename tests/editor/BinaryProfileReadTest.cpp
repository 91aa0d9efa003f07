#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "BinaryProfilePython.h"
#include "PythonOracle.h"
#include "editor/BinaryProfileContents.h"
#include "platform/Clock.h"
#include "platform/XMLDate.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs python lines after the keyed-archive and binary-profile helpers; they write files into dir.
void runWriter(const oracle::TempDir& dir, const std::string& lines) {
    const auto r = oracle::runPython(dir, std::string(oracle::kKeyedArchivePython) + oracle::kBinaryProfilePython + lines,
                                     {dir.path().string()});
    ASSERT_EQ(r.status, 0) << r.output;
}

Bytes fileBytes(const oracle::TempDir& dir, const std::string& name) { return oracle::readFile(dir.file(name)); }

std::string text(const std::optional<platform::Text>& t) { return t && t->present() ? t->str() : "<absent>"; }

} // namespace

// A profile with every part: identity, date, compressed XML, legacy names, files (an icon stored as
// it is, a model compressed, paths in UTF-8 and in Mac OS Roman) and a configuration.
TEST(BinaryProfileRead, EveryPartIsReadIntoItsNumber) {
    oracle::TempDir dir;
    runWriter(dir, R"PY(
xml = b'<?xml version="1.0"?><profile name="Spot 1"/>' * 20
items = [
    lst(1, [text(27, 'Acme'), text(28, 'Spot 1'), text(29, 'Wide')]),
    u32(2, 3330936000),
    data(4, xml, compress=True),
    data(30, archive(['Old A', 'Old B'])),
    desc(99, 6, struct.pack('<i', 7), fixed=True),
    lst(12, [
        lst(0, [text(16, 'icon'), text(13, 'T\u00eate.svg'), data(14, b'<svg/>')]),
        lst(0, [text(16, 'model_3d_head'), text(13, b'models/H\x8ad.dwg'), data(14, b'\x01\x02' * 300, compress=True)]),
        lst(0, [text(16, 'icon'), text(13, 'T\u00eate.svg'), data(14, b'<svg/>')]),
    ]),
    lst(17, [data(18, b'<config/>', compress=True), lst(12, [lst(0, [text(16, 'gobo_image'), text(13, 'g.png'), data(14, b'png')])])]),
]
write(sys.argv[1] + '/p.ZoPBin', blob(items))
)PY");
    const BinaryProfileContents d = readBinaryProfile(fileBytes(dir, "p.ZoPBin"));
    EXPECT_EQ(text(d.manufacturer), "Acme");
    EXPECT_EQ(text(d.fixtureName), "Spot 1");
    EXPECT_EQ(text(d.option), "Wide");
    ASSERT_TRUE(d.modDate);
    EXPECT_EQ(platform::xmlDateString(*d.modDate), "2009-07-20T12:00:00+00:00");
    std::string xml;
    for (int i = 0; i < 20; ++i) xml += "<?xml version=\"1.0\"?><profile name=\"Spot 1\"/>";
    EXPECT_EQ(d.profileXML, xml);
    EXPECT_EQ(d.legacyNames, (std::vector<std::string>{"Old A", "Old B"}));
    ASSERT_TRUE(d.files);
    // The repeated icon record adds nothing; 0x8A is "ä" in Mac OS Roman.
    ASSERT_EQ(d.files->size(), 2u);
    EXPECT_EQ((*d.files)[0].path, "T\xC3\xAAte.svg");
    EXPECT_EQ((*d.files)[0].kind, "icon");
    EXPECT_EQ((*d.files)[0].bytes, Bytes({'<', 's', 'v', 'g', '/', '>'}));
    EXPECT_EQ((*d.files)[1].path, "models/H\xC3\xA4" "d.dwg");
    EXPECT_EQ((*d.files)[1].kind, "model_3d_head");
    EXPECT_EQ((*d.files)[1].bytes.size(), 600u);
    EXPECT_EQ(d.configuration, Bytes({'<', 'c', 'o', 'n', 'f', 'i', 'g', '/', '>'}));
}

// Only what the file holds has an entry; an identity that is a plain text is an older form.
TEST(BinaryProfileRead, AnOlderIdentityAndMissingPartsLeaveOnlyWhatIsThere) {
    oracle::TempDir dir;
    runWriter(dir, R"PY(
write(sys.argv[1] + '/legacy.ZoPBin', blob([text(1, 'Old Spot'), data(4, b'<profile/>')]))
write(sys.argv[1] + '/partial.ZoPBin', blob([lst(1, [text(28, 'Spot')]), lst(17, [])]))
)PY");
    const BinaryProfileContents legacy = readBinaryProfile(fileBytes(dir, "legacy.ZoPBin"));
    EXPECT_EQ(text(legacy.manufacturer), "-");
    EXPECT_EQ(text(legacy.fixtureName), "Old Spot");
    EXPECT_EQ(text(legacy.option), "Legacy");
    EXPECT_EQ(legacy.profileXML, "<profile/>");
    EXPECT_FALSE(legacy.modDate || legacy.files || legacy.configuration || legacy.legacyNames);

    const BinaryProfileContents partial = readBinaryProfile(fileBytes(dir, "partial.ZoPBin"));
    EXPECT_EQ(text(partial.manufacturer), "");
    EXPECT_EQ(text(partial.fixtureName), "Spot");
    EXPECT_EQ(text(partial.option), "");
    EXPECT_FALSE(partial.profileXML || partial.configuration);
}

// The stored date counts seconds from 1904 in 32 bits; the window 2001-01-01 to 2040-02-06 06:28:15
// reads exactly, smaller values wrap past its end.
TEST(BinaryProfileRead, DatesAtBothEndsOfTheWindowAndPastIt) {
    oracle::TempDir dir;
    runWriter(dir, R"PY(
for i, v in enumerate((3061152000, 4294967295, 3330936000, 0)):
    write(sys.argv[1] + '/d%d.ZoPBin' % i, blob([u32(2, v)]))
)PY");
    const char* expected[] = {"2001-01-01T00:00:00+00:00", "2040-02-06T06:28:15+00:00", "2009-07-20T12:00:00+00:00",
                              "2040-02-06T06:28:16+00:00"};
    for (int i = 0; i < 4; ++i) {
        const BinaryProfileContents d = readBinaryProfile(fileBytes(dir, "d" + std::to_string(i) + ".ZoPBin"));
        ASSERT_TRUE(d.modDate) << i;
        EXPECT_EQ(platform::xmlDateString(*d.modDate), expected[i]) << i;
    }
}

// Legacy names that are not a keyed archive of texts are left out; the rest of the file is read.
TEST(BinaryProfileRead, LegacyNamesThatDoNotDecodeAreLeftOut) {
    oracle::TempDir dir;
    runWriter(dir, R"PY(
for i, names in enumerate((b'not an archive', archive({'a': 'b'}), archive(['ok', 3]), archive('one'))):
    write(sys.argv[1] + '/n%d.ZoPBin' % i, blob([data(4, b'<profile/>'), data(30, names)]))
write(sys.argv[1] + '/empty.ZoPBin', blob([data(30, archive([]))]))
)PY");
    for (int i = 0; i < 4; ++i) {
        const BinaryProfileContents d = readBinaryProfile(fileBytes(dir, "n" + std::to_string(i) + ".ZoPBin"));
        EXPECT_FALSE(d.legacyNames) << i;
        EXPECT_EQ(d.profileXML, "<profile/>") << i;
    }
    EXPECT_EQ(readBinaryProfile(fileBytes(dir, "empty.ZoPBin")).legacyNames, std::vector<std::string>());
}

// Files that fail the checks are refused with the code 1650, thrown as a 16-bit integer.
TEST(BinaryProfileRead, DamagedFilesAreRefusedWith1650) {
    oracle::TempDir dir;
    runWriter(dir, R"PY(
good = blob([data(4, b'<profile/>')])
out = sys.argv[1]
write(out + '/empty', b'')
write(out + '/short', good[:23])
write(out + '/header-only', good[:24])
write(out + '/total-25', blob([data(4, b'<profile/>')], total=25))
write(out + '/total-beyond-file', blob([data(4, b'<profile/>')], total=len(good) + 1))
write(out + '/total-huge', blob([data(4, b'<profile/>')], total=0xFFFFFFFF))
write(out + '/cut-short', good[:-6])
write(out + '/terminator-only', blob([]))
write(out + '/bad-type', blob([bytes([0x51, 0x7f, 0, 0])]))
write(out + '/list-past-its-end', blob([bytes([0x51, 0x81, 8, 0]) + u32(2, 1)]))
)PY");
    for (const char* name : {"empty", "short", "header-only", "total-25", "total-beyond-file", "total-huge", "cut-short",
                             "terminator-only", "bad-type", "list-past-its-end"}) {
        try {
            readBinaryProfile(fileBytes(dir, name));
            ADD_FAILURE() << name << " was read";
        } catch (std::int16_t code) {
            EXPECT_EQ(code, 1650) << name;
        }
    }
}

// A stated total length short of the file's size reads the blob it states; the rest is ignored.
TEST(BinaryProfileRead, BytesAfterTheStatedLengthAreIgnored) {
    oracle::TempDir dir;
    runWriter(dir, "write(sys.argv[1] + '/p', blob([data(4, b'<profile/>')]) + b'trailing garbage')\n");
    EXPECT_EQ(readBinaryProfile(fileBytes(dir, "p")).profileXML, "<profile/>");
}
