/*
 * These tests check the profile bundle writer and reader. They fix the clock, then build bundles
 * from resource dictionaries and check three kinds of result: the exact bytes, the file dictionary
 * and bill of materials read back, and the error text for damaged or unreadable files. Several
 * tests run a Python reader or writer on the same file so both sides must agree. `describe` turns
 * an archive value into the same text the Python side prints, so results can be compared as
 * strings.
 */
#include "bundle/ZoZazuduzUzovoru.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>

#include "PythonOracle.h"
#include "bundle/BundleKeys.h"
#include "core/ZoNSDataCategory.h"
#include "platform/Clock.h"
#include "platform/KeyedArchive.h"
#include "platform/Numbers.h"
#include "platform/SystemLog.h"

using platform::ArchiveBytes;
using platform::ArchiveDictionary;
using platform::ArchiveValue;

namespace {

constexpr double kNow1970 = 1248098709.0;             // 2009-07-20T14:05:09Z
constexpr double kNow2001 = kNow1970 - 978307200.0;   // the same instant as archives keep it

// Copies the string's bytes into a data value, so text fixtures go into the dictionary as raw file
// contents.
ArchiveValue bytesValue(const std::string& s) { return ArchiveValue(ArchiveBytes(s.begin(), s.end())); }

using oracle::readText;

// The same text as the python oracle's describe().
std::string describe(const ArchiveValue& v) {
    // Each kind is printed with a prefix so values that look alike, such as int 1 and real 1.0,
    // stay distinct in the compared text.
    switch (v.kind()) {
    case ArchiveValue::Kind::Null: return "null";
    case ArchiveValue::Kind::Boolean: return v.boolValue() ? "bool:True" : "bool:False";
    case ArchiveValue::Kind::Integer: return "int:" + platform::formatInt(v.integerValue());
    // Reals and dates use one decimal place so they print the same way as Python's float text.
    case ArchiveValue::Kind::Real: return "real:" + platform::formatFixed(v.realValue(), 1);
    case ArchiveValue::Kind::Date: return "date:" + platform::formatFixed(v.dateValue(), 1);
    case ArchiveValue::Kind::Text: return "text:" + v.text().str();
    case ArchiveValue::Kind::Data: {
        static const char* hex = "0123456789abcdef";
        std::string out = "data:";
        for (std::uint8_t b : *v.data()) {
            out += hex[b >> 4];
            out += hex[b & 15];
        }
        return out;
    }
    case ArchiveValue::Kind::Array: {
        std::string out = "[";
        // A separator is added only when `out` already holds more than the opening bracket. For
        // example, two items give "[a,b]".
        for (const ArchiveValue& x : *v.array()) out += (out.size() > 1 ? "," : "") + describe(x);
        return out + "]";
    }
    case ArchiveValue::Kind::Dictionary: {
        std::string out = "{";
        // Keys print in the dictionary's own iteration order, so the text only matches Python's if
        // both keep entries in the same order.
        for (const auto& [k, x] : *v.dictionary()) out += (out.size() > 1 ? "," : "") + k + "=" + describe(x);
        return out + "}";
    }
    }
    // Only reached if the kind is outside every listed case.
    return "?";
}

// Reads a bundle with the shared python reader and prints what it holds.
const char* kReadBundlePython = R"PY(
version, r1, r2, blocks = read_bundle(sys.argv[1])
print('layout', version, r1, r2, [b[0] for b in blocks])
blocks = dict(blocks)
files = unarchive(inflate(blocks[101]))
bom = unarchive(inflate(blocks[102]))
assert bom == files.get('com.tovrel.zazuduzuzovoru.bom'), 'the two bills of materials differ'
print(describe(files))
print(describe(bom))
page = blocks[100].decode('utf-8')
print('page', page.startswith('<?xml') and page.rstrip().endswith('</html>'))
)PY";

class Bundle : public testing::Test {
protected:
    void SetUp() override {
        // Every "now" read during a test is the fixed `kNow1970` instant, which makes modification
        // dates predictable. The old source is kept so `TearDown` can put it back.
        previous_ = platform::setClockSource([] { return platform::timeFromSecondsSince1970(kNow1970); });
    }
    void TearDown() override { platform::setClockSource(previous_); }

    // Builds a minimal profile XML with a chronicle modification date. `extra` is placed inside
    // the profile element, after the chronicle.
    static std::string profile(const std::string& manufacturer, const std::string& name, const std::string& format,
                               const std::string& extra = "") {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<profile format=\"" + format + "\" manufacturer=\"" +
               manufacturer + "\" name=\"" + name + "\"><chronicle mod_date=\"2009-03-14T15:26:53+01:00\"/>" + extra +
               "</profile>\n";
    }

    // A resource dictionary as the editor hands it over.
    static ArchiveDictionary resources() {
        ArchiveDictionary r;
        // Of these resources, only this profile ends up in the bill of materials checked below.
        // The others stay in the file dictionary alone.
        r.set("Spot.ZoCtrl", bytesValue(profile("Acme", "Spot", "0.7", "<patch icon=\"Spot.svg\"/>")));
        r.set("Spot.svg", bytesValue("<svg/>"));
        r.set("models/Head.dwg", ArchiveValue(ArchiveBytes{0, 1, 2, 3, 255}));
        r.set("Old.ZoCtrl", bytesValue(profile("Acme", "Old", "0.5")));
        r.set("Undated.ZoCtrl", bytesValue("<profile format=\"0.7\" manufacturer=\"Acme\" name=\"Undated\"/>"));
        r.set("notes.ZoCtrl.txt", bytesValue("not a profile"));
        r.set("Lower.zoctrl", bytesValue(profile("Acme", "Lower", "0.7")));
        return r;
    }

    std::function<platform::TimePoint()> previous_;
    // Captures the log lines that bundling writes while each test runs.
    platform::ScopedLogCapture log_;  // the profile XMLs that bundling logs
};

TEST_F(Bundle, PythonFindsTheLayoutTheFilesAndTheBillOfMaterials) {
    oracle::TempDir dir;
    const ArchiveDictionary res = resources();
    const auto bundle = ZoZazuduzUzovoru::bundleResourceDictionary(res, "Spot");
    ASSERT_TRUE(bundle);
    // The bundle is written to disk so the Python reader can open it by path.
    ASSERT_TRUE(oracle::writeFile(dir.file("b.ZoProf"), *bundle));
    auto r = oracle::runPython(dir, std::string(oracle::kKeyedArchivePython) + oracle::kBundlePython + kReadBundlePython,
                               {dir.file("b.ZoProf")});
    ASSERT_EQ(r.status, 0) << r.output;

    // What the file dictionary must hold: the files in order, then the three reserved keys.
    const std::string date = "date:" + platform::formatFixed(kNow2001, 1);
    std::string files = "{";
    std::string attributes = "{";
    // Builds the expected file dictionary text from `res`, in its own order, with a trailing comma
    // so the reserved keys can follow.
    for (const auto& [key, value] : res) {
        files += key + "=" + describe(value) + ",";
        // Every resource gets an attributes dictionary holding only its modification date.
        attributes += std::string(attributes.size() > 1 ? "," : "") + key + "={NSFileModificationDate=" + date + "}";
    }
    attributes += "}";
    // 2009-03-14T15:26:53+01:00 is 14:26:53 UTC.
    const std::string bom = "{Acme/Spot/-={com.tovrel.zazuduzuzovoru.profilePathDictionary={Spot.svg=text:icon},"
                            "com.tovrel.zazuduzuzovoru.profileModDate=date:258733613.0,Profile=text:Profile}}";
    files += "com.tovrel.zazuduzuzovoru.subdirectories={},com.tovrel.zazuduzuzovoru.fileattributes=" + attributes +
             ",com.tovrel.zazuduzuzovoru.bom=" + bom + "}";
    // The "1 0 0" is the header's version and two zero words. The blocks come in the order page,
    // bill of materials, file dictionary.
    EXPECT_EQ(r.output, "layout 1 0 0 [100, 102, 101]\n" + files + "\n" + bom + "\npage True\n");
}

TEST_F(Bundle, OurReaderOpensABundleThatPythonWrote) {
    oracle::TempDir dir;
    // Python writes its bundle by hand. Each block's data is a little-endian uncompressed length
    // followed by a zlib stream. The file also has version 7, an unknown block 99 and a non-ASCII
    // path, which the reader must skip or accept.
    const std::string script = std::string(oracle::kKeyedArchivePython) + R"PY(
def deflate(data):
    return struct.pack('<I', len(data)) + zlib.compress(data)
bom = {'Acme/Spot/-': {'com.tovrel.zazuduzuzovoru.profilePathDictionary': {'Spot.svg': 'icon'},
                       'com.tovrel.zazuduzuzovoru.profileModDate': Date(258733613.0), 'Profile': 'Profile'}}
files = {'Spot.ZoCtrl': b'<profile/>', 'sub/\u00e9t\u00e9.svg': b'\x00\xff',
         'com.tovrel.zazuduzuzovoru.subdirectories': {'sub': {'NSFilePosixPermissions': 493}},
         'com.tovrel.zazuduzuzovoru.fileattributes': {'Spot.ZoCtrl': {'NSFileSize': 10, 'NSFileModificationDate': Date(1.5)}},
         'com.tovrel.zazuduzuzovoru.bom': bom}
out = b'PrfB' + struct.pack('<III', 7, 0, 0)   # a version other than 1 reads all the same
for bid, block in ((100, b'<html/>'), (99, b'unknown block'), (102, deflate(archive(bom))), (101, deflate(archive(files)))):
    out += struct.pack('<II', bid, len(block)) + block
out += struct.pack('<I', 0)
open(sys.argv[1], 'wb').write(out)
print(describe(files))
print(describe(bom))
)PY";
    auto r = oracle::runPython(dir, script, {dir.file("p.ZoProf")});
    ASSERT_EQ(r.status, 0) << r.output;
    const auto files = ZoZazuduzUzovoru::dictionaryFromBundle(dir.file("p.ZoProf"));
    const auto bom = ZoZazuduzUzovoru::bomFromBundle(dir.file("p.ZoProf"));
    ASSERT_TRUE(files);
    ASSERT_TRUE(bom);
    // Python's text for what it wrote must equal our text for what our reader got back.
    EXPECT_EQ(r.output, describe(ArchiveValue(*files)) + "\n" + describe(ArchiveValue(*bom)) + "\n");
}

TEST_F(Bundle, MemoryAndFileWritersGiveTheSameBytesAndTheReaderGivesTheDictionaryBack) {
    oracle::TempDir dir;
    ZoZazuduzUzovoru bundler;
    bundler.setComment("comment");
    bundler.setUser("user");
    const auto files = ZoZazuduzUzovoru::kemFileDictionaryFromResourceDictionary(resources());
    ASSERT_TRUE(files);
    const auto compressed = ZoZazuduzUzovoru::compressedArchive(ArchiveValue(*files));
    ASSERT_TRUE(compressed);
    const auto inMemory = bundler.dataFromFileDictionary(*files, *compressed, "Name");
    ASSERT_TRUE(inMemory);
    const std::string path = dir.file("Name.ZoProf");
    // The file writer must produce byte for byte what the in-memory writer returns.
    ASSERT_TRUE(bundler.writeBundleWithData(path, "Name", *files, *compressed));
    EXPECT_EQ(oracle::readFile(path), *inMemory);
    // Only the bundle itself may remain, so any scratch file used while writing must be renamed or
    // removed.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "a temporary file was left";

    const auto back = ZoZazuduzUzovoru::dictionaryFromBundle(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, *files);
    // `findDictionary` returns block 101's raw bytes, which must equal the compressed archive
    // handed to the writer.
    EXPECT_EQ(ArchiveBytes(ZoZazuduzUzovoru::findDictionary(path)), *compressed);
    const auto bom = ZoZazuduzUzovoru::bomFromBundle(path);
    ASSERT_TRUE(bom);
    EXPECT_EQ(ArchiveValue(*bom), *files->find(bundle::kBillOfMaterialsKey));

    // A new bundle file gets the usual permission bits; a replaced one keeps those it had.
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // `umask` can only be read by setting it, so it is set to 0 and at once restored.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // For example, with a umask of 022 a new bundle gets 0644.
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    // Odd bits are set on purpose so the rewrite below can show that it keeps them.
    ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
    ASSERT_TRUE(bundler.writeBundleWithData(path, "Name", *files, *compressed));
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0604u);
}

// Bundling resources compresses the file dictionary straight into the bundle; the bytes are
// those of the writer that is handed the compressed dictionary.
TEST_F(Bundle, BundlingResourcesGivesTheBytesOfTheMemoryWriter) {
    ArchiveDictionary res = resources();
    // 200000 bytes, filled by a linear congruential step, so the data stays large after
    // compression.
    ArchiveBytes large(200000);
    std::uint32_t x = 5;
    for (auto& b : large) b = static_cast<std::uint8_t>((x = x * 1664525u + 1013904223u) >> 24);
    res.set("models/Large.dwg", ArchiveValue(std::move(large)));
    // Both the empty dictionary and the large one must give identical bytes from the two paths.
    for (const ArchiveDictionary& r : {ArchiveDictionary(), res}) {
        const auto bundle = ZoZazuduzUzovoru::bundleResourceDictionary(r, "Name");
        ASSERT_TRUE(bundle);
        const auto files = ZoZazuduzUzovoru::kemFileDictionaryFromResourceDictionary(r);
        ASSERT_TRUE(files);
        const auto compressed = ZoZazuduzUzovoru::compressedArchive(ArchiveValue(*files));
        ASSERT_TRUE(compressed);
        const auto inMemory = ZoZazuduzUzovoru().dataFromFileDictionary(*files, *compressed, "Name");
        ASSERT_TRUE(inMemory);
        EXPECT_EQ(*bundle, *inMemory) << r.size() << " resources";
    }
}

TEST_F(Bundle, BillOfMaterialsFollowsThePeekAndTheLaterFileWins) {
    ArchiveDictionary r;
    // Two profiles share a manufacturer and name. The bill keeps a single entry for them, taken
    // from the later one, `second.svg`.
    r.set("a/Spot.ZoCtrl", bytesValue(profile("Acme", "Spot", "0.6", "<patch icon=\"first.svg\"/>")));
    r.set("b/Spot.ZoCtrl", bytesValue(profile("Acme", "Spot", "0.7", "<patch icon=\"second.svg\"/>")));
    r.set("NoFormat.ZoCtrl", bytesValue(profile("Acme", "NoFormat", "")));
    r.set("Broken.ZoCtrl", bytesValue("<profile"));
    const auto files = ZoZazuduzUzovoru::kemFileDictionaryFromResourceDictionary(r);
    ASSERT_TRUE(files);
    const ArchiveDictionary* bom = files->find(bundle::kBillOfMaterialsKey)->dictionary();
    ASSERT_NE(bom, nullptr);
    // `NoFormat` and `Broken` add nothing to the bill, so one entry remains.
    ASSERT_EQ(bom->size(), 1u);
    EXPECT_EQ(describe(*bom->find("Acme/Spot/-")->dictionary()->find(bundle::kProfilePathDictionaryKey)),
              "{second.svg=text:icon}");
    // Every profile file stays in the file dictionary, accepted or not.
    for (const auto& entry : r) EXPECT_TRUE(files->contains(entry.first)) << entry.first;
}

TEST_F(Bundle, QuickPatchesAreListedByNameAndDate) {
    ArchiveDictionary r;
    r.set("qp/Acme Quad.ZoQpat", ArchiveValue(oracle::readFile(std::string(TINDRA_TEST_DATA) + "/bundle/Acme Quad.ZoQpat")));
    r.set("Undated.ZoQpat", bytesValue("<qp name=\"U\" manufacturer=\"M\"><chronicle/></qp>"));
    r.set("Unreadable.ZoQpat", bytesValue(""));
    r.set("upper.ZOQPAT", bytesValue("<qp name=\"X\" manufacturer=\"Y\"/>"));
    const auto files = ZoZazuduzUzovoru::kemFileDictionaryFromResourceDictionary(r);
    ASSERT_TRUE(files);
    // Quick patches are entered under their own keys with a QuickPatch kind. `Undated` gives an
    // empty entry, and `Unreadable` does not appear.
    EXPECT_EQ(describe(*files->find(bundle::kBillOfMaterialsKey)),
              "{Acme-Spot 1={com.tovrel.zazuduzuzovoru.profileModDate=date:269791509.0,QuickPatch=text:Profile},"
              "M-U={},-={com.tovrel.zazuduzuzovoru.profileModDate=date:269791509.0,QuickPatch=text:Profile}}");
}

TEST_F(Bundle, EveryProfileXmlIsLogged) {
    platform::ScopedLogCapture log;
    ArchiveDictionary r;
    r.set("a.ZoCtrl", bytesValue("<profile/>"));
    r.set("b.svg", bytesValue("<svg/>"));
    r.set("c.ZoCtrl", ArchiveValue(ArchiveBytes{0xFF, 0xFE}));
    ASSERT_TRUE(ZoZazuduzUzovoru::kemFileDictionaryFromResourceDictionary(r));
    // Only the two .ZoCtrl files are logged, each after a newline. Bytes that are not text are
    // logged as "(null)", and the .svg is not logged at all.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"\n<profile/>", "\n(null)"}));
}

TEST_F(Bundle, AnEmptyResourceDictionaryGivesAValidBundle) {
    oracle::TempDir dir;
    const auto bytes = ZoZazuduzUzovoru::bundleResourceDictionary(ArchiveDictionary(), "Empty");
    ASSERT_TRUE(bytes);
    ASSERT_TRUE(oracle::writeFile(dir.file("e.ZoProf"), *bytes));
    const auto files = ZoZazuduzUzovoru::dictionaryFromBundle(dir.file("e.ZoProf"));
    ASSERT_TRUE(files);
    EXPECT_EQ(describe(ArchiveValue(*files)),
              "{com.tovrel.zazuduzuzovoru.subdirectories={},com.tovrel.zazuduzuzovoru.fileattributes={},"
              "com.tovrel.zazuduzuzovoru.bom={}}");
    const auto bom = ZoZazuduzUzovoru::bomFromBundle(dir.file("e.ZoProf"));
    ASSERT_TRUE(bom);
    EXPECT_TRUE(bom->empty());
}

TEST_F(Bundle, FilesThatCannotBeArchivedGiveNoBundleAndSayWhy) {
    ArchiveDictionary files;
    files.set("Spot\xff.svg", bytesValue("<svg/>"));  // a file name that is not UTF-8
    std::string error;
    EXPECT_FALSE(ZoZazuduzUzovoru::bundleResourceDictionary(files, "Spot", &error));
    // The error text chains the cause of each failing layer, from packing down to the invalid
    // string.
    EXPECT_EQ(error, "the files cannot be packed: it cannot be archived: a text is not valid UTF-8 or holds a NUL "
                     "character");
}

TEST_F(Bundle, TheBillOfMaterialsReadsWithoutTheFileDictionary) {
    oracle::TempDir dir;
    const auto good = ZoZazuduzUzovoru::bundleResourceDictionary(resources(), "Spot");
    ASSERT_TRUE(good);
    // Damage the zlib stream of block 101, the last block: its bytes end 4 before the marker.
    ArchiveBytes bad = *good;
    // Block 102 comes before 101, so it is untouched and the bill of materials still reads below.
    for (std::size_t i = bad.size() - 40; i < bad.size() - 4; ++i) bad[i] ^= 0x5A;
    ASSERT_TRUE(oracle::writeFile(dir.file("b.ZoProf"), bad));
    EXPECT_FALSE(ZoZazuduzUzovoru::dictionaryFromBundle(dir.file("b.ZoProf")));
    const auto bom = ZoZazuduzUzovoru::bomFromBundle(dir.file("b.ZoProf"));
    ASSERT_TRUE(bom);
    EXPECT_TRUE(bom->contains("Acme/Spot/-"));
}

// Files that are not whole bundles: each gives nothing, without reading outside the file or
// allocating what a length merely claims.
TEST_F(Bundle, DamagedFilesGiveNothing) {
    oracle::TempDir dir;
    const auto good = ZoZazuduzUzovoru::bundleResourceDictionary(resources(), "Spot");
    ASSERT_TRUE(good);
    auto word = [](std::uint32_t v) {
        return ArchiveBytes{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                            static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    };
    auto join = [](std::initializer_list<ArchiveBytes> parts) {
        ArchiveBytes out;
        for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    // A 16-byte header: magic, version 1 and two zero words. This is why the messages below count
    // from byte 16.
    const ArchiveBytes header = join({ArchiveBytes{'P', 'r', 'f', 'B'}, word(1), word(0), word(0)});
    // A stated length followed by a zlib stream holding plain text rather than a binary plist.
    const ArchiveBytes notAnArchive = join({word(5), ArchiveBytes{0x78, 0x9C, 0x01, 0x05, 0x00, 0xFA, 0xFF,
                                                                  'h', 'e', 'l', 'l', 'o', 0x06, 0x2C, 0x02, 0x15}});
    // Four megabytes of zeros in a few kilobytes: refused on their first bytes.
    const ArchiveBytes zeroBomb = ZoNSDataCategory::compress(ArchiveBytes(4u << 20, 0));
    ArchiveBytes wrongMagic = *good;
    wrongMagic[0] = 'p';
    const std::string path = dir.file("x.ZoProf");
    const std::string noBundle = path + " is not a profile bundle: it does not begin with \"PrfB\"";
    // Messages for a bad block 101 begin with this prefix. The cases then check only as much of
    // the rest as their `says` holds.
    const std::string unreadable = "the file dictionary (block 101) of " + path + " cannot be read: the compressed data ";
    const struct {
        const char* name;
        ArchiveBytes bytes;
        std::string says;  // the start of the reason the file dictionary is refused with
    } cases[] = {
        {"empty file", {}, noBundle},
        {"wrong magic", wrongMagic, noBundle},
        {"header only", header,
         path + " is damaged: it ends at byte 16 without its end marker, and has no file dictionary (block 101)"},
        {"end marker only", join({header, word(0)}), path + " has no file dictionary (block 101)"},
        {"length past the end", join({header, word(101), word(0xFFFFFFFF), ArchiveBytes(16, 0)}),
         path + " is damaged: the block at byte 16 states 4294967295 bytes, but only 16 follow"},
        {"skipped block past the end", join({header, word(100), word(0xFFFFFFF0), ArchiveBytes(16, 0)}),
         path + " is damaged: the block at byte 16 states 4294967280 bytes, but only 16 follow"},
        {"block id cut short", join({header, ArchiveBytes{101, 0}}),
         path + " is damaged: it ends at byte 18 without its end marker"},
        {"four bytes of data", join({header, word(101), word(4), word(0), word(0)}),
         unreadable + "is 4 bytes long, too short"},
        {"zlib stream damaged", join({header, word(101), word(9), word(100), ArchiveBytes{0x78, 0x9C, 1, 2, 3}, word(0)}),
         unreadable},
        {"claims 4 GiB uncompressed",
         join({header, word(101), word(10), word(0xFFFFFFFF), ArchiveBytes{0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01},
               word(0)}),
         unreadable + "states an uncompressed length of 4294967295 bytes, more than the 1073741824 bytes accepted"},
        {"not an archive",
         join({header, word(101), word(static_cast<std::uint32_t>(notAnArchive.size())), notAnArchive, word(0)}),
         "the file dictionary (block 101) of " + path +
             " cannot be read: the uncompressed data does not begin with \"bplist00\""},
        {"four megabytes of zeros", join({header, word(101), word(static_cast<std::uint32_t>(zeroBomb.size())), zeroBomb, word(0)}),
         "the file dictionary (block 101) of " + path +
             " cannot be read: the uncompressed data does not begin with \"bplist00\""},
        {"more than its stream can hold",
         join({header, word(101), word(10), word(1u << 20), ArchiveBytes{0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01},
               word(0)}),
         unreadable + "states an uncompressed length of 1048576 bytes, more than a zlib stream of 6 bytes can hold"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(oracle::writeFile(path, c.bytes));
        std::string error;
        EXPECT_FALSE(ZoZazuduzUzovoru::dictionaryFromBundle(path, &error)) << c.name;
        // Only the start of the message is compared, so cases may leave the inflater's own wording
        // unchecked.
        EXPECT_EQ(error.substr(0, c.says.size()), c.says) << c.name;
        error.clear();
        // The bill reader must fail on the same files, though its reason may differ.
        EXPECT_FALSE(ZoZazuduzUzovoru::bomFromBundle(path, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    // Every cut of a good bundle before its end marker gives nothing.
    for (std::size_t n = 0; n + 4 < good->size(); n += 7) {
        const std::string path = dir.file("cut.ZoProf");
        ASSERT_TRUE(oracle::writeFile(path, ArchiveBytes(good->begin(), good->begin() + static_cast<std::ptrdiff_t>(n))));
        EXPECT_FALSE(ZoZazuduzUzovoru::dictionaryFromBundle(path)) << n;
    }
    // Neither a missing file, nor a folder, nor a FIFO (which must not block the reader).
    std::string error;
    EXPECT_FALSE(ZoZazuduzUzovoru::dictionaryFromBundle(dir.file("missing.ZoProf"), &error));
    EXPECT_EQ(error, "cannot open " + dir.file("missing.ZoProf") + ": No such file or directory");
    EXPECT_FALSE(ZoZazuduzUzovoru::dictionaryFromBundle(dir.path().string(), &error));
    EXPECT_EQ(error, dir.path().string() + " is not a file");
    // A FIFO would block an `open` that waits for a writer, so the reader must refuse it as "not a
    // file" before reading.
    ASSERT_EQ(::mkfifo(dir.file("fifo.ZoProf").c_str(), 0600), 0);
    EXPECT_FALSE(ZoZazuduzUzovoru::dictionaryFromBundle(dir.file("fifo.ZoProf")));
    EXPECT_TRUE(ZoZazuduzUzovoru::findDictionary(dir.file("fifo.ZoProf"), &error).empty());
    EXPECT_EQ(error, dir.file("fifo.ZoProf") + " is not a file");
}

TEST_F(Bundle, AFailedWriteReportsFailureAndLeavesTheOldFile) {
    oracle::TempDir dir;
    const auto files = ZoZazuduzUzovoru::kemFileDictionaryFromResourceDictionary(resources());
    ASSERT_TRUE(files);
    const auto compressed = ZoZazuduzUzovoru::compressedArchive(ArchiveValue(*files));
    ASSERT_TRUE(compressed);
    ZoZazuduzUzovoru bundler;
    std::string error;
    // A missing folder must fail, and the message must name the path.
    EXPECT_FALSE(bundler.writeBundleWithData(dir.file("no/such/folder/x.ZoProf"), "x", *files, *compressed, &error));
    EXPECT_NE(error.find(dir.file("no/such/folder")), std::string::npos) << error;

    // A file-size limit makes the writes fail part-way.
    const std::string path = dir.file("old.ZoProf");
    ASSERT_TRUE(oracle::writeFile(path, std::string("old bundle")));
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, going over the size limit makes the write fail with "File too large"
    // instead of ending the process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // 200 bytes is less than the bundle, so the write fails part-way through.
    small.rlim_cur = 200;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = bundler.writeBundleWithData(path, "x", *files, *compressed, &error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(written);
    EXPECT_EQ(error, "cannot write " + path + ": File too large");
    // The old file must be unchanged, and no partial file may be left beside it.
    EXPECT_EQ(readText(path), "old bundle");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "a temporary file was left";
}

TEST_F(Bundle, SetModDateToCurrentKeepsTheOtherAttributes) {
    ArchiveDictionary attributes;
    attributes.set("NSFileSize", ArchiveValue::integer(5));
    attributes.set("NSFileModificationDate", ArchiveValue::dateSinceReferenceDate(1.0));
    // Only the modification date changes to the faked clock. The size and the key order stay as
    // they were.
    EXPECT_EQ(describe(ArchiveValue(ZoZazuduzUzovoru::setModDateToCurrent(&attributes))),
              "{NSFileSize=int:5,NSFileModificationDate=date:" + platform::formatFixed(kNow2001, 1) + "}");
    // Given null, the result is a new dictionary that holds only the date.
    EXPECT_EQ(describe(ArchiveValue(ZoZazuduzUzovoru::setModDateToCurrent(nullptr))),
              "{NSFileModificationDate=date:" + platform::formatFixed(kNow2001, 1) + "}");
}

} // namespace
