/*
 * Packs a set of resource files into one profile bundle and reads single blocks back out of a
 * bundle file. A bundle starts with "PrfB", a version word and two zero words. Blocks follow, each
 * a little-endian id word, a length word and that many bytes, and a zero id word ends the bundle.
 * The writers emit the preview page, then the compressed bill of materials, then the compressed
 * file dictionary. kemFileDictionaryFromResourceDictionary builds the file dictionary: the files,
 * their folder and file attributes, and a bill of materials. bundleFront frames the first two
 * blocks, findBlock walks a file to one block, and dictionaryInBlock inflates and unarchives it.
 * Public entries run inside contained, so an exception becomes an error string and an empty
 * result.
 */
#include "bundle/ZoZazuduzUzovoru.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <limits>
#include <new>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bundle/BundleStrings.h"
#include "bundle/BundleKeys.h"
#include "bundle/ZoProfileQLGenerator.h"
#include "bundle/ZoProfileXMLPeek.h"
#include "bundle/ZoQuickPatch.h"
#include "core/ZoNSDataCategory.h"
#include "platform/FileAttributes.h"
#include "platform/KeyedArchive.h"
#include "platform/SaveFile.h"
#include "platform/SystemLog.h"

using platform::ArchiveBytes;
using platform::ArchiveDictionary;
using platform::ArchiveValue;

namespace {

constexpr char kMagic[4] = {'P', 'r', 'f', 'B'};

// Least significant byte first: 101 (0x65) is written as 65 00 00 00.
void appendWord(ArchiveBytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Reads back a word that appendWord or wordBytes wrote.
std::uint32_t wordAt(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Writes into a fixed buffer instead of appending, for file headers and for patching a length
// already in place.
void wordBytes(std::uint8_t* b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// What a block holds, for messages.
std::string blockName(std::uint32_t blockId) {
    // Unknown ids fall back to their number alone.
    switch (blockId) {
    case ZoZazuduzUzovoru::kFileDictionaryBlockId: return "file dictionary (block 101)";
    case ZoZazuduzUzovoru::kBillOfMaterialsBlockId: return "bill of materials (block 102)";
    case ZoZazuduzUzovoru::kPreviewBlockId: return "preview page (block 100)";
    default: return "block " + std::to_string(blockId);
    }
}

// Runs the body of a public entry: an exception from below (memory running out while a bundle
// is packed or read) becomes the entry's failure with its reason, never the caller's exception.
template <class R, class F>
R contained(std::string* error, const std::string& what, F&& body) {
    // Only exceptions derived from std::exception are turned into a failure.
    try {
        return body();
    } catch (const std::exception& e) {
        if (error) *error = what + ": " + e.what();
        // R{} is the entry's empty result: nullopt, false or empty bytes.
        return R{};
    }
}

std::string tooLargeBlock(std::uint32_t blockId) {
    // The length word has 32 bits, so a block of 2^32 bytes or more cannot be framed.
    return "the " + blockName(blockId) + " is 4 GiB or more, too large for a bundle";
}

// "cannot open /a/b.ZoProf: No such file or directory"
std::string describeErrno(const char* what, const std::string& path, int err) {
    std::string text(what);
    text += path;
    text += ": ";
    // An err of 0 comes from readAll meeting the end of the file.
    text += err ? std::strerror(err) : "the file ends early";
    return text;
}

// Reads exactly `size` bytes at the file's position; errno is 0 when the file ends first.
bool readAll(int fd, void* data, std::size_t size) {
    auto* p = static_cast<std::uint8_t*>(data);
    while (size > 0) {
        // read may return fewer bytes than asked for, so the loop carries on from where it
        // stopped.
        const ssize_t n = ::read(fd, p, size);
        // A read interrupted by a signal is retried.
        if (n < 0 && errno == EINTR) continue;
        // At end of file errno is set to 0, which describeErrno reports as "the file ends early".
        if (n == 0) errno = 0;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Writing

bool ZoZazuduzUzovoru::appendDataBlock(std::span<const std::uint8_t> block, std::uint32_t blockId,
                                       ArchiveBytes& bundle) {
    // An oversized block is refused before anything is appended, so the bundle is left unchanged.
    if (block.size() > std::numeric_limits<std::uint32_t>::max()) return false;
    // A 10-byte block with id 102 becomes 66 00 00 00 0A 00 00 00 followed by its bytes.
    appendWord(bundle, blockId);
    appendWord(bundle, static_cast<std::uint32_t>(block.size()));
    bundle.insert(bundle.end(), block.begin(), block.end());
    return true;
}

bool ZoZazuduzUzovoru::writeDataBlock(std::uint32_t blockId, std::span<const std::uint8_t> block,
                                      platform::SaveFile& file) {
    // The same framing as appendDataBlock, written to a file instead of a buffer.
    if (block.size() > std::numeric_limits<std::uint32_t>::max()) return false;
    std::uint8_t head[8];
    wordBytes(head, blockId);
    wordBytes(head + 4, static_cast<std::uint32_t>(block.size()));
    // The block is written only when the header write succeeded.
    return file.write(head, 8) && file.write(block);
}

std::optional<ArchiveBytes> ZoZazuduzUzovoru::compressedArchive(const ArchiveValue& value, std::string* error) {
    return contained<std::optional<ArchiveBytes>>(error, "it cannot be packed", [&]() -> std::optional<ArchiveBytes> {
        ArchiveBytes out;
        if (!appendCompressedArchive(value, out, error)) return std::nullopt;
        return out;
    });
}

bool ZoZazuduzUzovoru::appendCompressedArchive(const ArchiveValue& value, ArchiveBytes& out, std::string* error) {
    std::string why;
    // Compressed straight from the archiver's buffer: a file dictionary is not copied first.
    const auto archive = platform::archiveBufferWithRootObject(value, &why);
    if (!archive) {
        if (error) *error = "it cannot be archived: " + why;
        return false;
    }
    try {
        // A compression failure is reported as a DataCompressionError and handled below.
        ZoNSDataCategory::appendCompressed(archive->bytes(), out);
        return true;
    } catch (const DataCompressionError& e) {
        // No bundle results from data that cannot be compressed.
        if (error) *error = "its archive cannot be compressed: " + e.reason();
        return false;
    }
}

ArchiveBytes ZoZazuduzUzovoru::previewPage(const ArchiveDictionary& fileDictionary,
                                           const platform::Text& bundleName) const {
    // The page is built from the files, the bundle name and the bundler's comment_ and user_.
    return ZoProfileQLGenerator::buildHeaderFromFiles(fileDictionary, bundleName, comment_, user_);
}

std::optional<ArchiveBytes> ZoZazuduzUzovoru::dataFromFileDictionary(const ArchiveDictionary& fileDictionary,
                                                                     std::span<const std::uint8_t> compressedData,
                                                                     const platform::Text& bundleName,
                                                                     std::string* error) const {
    return contained<std::optional<ArchiveBytes>>(error, "the bundle cannot be made", [&]() -> std::optional<ArchiveBytes> {
        // The room covers the 8-byte header, the compressed data and the 4-byte end word, so the
        // reserve in bundleFront holds the whole bundle.
        auto out = bundleFront(fileDictionary, bundleName, 8 + compressedData.size() + 4, error);
        if (!out) return std::nullopt;
        if (!appendDataBlock(compressedData, kFileDictionaryBlockId, *out)) {
            if (error) *error = tooLargeBlock(kFileDictionaryBlockId);
            return std::nullopt;
        }
        // The zero word is the end marker; readers stop at an id of 0.
        appendWord(*out, 0);
        return out;
    });
}

std::optional<ArchiveBytes> ZoZazuduzUzovoru::bundleFront(const ArchiveDictionary& fileDictionary,
                                                          const platform::Text& bundleName, std::size_t room,
                                                          std::string* error) const {
    // Without a bill-of-materials entry an empty ArchiveValue is archived instead, so a
    // bill-of-materials block is always written.
    const ArchiveValue* bom = fileDictionary.find(bundle::kBillOfMaterialsKey);
    std::string why;
    const auto bomBlock = compressedArchive(bom ? *bom : ArchiveValue(), &why);
    if (!bomBlock) {
        if (error) *error = "the bill of materials cannot be packed: " + why;
        return std::nullopt;
    }
    const ArchiveBytes page = previewPage(fileDictionary, bundleName);

    ArchiveBytes out;
    // 16 bytes of file header, 8 per block header, the two blocks, and the caller's room.
    out.reserve(16 + 8 + page.size() + 8 + bomBlock->size() + room);
    out.insert(out.end(), std::begin(kMagic), std::end(kMagic));
    // The version, then two zero reserved words, make up the 16-byte header.
    appendWord(out, kBundleVersion);
    appendWord(out, 0);
    appendWord(out, 0);
    const struct {
        std::span<const std::uint8_t> bytes;
        std::uint32_t id;
    } blocks[] = {{page, kPreviewBlockId}, {*bomBlock, kBillOfMaterialsBlockId}};
    for (const auto& b : blocks) {
        if (!appendDataBlock(b.bytes, b.id, out)) {
            if (error) *error = tooLargeBlock(b.id);
            return std::nullopt;
        }
    }
    return out;
}

bool ZoZazuduzUzovoru::writeBundleWithData(const std::string& path, const platform::Text& bundleName,
                                           const ArchiveDictionary& fileDictionary,
                                           std::span<const std::uint8_t> compressedData, std::string* error) const {
    return contained<bool>(error, "cannot write " + path, [&] {
        // The same front as bundleFront, but streamed to a file together with the file dictionary
        // block rather than built in memory.
        const ArchiveValue* bom = fileDictionary.find(bundle::kBillOfMaterialsKey);
        std::string why;
        const auto bomBlock = compressedArchive(bom ? *bom : ArchiveValue(), &why);
        if (!bomBlock) {
            if (error) *error = "cannot write " + path + ": the bill of materials cannot be packed: " + why;
            return false;
        }
        const ArchiveBytes page = previewPage(fileDictionary, bundleName);

        platform::SaveFile file(path);
        std::uint8_t head[16];
        std::memcpy(head, kMagic, 4);
        wordBytes(head + 4, kBundleVersion);
        wordBytes(head + 8, 0);
        wordBytes(head + 12, 0);
        const std::uint8_t end[4] = {0, 0, 0, 0};
        const struct {
            std::span<const std::uint8_t> bytes;
            std::uint32_t id;
        } blocks[] = {{page, kPreviewBlockId}, {*bomBlock, kBillOfMaterialsBlockId}, {compressedData, kFileDictionaryBlockId}};
        // Once a write fails, the remaining blocks are skipped and the file's own error is
        // reported below.
        bool written = file.write(head, sizeof head);
        for (const auto& b : blocks) {
            if (!written) break;
            written = writeDataBlock(b.id, b.bytes, file);
            // writeDataBlock failing while the file is still ok means the size check refused the
            // block, not an I/O error, hence the size message.
            if (!written && file.ok()) {
                if (error) *error = "cannot write " + path + ": " + tooLargeBlock(b.id);
                return false;
            }
        }
        // The end marker, then commit, are the final steps; a failure in either falls through to
        // file.error().
        if (written && file.write(end, 4) && file.commit()) return true;
        if (error) *error = file.error();
        return false;
    });
}

// ---------------------------------------------------------------------------------------------
// Reading

ArchiveBytes ZoZazuduzUzovoru::findBlock(const std::string& path, std::uint32_t blockId, std::string* error) {
    return contained<ArchiveBytes>(error, "cannot read " + path, [&] { return findBlockOrThrow(path, blockId, error); });
}

ArchiveBytes ZoZazuduzUzovoru::findBlockOrThrow(const std::string& path, std::uint32_t blockId, std::string* error) {
    const auto failure = [error](std::string why) {
        if (error) *error = std::move(why);
        return ArchiveBytes();
    };
    const std::string block = blockName(blockId);
    // Non-blocking open, so that a FIFO or device named as a bundle cannot stall the reader;
    // only regular files are read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return failure(describeErrno("cannot open ", path, errno));
    // Closes the descriptor on every return and on an exception.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return failure(describeErrno("cannot read ", path, errno));
    // Pipes, directories and devices are rejected here, before any read.
    if (!S_ISREG(st.st_mode) || st.st_size < 0) return failure(path + " is not a file");
    const auto fileSize = static_cast<std::uint64_t>(st.st_size);

    std::uint8_t magic[4];
    // A file shorter than 4 bytes also fails here.
    if (!readAll(fd, magic, 4) || std::memcmp(magic, kMagic, 4) != 0)
        return failure(path + " is not a profile bundle: it does not begin with \"PrfB\"");
    // The version and the reserved words are not examined.
    std::uint64_t pos = 16;
    // The walk starts after the 16-byte header and continues while an id word fits; checking
    // fileSize >= 4 first keeps fileSize - 4 from wrapping. A 20-byte file still lets pos 16 in.
    while (fileSize >= 4 && pos <= fileSize - 4) {
        std::uint8_t head[8];
        // With fewer than 8 bytes left only the id is read, so an end marker in the last 4 bytes
        // is still found.
        const std::size_t headSize = fileSize - pos >= 8 ? 8 : 4;
        // The position is set again for each header because the data of non-matching blocks is
        // skipped, not read.
        if (::lseek(fd, static_cast<off_t>(pos), SEEK_SET) < 0 || !readAll(fd, head, headSize))
            return failure(describeErrno("cannot read ", path, errno));
        const std::uint32_t id = wordAt(head);
        // Id 0 is the end marker, so the requested block is not in the file.
        if (id == 0) return failure(path + " has no " + block);
        // A non-zero id in the last few bytes ends the walk with the damaged message below.
        if (headSize < 8) break;  // a block id without its length
        const std::uint64_t length = wordAt(head + 4);
        // The length is checked against what the file holds before anything is allocated.
        if (length > fileSize - pos - 8)
            return failure(path + " is damaged: the block at byte " + std::to_string(pos) + " states " +
                           std::to_string(length) + " bytes, but only " + std::to_string(fileSize - pos - 8) +
                           " follow");
        pos += 8;
        // The first block with the id is returned; any later one with the same id is never
        // reached.
        if (id == blockId) {
            ArchiveBytes bytes;
            try {
                // A failed allocation is caught here so that the message can name the block and
                // the file.
                bytes.resize(static_cast<std::size_t>(length));
            } catch (const std::bad_alloc&) {
                return failure("not enough memory to read the " + block + " of " + path);
            }
            if (!readAll(fd, bytes.data(), bytes.size())) return failure(describeErrno("cannot read ", path, errno));
            // A success clears any earlier message in error.
            if (error) error->clear();
            return bytes;
        }
        // Skips the data to the next header: a block at 16 with length 100 puts the next header at
        // 124.
        pos += length;
    }
    // The walk ran past the last whole header without meeting a zero id.
    return failure(path + " is damaged: it ends at byte " + std::to_string(fileSize) +
                   " without its end marker, and has no " + block);
}

ArchiveBytes ZoZazuduzUzovoru::findDictionary(const std::string& path, std::string* error) {
    return findBlock(path, kFileDictionaryBlockId, error);
}

ArchiveBytes ZoZazuduzUzovoru::findBomDictionary(const std::string& path, std::string* error) {
    return findBlock(path, kBillOfMaterialsBlockId, error);
}

std::optional<ArchiveDictionary> ZoZazuduzUzovoru::dictionaryInBlock(const std::string& path, std::uint32_t blockId,
                                                                     std::string* error) {
    return contained<std::optional<ArchiveDictionary>>(error, "cannot read " + path,
                                                       [&] { return dictionaryInBlockOrThrow(path, blockId, error); });
}

std::optional<ArchiveDictionary> ZoZazuduzUzovoru::dictionaryInBlockOrThrow(const std::string& path,
                                                                           std::uint32_t blockId, std::string* error) {
    const auto failure = [error](std::string why) -> std::optional<ArchiveDictionary> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    std::string why;
    // findBlock sets a non-empty message on every failure and clears it on success, so empty bytes
    // with an empty message mean a block of length 0.
    const ArchiveBytes block = findBlock(path, blockId, &why);
    if (block.empty()) return failure(why.empty() ? path + " has an empty " + blockName(blockId) : why);
    // The inflated size is capped by block kind, the file dictionary and the bill of materials
    // each having their own limit.
    const std::size_t limit = blockId == kFileDictionaryBlockId ? kMaxFileDictionaryLength : kMaxBillOfMaterialsLength;
    // The archive's first bytes are checked before the rest is inflated: a block that states a
    // large length of anything else costs no more than those bytes.
    const auto archive = ZoNSDataCategory::decompress(block, limit, &why, platform::kKeyedArchiveMagic);
    if (!archive) return failure("the " + blockName(blockId) + " of " + path + " cannot be read: " + why);
    const auto value = platform::unarchiveObjectWithData(*archive, &why);
    if (!value) return failure("the " + blockName(blockId) + " of " + path + " is not a readable archive: " + why);
    // The archive's root object must be a dictionary; any other value is rejected.
    if (!value->dictionary()) return failure("the " + blockName(blockId) + " of " + path + " is not a dictionary");
    if (error) error->clear();
    return *value->dictionary();
}

std::optional<ArchiveDictionary> ZoZazuduzUzovoru::fileDictionaryFromArchive(const std::string& path,
                                                                             std::string* error) {
    return dictionaryInBlock(path, kFileDictionaryBlockId, error);
}

std::optional<ArchiveDictionary> ZoZazuduzUzovoru::bomDictionaryFromArchive(const std::string& path,
                                                                            std::string* error) {
    return dictionaryInBlock(path, kBillOfMaterialsBlockId, error);
}

// ---------------------------------------------------------------------------------------------
// File dictionaries and the bill of materials

ArchiveDictionary ZoZazuduzUzovoru::setModDateToCurrent(const ArchiveDictionary* attributes) {
    // attributes itself is not changed: a copy gets the current time as its modification date, or
    // a fresh dictionary holds only that date.
    ArchiveDictionary out = attributes ? *attributes : ArchiveDictionary();
    out.set(platform::kFileModificationDate, ArchiveValue::date(platform::now()));
    return out;
}

void ZoZazuduzUzovoru::addBillOfMaterialsEntry(ArchiveDictionary& bom, std::string_view key,
                                               std::span<const std::uint8_t> bytes) {
    // The bytes are viewed as text without copying them.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::string_view extension = bundle::pathExtension(key);
    // Only ZoCtrl and ZoQpat files get bill-of-materials entries; other extensions add nothing.
    if (extension == "ZoCtrl") {
        ZoProfileXMLPeek peek = ZoProfileXMLPeek::initWithData(text);
        peek.parse();
        // XML that is not a profile adds no entry.
        if (!peek.isProfile()) return;
        ArchiveDictionary entry;
        entry.set(bundle::kProfilePathDictionaryKey, ArchiveValue(peek.paths()));
        entry.set(bundle::kProfileModDateKey, ArchiveValue::date(*peek.modDate()));
        entry.set("Profile", ArchiveValue("Profile"));
        bom.set(peek.fixtureID(), ArchiveValue(std::move(entry)));
    } else if (extension == "ZoQpat") {
        // Bytes that do not parse still give a quick patch, with an empty fixture and
        // manufacturer, so its key is "-".
        const ZoQuickPatch quickPatch = ZoQuickPatch::quickPatchFromData(text);
        ArchiveDictionary entry;
        // modDate is null only when a chronicle has a mod_date that did not convert; the entry is
        // then empty.
        if (quickPatch.modDate) {
            entry.set(bundle::kProfileModDateKey, ArchiveValue::date(*quickPatch.modDate));
            entry.set("QuickPatch", ArchiveValue("Profile"));
        }
        bom.set(quickPatch.name(), ArchiveValue(std::move(entry)));
    }
}

const ArchiveDictionary* ZoZazuduzUzovoru::recordedAttributes(const ArchiveDictionary& files, std::string_view key) {
    // Attributes are looked up under the file attributes key of the bundle being kept from.
    const ArchiveValue* all = files.find(bundle::kFileAttributesKey);
    if (!all || !all->dictionary()) return nullptr;
    // Attributes recorded for this very key are preferred.
    if (const ArchiveValue* keyed = all->dictionary()->find(key); keyed && keyed->dictionary())
        return keyed->dictionary();
    // Otherwise a dictionary carrying a Date modification date directly is taken as one flat set
    // of attributes that serves any key.
    const ArchiveValue* date = all->dictionary()->find(platform::kFileModificationDate);
    if (date && date->kind() == ArchiveValue::Kind::Date) return all->dictionary();
    return nullptr;
}

std::optional<ArchiveDictionary> ZoZazuduzUzovoru::kemFileDictionaryFromResourceDictionary(
    const ArchiveDictionary& resources, const ArchiveDictionary* keptFrom) {
    ArchiveDictionary result;
    ArchiveDictionary folderAttributes;
    ArchiveDictionary fileAttributes;
    ArchiveDictionary bom;
    // Folder attributes are carried over from the kept bundle as they are.
    if (keptFrom)
        if (const ArchiveValue* folders = keptFrom->find(bundle::kSubdirectoriesKey); folders && folders->dictionary())
            folderAttributes = *folders->dictionary();
    // The attributes of a file: a file kept from that bundle (its very entry there, the same
    // bytes and not a copy of them) keeps those recorded for it. A file written anew in the place
    // of an entry of that bundle (the profile XML that a save rewrites) takes those recorded for
    // the entry it replaces, its permissions above all, with the current time and its own size.
    // Any other file gets the current time alone.
    const auto attributesOf = [&](const std::string& key, const ArchiveValue& value) -> ArchiveDictionary {
        // Reserved keys never inherit attributes.
        const ArchiveValue* was = keptFrom && !bundle::isReservedKey(key) ? keptFrom->find(key) : nullptr;
        const ArchiveDictionary* recorded = was ? recordedAttributes(*keptFrom, key) : nullptr;
        // Kept unchanged only when both values share the same underlying data; values without
        // shared data never match.
        if (recorded && was->sharedData() && was->sharedData() == value.sharedData()) return *recorded;
        // Otherwise the recorded attributes, if any, are copied with the current time.
        ArchiveDictionary written = setModDateToCurrent(recorded);
        // The size is refreshed only when the recorded attributes already held one, so a new file
        // does not gain a size.
        if (const ArchiveBytes* bytes = value.data(); bytes && written.find(platform::kFileSize))
            written.set(platform::kFileSize, ArchiveValue::integer(static_cast<std::int64_t>(bytes->size())));
        return written;
    };
    // Every resource is copied and gets attributes; only data values go on to the log and the bill
    // of materials.
    for (const auto& [key, value] : resources) {
        result.set(key, value);
        fileAttributes.set(key, ArchiveValue(attributesOf(key, value)));
        const ArchiveBytes* bytes = value.data();
        if (!bytes) continue;
        if (bundle::pathExtension(key) == "ZoCtrl") {
            // Every profile XML that goes into a bundle is logged, accepted or not.
            const std::string_view xml(reinterpret_cast<const char*>(bytes->data()), bytes->size());
            std::string line = "\n";
            // XML that is not valid UTF-8 is logged as "(null)".
            line += platform::isValidUtf8(xml) ? xml : std::string_view("(null)");
            platform::systemLog(line);
        }
        addBillOfMaterialsEntry(bom, key, *bytes);
    }
    // The three reserved entries are set after every resource has been added.
    result.set(bundle::kSubdirectoriesKey, ArchiveValue(std::move(folderAttributes)));
    result.set(bundle::kFileAttributesKey, ArchiveValue(std::move(fileAttributes)));
    result.set(bundle::kBillOfMaterialsKey, ArchiveValue(std::move(bom)));
    return result;
}

std::optional<ArchiveBytes> ZoZazuduzUzovoru::kemBundleDataFromResourceDictionary(const ArchiveDictionary& resources,
                                                                                  const platform::Text& bundleName,
                                                                                  std::string* error,
                                                                                  const ArchiveDictionary* keptFrom) const {
    return contained<std::optional<ArchiveBytes>>(error, "the bundle cannot be made", [&]() -> std::optional<ArchiveBytes> {
        const auto fileDictionary = kemFileDictionaryFromResourceDictionary(resources, keptFrom);
        if (!fileDictionary) {
            if (error) *error = "the bundle cannot be made: its file dictionary cannot be built";
            return std::nullopt;
        }
        // The file dictionary is archived and compressed straight into its block: the bundle
        // is the only copy of the compressed bytes.
        auto out = bundleFront(*fileDictionary, bundleName, 0, error);
        if (!out) return std::nullopt;
        // The id, then a placeholder length at lengthAt, to be patched once the compressed size is
        // known.
        appendWord(*out, kFileDictionaryBlockId);
        const std::size_t lengthAt = out->size();
        appendWord(*out, 0);
        std::string why;
        if (!appendCompressedArchive(ArchiveValue(*fileDictionary), *out, &why)) {
            if (error) *error = "the files cannot be packed: " + why;
            return std::nullopt;
        }
        // The bytes after the placeholder: lengthAt 500 and a final size of 1504 give 1504 - 500 -
        // 4 = 1000.
        const std::size_t length = out->size() - lengthAt - 4;
        if (length > std::numeric_limits<std::uint32_t>::max()) {
            if (error) *error = tooLargeBlock(kFileDictionaryBlockId);
            return std::nullopt;
        }
        // The real length overwrites the placeholder in place.
        wordBytes(out->data() + lengthAt, static_cast<std::uint32_t>(length));
        // The zero end marker closes the bundle.
        appendWord(*out, 0);
        return out;
    });
}

std::optional<ArchiveBytes> ZoZazuduzUzovoru::bundleResourceDictionary(const ArchiveDictionary& resources,
                                                                       const platform::Text& bundleName,
                                                                       std::string* error,
                                                                       const ArchiveDictionary* keptFrom) {
    // A default bundler, so the preview page gets its default comment_ and user_.
    const ZoZazuduzUzovoru bundler;
    return bundler.kemBundleDataFromResourceDictionary(resources, bundleName, error, keptFrom);
}
