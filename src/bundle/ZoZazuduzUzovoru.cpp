#include "bundle/ZoZazuduzUzovoru.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bundle/BundleStrings.h"
#include "bundle/ZoBundleKeys.h"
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

void appendWord(ArchiveBytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint32_t wordAt(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void wordBytes(std::uint8_t* b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Reads exactly `size` bytes at the file's position.
bool readAll(int fd, void* data, std::size_t size) {
    auto* p = static_cast<std::uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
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
    if (block.size() > std::numeric_limits<std::uint32_t>::max()) return false;
    appendWord(bundle, blockId);
    appendWord(bundle, static_cast<std::uint32_t>(block.size()));
    bundle.insert(bundle.end(), block.begin(), block.end());
    return true;
}

bool ZoZazuduzUzovoru::writeDataBlock(std::uint32_t blockId, std::span<const std::uint8_t> block,
                                      platform::SaveFile& file) {
    if (block.size() > std::numeric_limits<std::uint32_t>::max()) return false;
    std::uint8_t head[8];
    wordBytes(head, blockId);
    wordBytes(head + 4, static_cast<std::uint32_t>(block.size()));
    return file.write(head, 8) && file.write(block);
}

std::optional<ArchiveBytes> ZoZazuduzUzovoru::compressedArchive(const ArchiveValue& value) {
    auto archive = platform::archivedDataWithRootObject(value);
    if (!archive) return std::nullopt;
    try {
        return ZoNSDataCategory::compress(*archive);
    } catch (const ZoDataCompressionError&) {
        return std::nullopt;  // no bundle results from data that cannot be compressed
    }
}

ArchiveBytes ZoZazuduzUzovoru::previewPage(const ArchiveDictionary& fileDictionary,
                                           const platform::Text& bundleName) const {
    return ZoProfileQLGenerator::buildHeaderFromFiles(fileDictionary, bundleName, comment_, user_);
}

std::optional<ArchiveBytes> ZoZazuduzUzovoru::dataFromFileDictionary(const ArchiveDictionary& fileDictionary,
                                                                     std::span<const std::uint8_t> compressedData,
                                                                     const platform::Text& bundleName) const {
    const ArchiveValue* bom = fileDictionary.find(bundle::kBillOfMaterialsKey);
    const auto bomBlock = compressedArchive(bom ? *bom : ArchiveValue());
    if (!bomBlock) return std::nullopt;
    const ArchiveBytes page = previewPage(fileDictionary, bundleName);

    ArchiveBytes out;
    out.reserve(2 * compressedData.size());
    out.insert(out.end(), std::begin(kMagic), std::end(kMagic));
    appendWord(out, kBundleVersion);
    appendWord(out, 0);
    appendWord(out, 0);
    if (!appendDataBlock(page, kPreviewBlockId, out) || !appendDataBlock(*bomBlock, kBillOfMaterialsBlockId, out) ||
        !appendDataBlock(compressedData, kFileDictionaryBlockId, out))
        return std::nullopt;
    appendWord(out, 0);
    return out;
}

bool ZoZazuduzUzovoru::writeBundleWithData(const std::string& path, const platform::Text& bundleName,
                                           const ArchiveDictionary& fileDictionary,
                                           std::span<const std::uint8_t> compressedData, std::string* error) const {
    const ArchiveValue* bom = fileDictionary.find(bundle::kBillOfMaterialsKey);
    const auto bomBlock = compressedArchive(bom ? *bom : ArchiveValue());
    if (!bomBlock) {
        if (error) *error = "cannot write " + path + ": the bill of materials cannot be archived";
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
    const bool written = file.write(head, sizeof head) && writeDataBlock(kPreviewBlockId, page, file) &&
                         writeDataBlock(kBillOfMaterialsBlockId, *bomBlock, file) &&
                         writeDataBlock(kFileDictionaryBlockId, compressedData, file) && file.write(end, 4);
    if (written && file.commit()) return true;
    if (error) *error = file.ok() ? "cannot write " + path + ": a block is 4 GiB or more" : file.error();
    return false;
}

// ---------------------------------------------------------------------------------------------
// Reading

ArchiveBytes ZoZazuduzUzovoru::findBlock(const std::string& path, std::uint32_t blockId) {
    // Non-blocking open, so that a FIFO or device named as a bundle cannot stall the reader;
    // only regular files are read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return {};
    const auto fileSize = static_cast<std::uint64_t>(st.st_size);

    std::uint8_t magic[4];
    if (!readAll(fd, magic, 4) || std::memcmp(magic, kMagic, 4) != 0) return {};
    // The version and the reserved words are not examined.
    std::uint64_t pos = 16;
    while (fileSize >= 8 && pos <= fileSize - 8) {
        std::uint8_t head[8];
        if (::lseek(fd, static_cast<off_t>(pos), SEEK_SET) < 0 || !readAll(fd, head, 8)) return {};
        const std::uint32_t id = wordAt(head);
        const std::uint64_t length = wordAt(head + 4);
        pos += 8;
        if (id == 0) return {};
        // The length is checked against what the file holds before anything is allocated.
        if (length > fileSize - pos) return {};
        if (id == blockId) {
            ArchiveBytes block(static_cast<std::size_t>(length));
            if (!readAll(fd, block.data(), block.size())) return {};
            return block;
        }
        pos += length;
    }
    return {};
}

ArchiveBytes ZoZazuduzUzovoru::findDictionary(const std::string& path) {
    return findBlock(path, kFileDictionaryBlockId);
}

ArchiveBytes ZoZazuduzUzovoru::findBomDictionary(const std::string& path) {
    return findBlock(path, kBillOfMaterialsBlockId);
}

std::optional<ArchiveDictionary> ZoZazuduzUzovoru::dictionaryFromBlock(const ArchiveBytes& block) {
    const auto archive = ZoNSDataCategory::decompress(block);
    if (!archive) return std::nullopt;
    const auto value = platform::unarchiveObjectWithData(*archive);
    if (!value || !value->dictionary()) return std::nullopt;
    return *value->dictionary();
}

std::optional<ArchiveDictionary> ZoZazuduzUzovoru::fileDictionaryFromArchive(const std::string& path) {
    return dictionaryFromBlock(findDictionary(path));
}

std::optional<ArchiveDictionary> ZoZazuduzUzovoru::bomDictionaryFromArchive(const std::string& path) {
    return dictionaryFromBlock(findBomDictionary(path));
}

// ---------------------------------------------------------------------------------------------
// File dictionaries and the bill of materials

ArchiveDictionary ZoZazuduzUzovoru::setModDateToCurrent(const ArchiveDictionary* attributes) {
    ArchiveDictionary out = attributes ? *attributes : ArchiveDictionary();
    out.set(platform::kFileModificationDate, ArchiveValue::date(platform::now()));
    return out;
}

void ZoZazuduzUzovoru::addBillOfMaterialsEntry(ArchiveDictionary& bom, std::string_view key,
                                               std::span<const std::uint8_t> bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::string_view extension = bundle::pathExtension(key);
    if (extension == "ZoCtrl") {
        ZoProfileXMLPeek peek = ZoProfileXMLPeek::initWithData(text);
        peek.parse();
        if (!peek.isProfile()) return;
        ArchiveDictionary entry;
        entry.set(bundle::kProfilePathDictionaryKey, ArchiveValue(peek.paths()));
        entry.set(bundle::kProfileModDateKey, ArchiveValue::date(*peek.modDate()));
        entry.set("Profile", ArchiveValue("Profile"));
        bom.set(peek.fixtureID(), ArchiveValue(std::move(entry)));
    } else if (extension == "ZoQpat") {
        const ZoQuickPatch quickPatch = ZoQuickPatch::quickPatchFromData(text);
        ArchiveDictionary entry;
        if (quickPatch.modDate) {
            entry.set(bundle::kProfileModDateKey, ArchiveValue::date(*quickPatch.modDate));
            entry.set("QuickPatch", ArchiveValue("Profile"));
        }
        bom.set(quickPatch.name(), ArchiveValue(std::move(entry)));
    }
}

std::optional<ArchiveDictionary> ZoZazuduzUzovoru::kemFileDictionaryFromResourceDictionary(
    const ArchiveDictionary& resources) {
    ArchiveDictionary result;
    ArchiveDictionary folderAttributes;
    ArchiveDictionary fileAttributes;
    ArchiveDictionary bom;
    for (const auto& [key, value] : resources) {
        result.set(key, value);
        fileAttributes.set(key, ArchiveValue(setModDateToCurrent(nullptr)));
        const ArchiveBytes* bytes = value.data();
        if (!bytes) continue;
        if (bundle::pathExtension(key) == "ZoCtrl") {
            // Every profile XML that goes into a bundle is logged, accepted or not.
            platform::systemLog("\n" + (platform::isValidUtf8(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())) ? std::string(bytes->begin(), bytes->end())
                                                                 : std::string("(null)")));
        }
        addBillOfMaterialsEntry(bom, key, *bytes);
    }
    result.set(bundle::kSubdirectoriesKey, ArchiveValue(std::move(folderAttributes)));
    result.set(bundle::kFileAttributesKey, ArchiveValue(std::move(fileAttributes)));
    result.set(bundle::kBillOfMaterialsKey, ArchiveValue(std::move(bom)));
    return result;
}

std::optional<ArchiveBytes> ZoZazuduzUzovoru::kemBundleDataFromResourceDictionary(const ArchiveDictionary& resources,
                                                                                  const platform::Text& bundleName) const {
    const auto fileDictionary = kemFileDictionaryFromResourceDictionary(resources);
    if (!fileDictionary) return std::nullopt;
    const auto compressed = compressedArchive(ArchiveValue(*fileDictionary));
    if (!compressed) return std::nullopt;
    return dataFromFileDictionary(*fileDictionary, *compressed, bundleName);
}

std::optional<ArchiveBytes> ZoZazuduzUzovoru::bundleResourceDictionary(const ArchiveDictionary& resources,
                                                                       const platform::Text& bundleName) {
    const ZoZazuduzUzovoru bundler;
    return bundler.kemBundleDataFromResourceDictionary(resources, bundleName);
}
