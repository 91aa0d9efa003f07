// The host services the conversion gives the kit: message table, progress meter, file streams
// with their block cache, file queries.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "KitTestSupport.h"
#include "PythonOracle.h"
#include "dwg/MyServices.h"
#include "dwg/OdFileBuf.h"

namespace {

using kittest::KitSession;

// Packs the trailing arguments into a va_list and passes formatMessage its address; str() copies
// the text out before va_end closes the list.
std::string formatWith(ExSystemServices& s, unsigned code, ...) {
    va_list args;
    va_start(args, code);
    std::string text = s.formatMessage(code, &args).str();
    va_end(args);
    return text;
}

// Without arguments the template comes back as stored, placeholders such as %d included. Codes the
// table lacks, 499 just past 498 as much as one above the signed int range, fall back to the
// unknown-message text with the code printed unsigned, so 4000000000 does not turn negative.
TEST(MessageTable, TextsOfTheTable) {
    OdStaticRxObject<MyServices> services;
    const struct {
        unsigned code;
        const char* text;
    } cases[] = {
        {0, "No error"},
        {1, "Make me proxy"},
        {2, "Invalid Drawing"},
        {29, "Unexpected end of file"},
        {30, "Can't open file"},
        {32, "File write error"},
        {33, "No filename"},
        {148, "Layout %d"},
        {498, "Cannot set %s to that value."},
        {499, "Unknown message (code: 499)"},
        {4000000000u, "Unknown message (code: 4000000000)"},
    };
    for (const auto& c : cases) EXPECT_EQ(services.formatMessage(c.code).str(), c.text) << c.code;
}

// Placeholders are filled from the list, but an argument is only copied in as text. A
// 100000-character argument is cut so that the whole result holds kMessageBufferSize - 1
// characters, leaving room for the terminating null, and rfind at position 0 checks that the front
// of the message survived the cut.
TEST(MessageTable, FormatsArgumentsIntoABoundedBuffer) {
    OdStaticRxObject<MyServices> services;
    EXPECT_EQ(formatWith(services, 148, 3), "Layout 3");
    EXPECT_EQ(formatWith(services, 498, "Width"), "Cannot set Width to that value.");
    // The argument's own placeholders are text, never formats.
    EXPECT_EQ(formatWith(services, 498, "%n%s"), "Cannot set %n%s to that value.");
    const std::string huge(100000, 'x');
    const std::string cut = formatWith(services, 498, huge.c_str());
    EXPECT_EQ(cut.size(), ExSystemServices::kMessageBufferSize - 1);
    EXPECT_EQ(cut.rfind("Cannot set xxx", 0), 0u);
}

// The session installs the services through odInitialize, and the descriptions below depend on it:
// a bare code gives its message, an open failure appends the path after a colon, and
// eDwgNotReadable puts its text first.
TEST(MessageTable, KitErrorsAreDescribedThroughTheServices) {
    KitSession kit;
    EXPECT_EQ(OdError(eEndOfFile).description().str(), "Unexpected end of file");
    EXPECT_EQ(OdError_CantOpenFile("/no/such").description().str(), "Can't open file: /no/such");
    EXPECT_EQ(OdError(eDwgNotReadable, "model.dwg").description().str(),
              "model.dwg: DWG drawings cannot be read by this build");
    // A code whose message wants a number is never fed the error's text.
    EXPECT_EQ(OdError(eLayoutNumber, "x").description().str(), "Layout %d");
}

// The meter shows a new count once the calls since the last shown one exceed 0.7% of the limit.
// With 200 that is 1.4, so calls 2, 4 and 6 show; with 400 it is 2.8, so calls 3 and 6 show; with
// 1 every call shows. Disabled output, a zero limit and a negative one never show.
TEST(ProgressMeter, ShowsAfterMoreThanSevenTenthsOfAPercent) {
    const struct {
        int limit;
        bool disabled;
        int calls;
        std::vector<int> shown;  // last shown after each call
    } cases[] = {
        {200, false, 6, {0, 2, 2, 4, 4, 6}},
        {400, false, 6, {0, 0, 3, 3, 3, 6}},
        {200, true, 4, {0, 0, 0, 0}},
        {0, false, 3, {0, 0, 0}},     // a limit of 0 moves nothing but the count
        {-5, false, 3, {0, 0, 0}},
        {1, false, 2, {1, 2}},
    };
    for (const auto& c : cases) {
        OdStaticRxObject<MyServices> services;
        OdDbHostAppProgressMeter* meter = services.newProgressMeter();
        // Asking again yields the same meter, so the services hold a single meter; a fresh
        // services object per case keeps counts from carrying over.
        ASSERT_EQ(meter, services.newProgressMeter());
        EXPECT_EQ(services.progressCount(), 0);
        EXPECT_EQ(services.progressLastShown(), 0);
        services.disableOutput(c.disabled);
        meter->setLimit(c.limit);
        for (int i = 0; i < c.calls; ++i) {
            meter->meterProgress();
            EXPECT_EQ(services.progressCount(), i + 1);
            EXPECT_EQ(services.progressLastShown(), c.shown[static_cast<std::size_t>(i)])
                << "limit " << c.limit << " call " << i + 1;
        }
        services.releaseProgressMeter(meter);
    }
}

// Answers these services give here: no TrueType file for an empty descriptor, no bitmap device,
// one pattern manager returned on every call and pointing back at these services, code page 0, and
// -1 for both times even of an existing path such as "/".
TEST(HostServices, FixedAnswers) {
    OdStaticRxObject<MyServices> services;
    OdString font;
    EXPECT_FALSE(services.ttfFileNameByDescriptor(OdTtfDescriptor{}, font));
    EXPECT_TRUE(services.gsBitmapDevice().isNull());
    OdHatchPatternManagerPtr manager = services.patternManager();
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager.get(), services.patternManager().get());
    EXPECT_EQ(manager->applicationService(), static_cast<OdDbHostAppServices*>(&services));
    EXPECT_EQ(services.systemCodePage(), 0);
    EXPECT_EQ(services.getFileCTime("/"), -1);
    EXPECT_EQ(services.getFileMTime("/"), -1);
}

// OdStaticRxObject keeps reference counting from freeing a stack object: three releases through
// the system-services base, then an addRef and release pair, leave the count at 1 and the object
// still answers. The static_cast picks which base's release runs.
TEST(HostServices, AStackServicesObjectOutlivesEveryRelease) {
    OdStaticRxObject<MyServices> services;
    OdRxObject* asSystem = static_cast<OdDbSystemServices*>(&services);
    for (int i = 0; i < 3; ++i) asSystem->release();
    services.addRef();
    services.release();
    EXPECT_EQ(services.numRefs(), 1);
    EXPECT_EQ(services.formatMessage(0).str(), "No error");
}

class FileServices : public ::testing::Test {
protected:
    std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::string path = dir.file(name);
        oracle::writeFile(path, bytes);
        return path;
    }
    // Each byte value runs over 7 consecutive positions, shifted by the salt: salt 1 gives bytes 0
    // to 6 the value 1 and bytes 7 to 13 the value 2. Two different salts differ at every offset,
    // which lets a test tell a cached block from one read again.
    static std::vector<std::uint8_t> pattern(std::size_t n, std::uint8_t salt) {
        std::vector<std::uint8_t> b(n);
        for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>((i / 7 + salt) & 0xFF);
        return b;
    }
    OdSmartPtr<OdRdFileBuf> openRead(const std::string& path, Oda::FileShareMode share = Oda::kShareDenyNo) {
        OdStreamBufPtr s = services.createFile(path.c_str(), Oda::kFileRead, share, Oda::kOpenExisting);
        return odrxCast<OdRdFileBuf>(s);
    }
    std::uint8_t byteAt(OdStreamBuf& s, std::uint64_t at) {
        s.seek(static_cast<std::int64_t>(at), OdDb::kSeekFromStart);
        return s.getByte();
    }
    static OdResult errorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const OdError& e) {
            return e.code();
        }
        return eOk;
    }

    oracle::TempDir dir;
    OdStaticRxObject<MyServices> services;
};

TEST_F(FileServices, ReadsAFileBlockByBlockAndSeeksFromTheEnd) {
    const std::vector<std::uint8_t> bytes = pattern(20000, 1);
    const std::string path = write("d.bin", bytes);
    OdSmartPtr<OdRdFileBuf> s = openRead(path);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->length(), 20000u);
    EXPECT_EQ(s->tell(), 0u);
    EXPECT_EQ(s->fileName().str(), path);
    std::vector<std::uint8_t> read(20000);
    s->getBytes(read.data(), 12345);
    EXPECT_EQ(s->tell(), 12345u);
    s->getBytes(read.data() + 12345, 20000 - 12345);
    EXPECT_EQ(read, bytes);
    EXPECT_TRUE(s->isEof());

    // The last block is current: rewriting the file shows that no file access follows.
    write("d.bin", pattern(20000, 99));
    // A positive offset from the end counts back from the length, 20000 - 100 = 19900. The old
    // byte still comes back after the rewrite, so the block holding it was cached.
    EXPECT_EQ(s->seek(100, OdDb::kSeekFromEnd), 19900u);
    EXPECT_EQ(s->getByte(), bytes[19900]);
    // getByte left the position at 19901, so one step back lands on 19900.
    EXPECT_EQ(s->seek(-1, OdDb::kSeekFromCurrent), 19900u);
    s->seek(0, OdDb::kSeekFromEnd);
    // The end itself is a valid position, but no byte lies there; two bytes asked for at 19999,
    // where one is left, fail the same way.
    EXPECT_EQ(errorOf([&] { s->getByte(); }), eEndOfFile);
    std::uint8_t two[2];
    s->seek(19999, OdDb::kSeekFromStart);
    EXPECT_EQ(errorOf([&] { s->getBytes(two, 2); }), eEndOfFile);
}

TEST_F(FileServices, KeepsEightBlocksAndReplacesTheLeastRecentlyUsed) {
    constexpr std::uint64_t kBlock = OdRdFileBuf::kBlockSize;
    const std::vector<std::uint8_t> before = pattern(9 * kBlock, 3);
    const std::string path = write("nine.bin", before);
    OdSmartPtr<OdRdFileBuf> s = openRead(path);
    for (std::uint64_t b = 0; b < 8; ++b) byteAt(*s, b * kBlock + 5);
    byteAt(*s, 0 * kBlock + 6);  // block 0 is used again: block 1 is now the oldest
    byteAt(*s, 8 * kBlock + 5);  // the ninth block replaces block 1

    const std::vector<std::uint8_t> after = pattern(9 * kBlock, 77);
    write("nine.bin", after);
    // Cached blocks still give the old bytes and only block 1 is read again. Block 1 is checked
    // last because loading it evicts the least recently used block, block 2; checked first, it
    // would push block 2 out before block 2's own check.
    for (std::uint64_t b : {0, 2, 3, 7, 8}) EXPECT_EQ(byteAt(*s, b * kBlock + 9), before[b * kBlock + 9]) << b;
    EXPECT_EQ(byteAt(*s, 1 * kBlock + 9), after[1 * kBlock + 9]);
}

TEST_F(FileServices, ReadErrors) {
    const std::string empty = write("empty.bin", {});
    // Opening an empty file already fails with eEndOfFile; a missing file and a directory cannot
    // be opened, and an empty name counts as no file name.
    EXPECT_EQ(errorOf([&] { openRead(empty); }), eEndOfFile);
    EXPECT_EQ(errorOf([&] { openRead(dir.file("missing.bin")); }), eCantOpenFile);
    EXPECT_EQ(errorOf([&] { openRead(dir.path().string()); }), eCantOpenFile);  // a folder
    EXPECT_EQ(errorOf([&] { services.createFile("", Oda::kFileRead, Oda::kShareDenyNo, Oda::kOpenExisting); }),
              eNoFileName);
    const std::string path = write("small.bin", pattern(100, 0));
    OdSmartPtr<OdRdFileBuf> s = openRead(path);
    // On a 100-byte file, a position before 0, 101 back from the end, two steps of INT64_MAX from
    // the current position and 50000 from the start all throw eEndOfFile.
    EXPECT_EQ(errorOf([&] { s->seek(-1, OdDb::kSeekFromStart); }), eEndOfFile);
    EXPECT_EQ(errorOf([&] { s->seek(101, OdDb::kSeekFromEnd); }), eEndOfFile);
    EXPECT_EQ(errorOf([&] { s->seek(INT64_MAX, OdDb::kSeekFromCurrent); s->seek(INT64_MAX, OdDb::kSeekFromCurrent); }),
              eEndOfFile);
    EXPECT_EQ(errorOf([&] { s->seek(50000, OdDb::kSeekFromStart); }), eEndOfFile);
}

// The access mode of the descriptor this process holds on the path.
int openFlagsOf(const std::string& path) {
    // Looks for a descriptor in /proc/self/fd whose link target equals the path exactly, then
    // reads the octal flags field from its /proc/self/fdinfo entry; -1 means no descriptor
    // matched. This relies on Linux's /proc.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const auto target = std::filesystem::read_symlink(entry.path(), ec);
        if (ec || target != path) continue;
        std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
        std::string key;
        while (info >> key) {
            if (key == "flags:") {
                std::string octal;
                info >> octal;
                return static_cast<int>(std::stol(octal, nullptr, 8));
            }
        }
    }
    return -1;
}

TEST_F(FileServices, ReadStreamsOpenReadOnlyWhateverTheShareMode) {
    const std::string path = write("ro.bin", pattern(10, 0));
    // The stream stays open while its descriptor is looked up; whatever share mode is asked for,
    // the access bits are read-only and getShareMode reports one fixed value.
    for (Oda::FileShareMode share : {Oda::kShareDenyReadWrite, Oda::kShareDenyWrite, Oda::kShareDenyNo}) {
        OdSmartPtr<OdRdFileBuf> s = openRead(path, share);
        const int flags = openFlagsOf(path);
        ASSERT_NE(flags, -1);
        EXPECT_EQ(flags & O_ACCMODE, O_RDONLY) << share;
        EXPECT_EQ(s->getShareMode(), 0x40u);
    }
}

TEST_F(FileServices, WriteStreamLengthFollowsThePosition) {
    const std::string path = dir.file("w.bin");
    OdStreamBufPtr s = services.createFile(path.c_str(), Oda::kFileWrite, Oda::kShareDenyNo, Oda::kCreateAlways);
    const char ten[] = "0123456789";
    s->putBytes(ten, 10);
    EXPECT_EQ(s->seek(4, OdDb::kSeekFromStart), 4u);
    EXPECT_EQ(s->length(), 10u);
    EXPECT_FALSE(s->isEof());
    // Seeking back kept the length at 10; 8 bytes written from 4 end at 12, so the length becomes
    // the larger of the old length and the new position.
    s->putBytes("ABCDEFGH", 8);
    EXPECT_EQ(s->length(), 12u);
    EXPECT_EQ(s->tell(), 12u);
    EXPECT_TRUE(s->isEof());
    EXPECT_EQ(s->seek(2, OdDb::kSeekFromEnd), 10u);
    // 2 back from the length of 12 is 10, so '!' overwrites the G written there and the file reads
    // 0123ABCDEF!H.
    s->putByte('!');
    EXPECT_EQ(errorOf([&] { s->seek(-3, OdDb::kSeekFromStart); }), eEndOfFile);
    s->close();
    const std::vector<std::uint8_t> got = oracle::readFile(path);
    EXPECT_EQ(std::string(got.begin(), got.end()), "0123ABCDEF!H");
}

// Missing paths give -1 or false, a directory is refused write access and a plain file granted it.
// Afterwards the file's bytes are unchanged and the missing path does not exist, so no query may
// open a file with create or truncate.
TEST_F(FileServices, FileQueriesNeverChangeTheFile) {
    const std::string path = write("keep.bin", pattern(300, 5));
    const std::string missing = dir.file("absent.bin");
    EXPECT_EQ(services.getFileSize(path.c_str()), 300);
    EXPECT_EQ(services.getFileSize(missing.c_str()), -1);
    EXPECT_TRUE(services.accessFile(path.c_str(), static_cast<int>(Oda::kFileRead)));
    EXPECT_FALSE(services.accessFile(missing.c_str(), static_cast<int>(Oda::kFileRead)));
    EXPECT_TRUE(services.accessFile(path.c_str(), static_cast<int>(Oda::kFileWrite)));
    EXPECT_TRUE(services.accessFile(path.c_str(), static_cast<int>(Oda::kFileWrite | Oda::kFileRead)));
    EXPECT_FALSE(services.accessFile(missing.c_str(), static_cast<int>(Oda::kFileWrite)));
    EXPECT_FALSE(services.accessFile(dir.path().string().c_str(), static_cast<int>(Oda::kFileWrite)));
    EXPECT_EQ(oracle::readFile(path), pattern(300, 5));
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// The signature sits at offset 128. IsCompound finds it with the stream at 40 and leaves it at 0;
// a file without it and a 130-byte file, too short to hold eight bytes at 128, are rejected.
TEST_F(FileServices, CompoundFileSignature) {
    std::vector<std::uint8_t> compound = pattern(600, 2);
    const std::uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::memcpy(compound.data() + 128, signature, 8);
    OdSmartPtr<OdRdFileBuf> yes = openRead(write("c.bin", compound));
    yes->seek(40, OdDb::kSeekFromStart);
    EXPECT_TRUE(IsCompound(yes.get()));
    EXPECT_EQ(yes->tell(), 0u);
    EXPECT_FALSE(IsCompound(openRead(write("n.bin", pattern(600, 2))).get()));
    EXPECT_FALSE(IsCompound(openRead(write("s.bin", pattern(130, 2))).get()));
}

// Each round initialises and uninitialises on a fresh services object: while initialised, the kit
// answers with these services and the registered module names; afterwards it has no services and
// graphics are off. The table is static, so it stays valid across rounds.
TEST(KitLifetime, InitialisationRepeatsAndTheModuleMapIsKept) {
    for (int round = 0; round < 3; ++round) {
        OdStaticRxObject<MyServices> services;
        odInitialize(&services);
        odgsInitialize();
        static const OdRxStaticModuleEntry table[] = {{"ModelerGeometry", &ModelerModule_createModuleObject},
                                                      {nullptr, nullptr}};
        odrxInitStaticModuleMap(table);
        EXPECT_EQ(odrxSystemServices(), static_cast<OdRxSystemServices*>(&services));
        EXPECT_EQ(odrxStaticModuleNames(), std::vector<std::string>{"ModelerGeometry"});
        odgsUninitialize();
        odUninitialize();
        EXPECT_EQ(odrxSystemServices(), nullptr);
        EXPECT_FALSE(odgsIsInitialized());
    }
}

} // namespace
