/*
 * Tests the keyed archive reader and writer in platform against Python's plistlib, which serves as
 * an independent implementation. Most Python scripts are oracle::kKeyedArchivePython followed by a
 * snippet using its helpers (archive, unarchive, raw_archive, describe, UID), and runPython passes
 * the given file paths as sys.argv. Graphs are checked by round trips and by exchanging files with
 * Python in both directions. Hand-built and damaged archives must be refused with a nonempty
 * error, configurable limits must refuse deep or large graphs, and ArchiveDictionary must keep
 * insertion order.
 */
#include "platform/KeyedArchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "PythonOracle.h"

using platform::ArchiveArray;
using platform::ArchiveBytes;
using platform::ArchiveDictionary;
using platform::ArchiveValue;

namespace {

// Copies the characters byte for byte, so the bytes match the text exactly.
ArchiveBytes bytesOf(const std::string& s) { return ArchiveBytes(s.begin(), s.end()); }

// A graph with every kind of value the archives carry, keys in an order that no sorting gives.
ArchiveValue sampleGraph() {
    ArchiveDictionary attrs;
    // A date with a fractional second checks that dates are not truncated to whole seconds.
    attrs.set("NSFileModificationDate", ArchiveValue::dateSinceReferenceDate(269270813.5));
    attrs.set("NSFileSize", ArchiveValue::integer(1234));
    attrs.set("NSFilePosixPermissions", ArchiveValue::integer(0644));
    ArchiveDictionary files;
    files.set("zeta/b.ZoCtrl", ArchiveValue(bytesOf("<profile/>")));
    // Zero and 255 bytes, including a trailing zero, make sure data is carried as raw bytes and
    // not as text.
    files.set("alpha.svg", ArchiveValue(ArchiveBytes{0, 1, 2, 255, 0}));
    files.set("empty", ArchiveValue(ArchiveBytes{}));
    files.set("attrs", ArchiveValue(attrs));
    // Non-ASCII text in both the key and the value, including a character outside the Basic
    // Multilingual Plane.
    files.set("Grüße ☃ 😀", ArchiveValue("Ünïcödé 😀 text"));
    // The empty string as both key and value.
    files.set("", ArchiveValue(""));
    // A real text "$null", which must stay distinct from the "$null" placeholder that opens each
    // object table in the scripts below.
    files.set("$null", ArchiveValue("$null"));
    // The integers include both 64-bit extremes, alongside reals and booleans, so each numeric
    // kind must survive unchanged.
    files.set("numbers", ArchiveValue(ArchiveArray{ArchiveValue::integer(-1), ArchiveValue::integer(0),
                                                   ArchiveValue::integer(255), ArchiveValue::integer(65536),
                                                   ArchiveValue::integer(std::numeric_limits<std::int64_t>::max()),
                                                   ArchiveValue::integer(std::numeric_limits<std::int64_t>::min()),
                                                   ArchiveValue::real(0.1), ArchiveValue::real(-2.5e300),
                                                   ArchiveValue::boolean(true), ArchiveValue::boolean(false)}));
    // Empty containers, plus two equal texts that the writer may share as one object.
    files.set("nested", ArchiveValue(ArchiveArray{ArchiveValue(ArchiveArray{}), ArchiveValue(ArchiveDictionary{}),
                                                  ArchiveValue("x"), ArchiveValue("x")}));
    return ArchiveValue(files);
}

// On failure it records the error and returns a default value, so the caller's comparison fails
// instead of dereferencing an empty result.
platform::ArchiveValue roundTrip(const ArchiveValue& v) {
    std::string error;
    auto bytes = platform::archivedDataWithRootObject(v, &error);
    EXPECT_TRUE(bytes) << error;
    if (!bytes) return {};
    auto back = platform::unarchiveObjectWithData(*bytes, &error);
    EXPECT_TRUE(back) << error;
    return back ? *back : ArchiveValue();
}

TEST(KeyedArchive, RoundTripKeepsEveryKindAndTheKeyOrder) {
    const ArchiveValue graph = sampleGraph();
    const ArchiveValue back = roundTrip(graph);
    EXPECT_EQ(back, graph);
    ASSERT_NE(back.dictionary(), nullptr);
    std::vector<std::string> keys;
    // The keys are read back in order explicitly, since equality alone is not relied on to prove
    // the order.
    for (const auto& e : *back.dictionary()) keys.push_back(e.first);
    EXPECT_EQ(keys, (std::vector<std::string>{"zeta/b.ZoCtrl", "alpha.svg", "empty", "attrs", "Grüße ☃ 😀", "",
                                              "$null", "numbers", "nested"}));
    // A default (empty) value must also survive a round trip as the root.
    EXPECT_EQ(roundTrip(ArchiveValue()), ArchiveValue());
    EXPECT_EQ(roundTrip(ArchiveValue("just a text")), ArchiveValue("just a text"));
}

TEST(KeyedArchive, DatesConvertToAndFromTimePoints) {
    const auto t = platform::timeFromSecondsSince1970(1248098709.0);  // 2009-07-20T14:05:09Z
    const ArchiveValue d = ArchiveValue::date(t);
    EXPECT_DOUBLE_EQ(d.dateValue(), 1248098709.0 - 978307200.0);
    EXPECT_EQ(roundTrip(d).timePoint(), t);
    // Dates read from files may lie far outside what a time point holds.
    EXPECT_EQ(ArchiveValue::dateSinceReferenceDate(1e300).timePoint(), platform::TimePoint::max());
    EXPECT_EQ(ArchiveValue::dateSinceReferenceDate(-1e300).timePoint(), platform::TimePoint::min());
    EXPECT_EQ(ArchiveValue::dateSinceReferenceDate(std::nan("")).timePoint(), platform::TimePoint());
    EXPECT_EQ(ArchiveValue::integer(5).timePoint(), platform::TimePoint());
}

TEST(KeyedArchive, PlistlibReadsWhatWeWriteAndWeReadWhatPlistlibWrites) {
    oracle::TempDir dir;
    const ArchiveValue graph = sampleGraph();
    auto ours = platform::archivedDataWithRootObject(graph);
    ASSERT_TRUE(ours);
    ASSERT_TRUE(oracle::writeFile(dir.file("ours.bin"), *ours));
    // python decodes our archive with its own reader, then writes it again in its own archive
    // (mutable class names, its own object order); ours must read that back to the same graph.
    const std::string script = std::string(oracle::kKeyedArchivePython) + R"PY(
v = unarchive(open(sys.argv[1], 'rb').read())
open(sys.argv[2], 'wb').write(archive(v))
print(describe(v['attrs']))
print(describe(v['nested']))
print(list(v.keys())[:3])
)PY";
    auto r = oracle::runPython(dir, script, {dir.file("ours.bin"), dir.file("theirs.bin")});
    ASSERT_EQ(r.status, 0) << r.output;
    // Permission 0644 is octal and prints as decimal 420. The first three keys confirm that Python
    // sees our key order.
    EXPECT_EQ(r.output,
              "{NSFileModificationDate=date:269270813.5,NSFileSize=int:1234,NSFilePosixPermissions=int:420}\n"
              "[[],{},text:x,text:x]\n"
              "['zeta/b.ZoCtrl', 'alpha.svg', 'empty']\n");
    std::string error;
    auto theirs = platform::unarchiveObjectWithData(oracle::readFile(dir.file("theirs.bin")), &error);
    ASSERT_TRUE(theirs) << error;
    EXPECT_EQ(*theirs, graph);
}

TEST(KeyedArchive, ReadsTextAndDataObjectsOfTheMutableClasses) {
    oracle::TempDir dir;
    // A dictionary built object by object. Its first key is an NSMutableString object and its
    // second a plain string. Its values are an NSMutableData and an NSDate, so the mutable classes
    // must read as ordinary text and bytes, and NS.time 0 as date 0.
    const std::string script = std::string(oracle::kKeyedArchivePython) + R"PY(
objs = ['$null',
        {'NS.keys': [UID(2), UID(4)], 'NS.objects': [UID(5), UID(6)], '$class': UID(3)},
        {'NS.string': 'key one', '$class': UID(7)},
        {'$classname': 'NSMutableDictionary', '$classes': ['NSMutableDictionary', 'NSDictionary', 'NSObject']},
        'key two',
        {'NS.data': b'\x00\x01', '$class': UID(8)},
        {'NS.time': 0, '$class': UID(9)},
        {'$classname': 'NSMutableString', '$classes': ['NSMutableString', 'NSString', 'NSObject']},
        {'$classname': 'NSMutableData', '$classes': ['NSMutableData', 'NSData', 'NSObject']},
        {'$classname': 'NSDate', '$classes': ['NSDate', 'NSObject']}]
open(sys.argv[1], 'wb').write(raw_archive(objs))
)PY";
    auto r = oracle::runPython(dir, script, {dir.file("a.bin")});
    ASSERT_EQ(r.status, 0) << r.output;
    std::string error;
    auto v = platform::unarchiveObjectWithData(oracle::readFile(dir.file("a.bin")), &error);
    ASSERT_TRUE(v) << error;
    ArchiveDictionary want;
    want.set("key one", ArchiveValue(ArchiveBytes{0, 1}));
    want.set("key two", ArchiveValue::dateSinceReferenceDate(0));
    EXPECT_EQ(*v, ArchiveValue(want));
}

TEST(KeyedArchive, SharedObjectsAreReadOnceNotExpanded) {
    // 80 arrays, each holding the next one twice: expanded, this would be 2^80 values.
    oracle::TempDir dir;
    // Index 0 is $null. Indices 1 to 79 are arrays that each reference the next index twice, index
    // 80 is the empty array, and index 81 is the NSArray class entry.
    const std::string script = std::string(oracle::kKeyedArchivePython) + R"PY(
cls = 81
objs = ['$null'] + [{'NS.objects': [UID(i + 2), UID(i + 2)], '$class': UID(cls)} for i in range(79)]
objs.append({'NS.objects': [], '$class': UID(cls)})
objs.append({'$classname': 'NSArray', '$classes': ['NSArray', 'NSObject']})
open(sys.argv[1], 'wb').write(raw_archive(objs))
)PY";
    ASSERT_EQ(oracle::runPython(dir, script, {dir.file("a.bin")}).status, 0);
    std::string error;
    auto v = platform::unarchiveObjectWithData(oracle::readFile(dir.file("a.bin")), &error);
    ASSERT_TRUE(v) << error;
    const ArchiveValue* level = &*v;
    int depth = 0;
    // Following the second reference down reaches the empty array after 79 steps. This only
    // completes if each shared object is read once.
    while (level->array() && !level->array()->empty()) {
        level = &(*level->array())[1];
        ++depth;
    }
    EXPECT_EQ(depth, 79);
}

// Archives that python writes with one fault each; every one is refused with a reason.
struct BadArchive {
    // Used via oracle::testName to name the parameterised test case.
    const char* name;
    const char* python;  // sets `data`
};

// The cases cover broken object references and cycles, nesting deeper than the limit, unknown
// classes and malformed dictionaries, the wrong archiver or version, plain or XML property lists,
// bad text bytes, an integer beyond 64 bits, and empty, cut or truncated files.
const BadArchive kBadArchives[] = {
    {"cycle", "objs = ['$null', {'NS.objects': [UID(1)], '$class': UID(2)}, "
              "{'$classname': 'NSArray', '$classes': ['NSArray', 'NSObject']}]\ndata = raw_archive(objs)"},
    {"indirect cycle", "objs = ['$null', {'NS.keys': [UID(3)], 'NS.objects': [UID(2)], '$class': UID(4)}, "
                       "{'NS.objects': [UID(1)], '$class': UID(5)}, 'k', "
                       "{'$classname': 'NSDictionary', '$classes': ['NSDictionary', 'NSObject']}, "
                       "{'$classname': 'NSArray', '$classes': ['NSArray', 'NSObject']}]\ndata = raw_archive(objs)"},
    {"deep nesting", "n = 5000\nobjs = ['$null'] + [{'NS.objects': [UID(i + 2)], '$class': UID(n + 1)} for i in range(n - 1)]"
                     " + [{'NS.objects': [], '$class': UID(n + 1)}, "
                     "{'$classname': 'NSArray', '$classes': ['NSArray', 'NSObject']}]\ndata = raw_archive(objs)"},
    {"reference out of range", "objs = ['$null', {'NS.objects': [UID(99)], '$class': UID(2)}, "
                               "{'$classname': 'NSArray', '$classes': ['NSArray', 'NSObject']}]\ndata = raw_archive(objs)"},
    {"root out of range", "data = raw_archive(['$null', 'x'], root=7)"},
    {"class out of range", "data = raw_archive(['$null', {'NS.objects': [], '$class': UID(40)}])"},
    {"unsupported class", "objs = ['$null', {'NS.objects': [], '$class': UID(2)}, "
                          "{'$classname': 'NSURL', '$classes': ['NSURL', 'NSObject']}]\ndata = raw_archive(objs)"},
    {"key that is not a text", "objs = ['$null', {'NS.keys': [UID(3)], 'NS.objects': [UID(3)], '$class': UID(2)}, "
                               "{'$classname': 'NSDictionary', '$classes': ['NSDictionary', 'NSObject']}, 5]\n"
                               "data = raw_archive(objs)"},
    {"unequal key and object counts",
     "objs = ['$null', {'NS.keys': [UID(3)], 'NS.objects': [], '$class': UID(2)}, "
     "{'$classname': 'NSDictionary', '$classes': ['NSDictionary', 'NSObject']}, 'k']\ndata = raw_archive(objs)"},
    {"wrong archiver", "data = raw_archive(['$null', 'x'], archiver='NSArchiver')"},
    {"wrong version", "data = raw_archive(['$null', 'x'], version=99999)"},
    {"no object table", "data = plistlib.dumps({'$version': 100000, '$archiver': 'NSKeyedArchiver', "
                        "'$top': {'root': UID(1)}}, fmt=plistlib.FMT_BINARY)"},
    {"plain property list", "data = plistlib.dumps({'a': 1}, fmt=plistlib.FMT_BINARY)"},
    {"xml property list", "data = plistlib.dumps({'$version': 100000, '$archiver': 'NSKeyedArchiver', "
                          "'$objects': ['$null', 'x']}, fmt=plistlib.FMT_XML)"},
    {"unpaired surrogate", "data = raw_archive(['$null', 'ab'])\n"
                           "data = data.replace(b'\\x52ab', b'\\x61\\xd8\\x00', 1)"},
    {"non-ASCII byte in an ASCII text", "data = raw_archive(['$null', 'ab'])\ndata = data.replace(b'\\x52ab', b'\\x52a\\xe9', 1)"},
    {"integer beyond 64 bits", "data = raw_archive(['$null', 2**64 - 1])"},
    {"empty", "data = b''"},
    {"magic only", "data = b'bplist00'"},
    {"truncated", "data = archive({'a': b'x' * 100})[:-40]"},
    {"trailer cut", "data = archive({'a': b'x' * 100})[:-1]"},
};

class BadArchiveTest : public testing::TestWithParam<BadArchive> {};

TEST_P(BadArchiveTest, IsRefusedWithAReason) {
    oracle::TempDir dir;
    // Each snippet leaves its bytes in data; the appended line writes them to the file that is
    // then read.
    const std::string script = std::string(oracle::kKeyedArchivePython) + GetParam().python +
                               "\nopen(sys.argv[1], 'wb').write(data)\n";
    auto r = oracle::runPython(dir, script, {dir.file("bad.bin")});
    // The script itself must succeed, so a refusal below can only come from our reader.
    ASSERT_EQ(r.status, 0) << r.output;
    std::string error;
    auto v = platform::unarchiveObjectWithData(oracle::readFile(dir.file("bad.bin")), &error);
    EXPECT_FALSE(v);
    // Refusing is not enough: a reason must also be reported.
    EXPECT_FALSE(error.empty());
}

INSTANTIATE_TEST_SUITE_P(Archives, BadArchiveTest, testing::ValuesIn(kBadArchives),
                         [](const testing::TestParamInfo<BadArchive>& info) { return oracle::testName(info.param.name); });

// Damage to the property-list layer of an archive we wrote: each field of the trailer, and
// lengths that claim more than the file holds. Reading never runs outside the bytes (the
// sanitizers watch that) and refuses the archive.
TEST(KeyedArchive, DamagedTrailerAndLengthsAreRefused) {
    // A 300-byte data object, whose length does not fit the marker byte, so the writer emits a
    // separate length integer, which is patched below.
    ArchiveDictionary d;
    d.set("file", ArchiveValue(ArchiveBytes(300, 7)));
    d.set("name", ArchiveValue("some text"));
    auto good = platform::archivedDataWithRootObject(ArchiveValue(d));
    ASSERT_TRUE(good);
    // A binary property list ends in a 32-byte trailer. Bytes 6 and 7 hold the offset and
    // reference sizes, followed by three 8-byte big-endian fields: object count, top object and
    // offset-table offset.
    const std::size_t t = good->size() - 32;
    struct Patch { std::size_t at; std::vector<std::uint8_t> bytes; };
    const std::vector<Patch> patches = {
        {t + 6, {0}},                                  // offset size 0
        {t + 7, {9}},                                  // reference size 9
        {t + 8, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},  // object count
        {t + 8, {0, 0, 0, 0, 0, 0, 0, 0}},                         // no objects
        {t + 16, {0x7F, 0, 0, 0, 0, 0, 0, 0}},                     // top object
        {t + 24, {0, 0, 0, 0, 0, 0, 0, 1}},                        // offset table inside the header
        {t + 24, {0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}, // offset table past the end
    };
    for (const Patch& p : patches) {
        ArchiveBytes bad = *good;
        // Each patch is applied to a fresh copy, so each kind of damage is tested on its own.
        std::copy(p.bytes.begin(), p.bytes.end(), bad.begin() + static_cast<std::ptrdiff_t>(p.at));
        std::string error;
        EXPECT_FALSE(platform::unarchiveObjectWithData(bad, &error)) << "patch at " << p.at;
        EXPECT_FALSE(error.empty());
    }
    // The data object of 300 bytes is written as 0x4F 0x11 0x01 0x2C; claim 0xFFFF bytes instead.
    ArchiveBytes bad = *good;
    const std::vector<std::uint8_t> marker = {0x4F, 0x11, 0x01, 0x2C};
    auto it = std::search(bad.begin(), bad.end(), marker.begin(), marker.end());
    ASSERT_NE(it, bad.end());
    // The two bytes after the 0x11 size marker hold the big-endian length.
    it[2] = 0xFF;
    it[3] = 0xFF;
    std::string error;
    EXPECT_FALSE(platform::unarchiveObjectWithData(bad, &error));
    // The reason names the object and where it starts.
    EXPECT_EQ(error, "object length runs past the end (byte " + std::to_string(it - bad.begin()) + ")");
    // Every truncation of the archive is refused.
    for (std::size_t n = 0; n < good->size(); ++n)
        EXPECT_FALSE(platform::unarchiveObjectWithData(std::span(good->data(), n))) << n;
}

TEST(KeyedArchive, LimitsAreApplied) {
    ArchiveValue v("leaf");
    // Ten nested arrays around a leaf, which is deeper than the limit of 5 below.
    for (int i = 0; i < 10; ++i) v = ArchiveValue(ArchiveArray{v});
    auto bytes = platform::archivedDataWithRootObject(v);
    ASSERT_TRUE(bytes);
    platform::KeyedArchiveLimits tight;
    tight.maxDepth = 5;
    std::string error;
    EXPECT_FALSE(platform::unarchiveObjectWithData(*bytes, &error, tight));
    EXPECT_FALSE(error.empty());
    tight.maxDepth = 200;
    // The depth now passes, but the graph has more than three objects, so the object limit refuses
    // it. The default limits accept the same bytes.
    tight.maxObjects = 3;
    EXPECT_FALSE(platform::unarchiveObjectWithData(*bytes, &error, tight));
    EXPECT_TRUE(platform::unarchiveObjectWithData(*bytes, &error));
}

TEST(KeyedArchive, WritingRefusesTextsThatCannotBeArchivedAndTooDeepGraphs) {
    // Each of these texts must be refused both as a value and as a dictionary key.
    const std::vector<std::string> badTexts = {std::string("a\0b", 3), "\xC3", "\xED\xA0\x80", "\xC0\xAF", "\xFF"};
    for (const std::string& s : badTexts) {
        std::string error;
        EXPECT_FALSE(platform::archivedDataWithRootObject(ArchiveValue(s), &error));
        EXPECT_FALSE(error.empty());
        ArchiveDictionary d;
        d.set(s, ArchiveValue::integer(1));
        EXPECT_FALSE(platform::archivedDataWithRootObject(ArchiveValue(d)));
    }
    ArchiveValue v("leaf");
    for (int i = 0; i < 20; ++i) v = ArchiveValue(ArchiveArray{v});
    std::string error;
    // The third argument caps nesting when writing: twenty wrappings fail at a cap of 10 and pass
    // at 20.
    EXPECT_FALSE(platform::archivedDataWithRootObject(v, &error, 10));
    EXPECT_TRUE(platform::archivedDataWithRootObject(v, &error, 20));
}

TEST(ArchiveDictionary, KeepsInsertionOrderWhenValuesAreReplacedOrKeysRemoved) {
    ArchiveDictionary d;
    d.set("b", ArchiveValue("1"));
    d.set("a", ArchiveValue("2"));
    d.set("c", ArchiveValue("3"));
    // Replacing b's value keeps b in its first position.
    d.set("b", ArchiveValue("4"));
    EXPECT_TRUE(d.remove("a"));
    EXPECT_FALSE(d.remove("a"));
    // A removed key that is set again goes to the end, giving b, c, a.
    d.set("a", ArchiveValue("5"));
    std::string order;
    for (const auto& [k, v] : d) order += k + "=" + v.text().str() + " ";
    EXPECT_EQ(order, "b=4 c=3 a=5 ");
    ASSERT_NE(d.find("c"), nullptr);
    EXPECT_EQ(d.find("c")->text(), "3");
    EXPECT_EQ(d.find("x"), nullptr);
}

} // namespace
