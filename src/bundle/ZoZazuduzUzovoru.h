#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/ArchiveValue.h"
#include "platform/SaveFile.h"
#include "platform/Text.h"

// The profile bundler. A bundle is a little-endian block container: "PrfB", the version 1,
// two zero words, then blocks of id, length and bytes: 100 the preview page, 102 the bill of
// materials and 101 the file dictionary (both keyed archives, compressed), and a zero word.
class ZoZazuduzUzovoru {
public:
    static constexpr std::uint32_t kBundleVersion = 1;
    static constexpr std::uint32_t kPreviewBlockId = 100;
    static constexpr std::uint32_t kFileDictionaryBlockId = 101;
    static constexpr std::uint32_t kBillOfMaterialsBlockId = 102;

    ZoZazuduzUzovoru() = default;

    // Texts shown on the preview page of the bundles this bundler writes.
    const platform::Text& comment() const { return comment_; }
    void setComment(platform::Text comment) { comment_ = std::move(comment); }
    const platform::Text& user() const { return user_; }
    void setUser(platform::Text user) { user_ = std::move(user); }

    // The bundle's bytes for a file dictionary and the compressed archive of it; nothing when
    // the bill of materials cannot be archived or a block does not fit a 32-bit length, and
    // then *error (when given) says why.
    std::optional<platform::ArchiveBytes> dataFromFileDictionary(const platform::ArchiveDictionary& fileDictionary,
                                                                 std::span<const std::uint8_t> compressedData,
                                                                 const platform::Text& bundleName,
                                                                 std::string* error = nullptr) const;
    // Appends id, length and bytes; false (nothing appended) for a block of 4 GiB or more.
    static bool appendDataBlock(std::span<const std::uint8_t> block, std::uint32_t blockId,
                                platform::ArchiveBytes& bundle);

    // Writes the same layout to a file: into a temporary file in the same folder, renamed over
    // the path only when every byte was written, so the path never holds a partial bundle. On
    // failure *error (when given) says why.
    bool writeBundleWithData(const std::string& path, const platform::Text& bundleName,
                             const platform::ArchiveDictionary& fileDictionary,
                             std::span<const std::uint8_t> compressedData, std::string* error = nullptr) const;
    // Writes one block to a file being saved; false when a write fails or the block does not fit
    // a 32-bit length.
    static bool writeDataBlock(std::uint32_t blockId, std::span<const std::uint8_t> block, platform::SaveFile& file);

    // The raw bytes of the first block 101 (102) of a bundle file; empty when the file cannot
    // be read, is not a bundle, has no such block or the block runs past the end of the file.
    // Then *error (when given) says why, with the byte offset of a damaged block.
    static platform::ArchiveBytes findDictionary(const std::string& path, std::string* error = nullptr);
    static platform::ArchiveBytes findBomDictionary(const std::string& path, std::string* error = nullptr);

    // The file dictionary (bill of materials) of a bundle file; nothing for a missing file, a
    // wrong magic, a missing block, damaged data or a block that states more uncompressed
    // bytes than such a block may hold (kMaxFileDictionaryLength, kMaxBillOfMaterialsLength).
    // Then *error (when given) says why.
    static std::optional<platform::ArchiveDictionary> fileDictionaryFromArchive(const std::string& path,
                                                                                std::string* error = nullptr);
    static std::optional<platform::ArchiveDictionary> bomDictionaryFromArchive(const std::string& path,
                                                                               std::string* error = nullptr);
    static std::optional<platform::ArchiveDictionary> dictionaryFromBundle(const std::string& path,
                                                                           std::string* error = nullptr) {
        return fileDictionaryFromArchive(path, error);
    }
    static std::optional<platform::ArchiveDictionary> bomFromBundle(const std::string& path,
                                                                    std::string* error = nullptr) {
        return bomDictionaryFromArchive(path, error);
    }

    // The largest uncompressed file dictionary and bill of materials that a bundle may state;
    // the readers refuse a block that states more, before inflating any of it.
    static constexpr std::size_t kMaxFileDictionaryLength = 1024u * 1024 * 1024;
    static constexpr std::size_t kMaxBillOfMaterialsLength = 64u * 1024 * 1024;

    // The editor's entry: a bundle's bytes from relative file names and their bytes; nothing
    // when the files cannot be packed, and then *error (when given) says why.
    static std::optional<platform::ArchiveBytes> bundleResourceDictionary(const platform::ArchiveDictionary& resources,
                                                                          const platform::Text& bundleName,
                                                                          std::string* error = nullptr);
    std::optional<platform::ArchiveBytes> kemBundleDataFromResourceDictionary(
        const platform::ArchiveDictionary& resources, const platform::Text& bundleName,
        std::string* error = nullptr) const;
    // The file dictionary of a resource dictionary: its files, each with the current time as
    // modification date, no folders, and the bill of materials of its profiles and quick patches.
    static std::optional<platform::ArchiveDictionary> kemFileDictionaryFromResourceDictionary(
        const platform::ArchiveDictionary& resources);

    // A copy of file attributes (or empty ones) with the current time as modification date.
    static platform::ArchiveDictionary setModDateToCurrent(const platform::ArchiveDictionary* attributes);

    // Adds the bill-of-materials entry of one file: a profile XML ("ZoCtrl") that the profile
    // peek accepts, or any quick-patch file ("ZoQpat"); other files have none.
    static void addBillOfMaterialsEntry(platform::ArchiveDictionary& bom, std::string_view key,
                                        std::span<const std::uint8_t> bytes);

    // The compressed keyed archive of a file dictionary; nothing when it cannot be archived,
    // and then *error (when given) says why ("it cannot be archived: ...").
    static std::optional<platform::ArchiveBytes> compressedArchive(const platform::ArchiveValue& value,
                                                                   std::string* error = nullptr);

private:
    static platform::ArchiveBytes findBlock(const std::string& path, std::uint32_t blockId, std::string* error);
    static platform::ArchiveBytes findBlockOrThrow(const std::string& path, std::uint32_t blockId, std::string* error);
    static std::optional<platform::ArchiveDictionary> dictionaryInBlock(const std::string& path, std::uint32_t blockId,
                                                                        std::string* error);
    static std::optional<platform::ArchiveDictionary> dictionaryInBlockOrThrow(const std::string& path,
                                                                               std::uint32_t blockId,
                                                                               std::string* error);
    platform::ArchiveBytes previewPage(const platform::ArchiveDictionary& fileDictionary,
                                       const platform::Text& bundleName) const;

    platform::Text comment_;
    platform::Text user_;
};
