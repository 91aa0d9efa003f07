#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/TRef.h"
#include "core/ZoBlob.h"
#include "platform/ArchiveValue.h"
#include "platform/SaveFile.h"
#include "platform/Text.h"

class ModelConverter;
class ZoProfileXMLPeek;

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
    // wrong magic, a missing block, damaged data, a block that states more uncompressed bytes
    // than such a block may hold (kMaxFileDictionaryLength, kMaxBillOfMaterialsLength) or than
    // its compressed bytes can hold, or one whose first inflated bytes are not those of a keyed
    // archive; those are refused before the rest is inflated. Then *error (when given) says why.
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
    // when the files cannot be packed, and then *error (when given) says why. `keptFrom` (when
    // given) is the file dictionary of the bundle that some of the files were taken from: see
    // kemFileDictionaryFromResourceDictionary.
    static std::optional<platform::ArchiveBytes> bundleResourceDictionary(
        const platform::ArchiveDictionary& resources, const platform::Text& bundleName, std::string* error = nullptr,
        const platform::ArchiveDictionary* keptFrom = nullptr);
    std::optional<platform::ArchiveBytes> kemBundleDataFromResourceDictionary(
        const platform::ArchiveDictionary& resources, const platform::Text& bundleName,
        std::string* error = nullptr, const platform::ArchiveDictionary* keptFrom = nullptr) const;
    // The file dictionary of a resource dictionary: its files, each with the current time as
    // modification date, no folders, and the bill of materials of its profiles and quick patches.
    // With `keptFrom`, the file dictionary of a bundle that files were kept from, a file that is
    // the very entry of that bundle (the same stored bytes under the same key) keeps the
    // attributes recorded for it there (permissions, dates), a file written anew under the key of
    // an entry there takes that entry's attributes with the current time and its own size, and
    // the bundle's folders with their attributes stay; other files get the current time alone.
    static std::optional<platform::ArchiveDictionary> kemFileDictionaryFromResourceDictionary(
        const platform::ArchiveDictionary& resources, const platform::ArchiveDictionary* keptFrom = nullptr);
    // The attributes recorded for a file of a file dictionary; null when none are. Older
    // single-file bundles keep the file's attributes dictionary itself under the reserved key,
    // not keyed by the file's name.
    static const platform::ArchiveDictionary* recordedAttributes(const platform::ArchiveDictionary& files,
                                                                 std::string_view key);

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
    // The same bytes appended to `out`; false (and *error says why) when they cannot be made.
    static bool appendCompressedArchive(const platform::ArchiveValue& value, platform::ArchiveBytes& out,
                                        std::string* error);


    // ---------------------------------------------------------------------------------------
    // Folder operations of the command-line tool: bundling folder trees, unbundling, listing,
    // governed by an options dictionary, with messages on standard output and in a log file.

    // A bundler with the options of a dictionary (text keys: "exclude" a list of patterns,
    // "comment", "user", "name" and "log" texts, "verbose", "update", "non-recursive",
    // "command-line" and "touch" flags).
    explicit ZoZazuduzUzovoru(const platform::ArchiveDictionary& options);
    void setOptions(const platform::ArchiveDictionary& options);
    void setUpdate(bool update) { update_ = update; }
    // The flag reading of the options: a number that is not zero, or a text that begins (after
    // blanks) with Y, y, T, t or a digit from 1 to 9.
    static bool optionFlag(const platform::ArchiveValue* value);

    const std::vector<std::string>& excludedFileTypes() const { return excludedFileTypes_; }
    const platform::Text& name() const { return name_; }
    const platform::Text& logFilePath() const { return logFilePath_; }
    bool verbose() const { return verbose_; }
    bool update() const { return update_; }
    bool nonRecursive() const { return nonRecursive_; }
    bool commandLineMode() const { return commandLineMode_; }
    bool touch() const { return touch_; }

    // Bundles every folder of a tree that directly holds a profile XML (a file is bundled by
    // itself); unbundles a bundle file into a folder. Destinations are optional. On failure
    // *error (when given) says why.
    static bool bundlePath(const std::string& source, const std::optional<std::string>& destination,
                           const platform::ArchiveDictionary& options, std::string* error = nullptr);
    static bool unbundlePath(const std::string& bundle, const std::optional<std::string>& destination,
                             const platform::ArchiveDictionary& options, std::string* error = nullptr);

    bool bundleDirectories(const std::string& folder, const std::optional<std::string>& destination = std::nullopt);
    bool bundleDirectory(const std::string& path, const std::optional<std::string>& destination = std::nullopt);
    // The file dictionary of a folder (every file below it but hidden and excluded ones, the
    // folders' and files' attributes, the bill of materials) or of a single file; nothing when
    // the path or a file below it cannot be read.
    std::optional<platform::ArchiveDictionary> fileDictionaryFromPath(const std::string& path);
    // The bundle file path for a destination (or none) and a source path.
    std::string createDestinationPath(const std::optional<std::string>& destination, const std::string& source) const;
    // The first of path_1, path_2, ... (extension kept) at which nothing exists.
    static std::string appendNumberToFilename(const std::string& path);
    // Writes ready bundle bytes, numbering the path or (with update) replacing what is there.
    bool writeBundle(std::span<const std::uint8_t> bundle, const std::string& path);
    bool unbundleDirectory(const std::string& bundle, const std::optional<std::string>& destination = std::nullopt);
    // Recreates the folders and files of a file dictionary inside a folder; never writes
    // outside it. False when an entry was refused or could not be written.
    bool writeFileDictionary(const platform::ArchiveDictionary& files, const std::string& folder);
    // The listing text of a bundle: a header line, then size, date and path of each file.
    std::string listBundleContents(const std::string& bundle);

    // Appends one message to the log file, when the "log" option names an existing file.
    void log(std::string_view format, const std::optional<std::string>& substring) const;
    const std::string& getDestinationPath() const { return destinationPath_; }
    // Why the last operation failed; empty after a success.
    const std::string& lastError() const { return lastError_; }
    // Where standard-output messages go (tests); an empty sink restores standard output.
    void setStandardOutput(std::function<void(std::string_view)> sink) { standardOutput_ = std::move(sink); }

    // ---- Import of bundles into binary profiles ---------------------------------------------
    // (ZoZazuduzUzovoruImport.cpp, ZoZazuduzUzovoruBinaryProfile.cpp; the layout is in
    // BinaryProfileFormat.h.)
    //
    // The command-line "import" runs importProfileBundles(source folder, destination folder) on
    // a bundler with its options; its result gives the exit status. Everything the import skips
    // or cannot write is said in one system-log line each (platform::systemLog; install a sink
    // to show them elsewhere); a sound import logs nothing, apart from "Talvik Bundle Found"
    // for a fixture named Talvik.

    // Walks the source folder tree ("~" expanded) and imports every bundle file (extension
    // "ZoProf") into the destination folder, which is made, with its parents, when nothing is
    // there. Entries that ZoNSStringCategory::isNormalFileOrFolder rejects (".svn", "*.rtfd")
    // are passed over with everything below them; symbolic links to folders are not followed;
    // a folder named like a bundle is walked like any folder, never read as a bundle. Bundles
    // that do not read are skipped and the walk goes on; so does a folder below the source that
    // may not be read, which is logged and counted with its bundles left out. False when the
    // destination cannot be made or is not a folder, the source cannot be walked, a folder below
    // it could not be read, the walk stopped part way, or a file could not be written. *counts
    // (when given) says what the walk did, for the command line's summary.
    struct ImportCounts {
        std::size_t binaryProfilesWritten = 0;
        std::size_t bundlesRead = 0;
        std::size_t bundlesNotRead = 0;   // damaged, cut short or not a bundle
        std::size_t filesNotWritten = 0;  // binary profiles and quick-patch copies
        std::size_t foldersNotRead = 0;   // below the source, passed over for want of permission
        // The walk of the source stopped part way (the log says where and why): the counts are
        // those of the part walked.
        bool walkStopped = false;
        // A file written earlier in the same run and written again (two profiles or quick
        // patches of one name): it counts once, and the later write replaced the earlier one.
        struct Source {
            std::string bundle;  // the bundle's path
            std::string key;     // the file's key in it
        };
        struct Replacement {
            std::string file;  // the file's name in the destination
            Source earlier, later;
        };
        std::vector<Replacement> replaced;
        // Where each file written so far in the run came from, by its path.
        std::map<std::string, Source> writtenFrom;
    };
    bool importProfileBundles(const std::string& sourceFolder, const std::string& destinationFolder,
                              ImportCounts* counts = nullptr) const;

    // Imports one bundle file into an existing destination folder ("~" expanded in both): one
    // binary profile (.ZoPBin) per profile XML of the bundle, named after its fixture
    // identifier, and a copy of each quick-patch file that holds a compound device, named after
    // the quick patch (a later file of the same name replaces an earlier one). Files are written
    // through a temporary in the destination and renamed; names taken from the files' contents
    // are plain names (BinaryProfileFormat::plainFileName), so nothing is written outside the
    // destination. False when the bundle's file dictionary or bill of materials does not read,
    // no destination is given, or a file could not be written.
    bool importProfileBundle(const std::string& bundlePath, const std::string& destinationFolder) const;

    // Writes the binary profile of the profile XML stored under `key` in a bundle's file
    // dictionary into the destination folder, replacing a file of the same name. False (and
    // nothing written) for bytes that are not a profile or whose fixture identifier does not
    // have exactly three parts, and when the profile cannot be built or written ("Error
    // writing Binary Profile: <path>" in the system log).
    bool writeBinaryProfileAt(const std::string& destinationFolder, std::string_view key,
                              const platform::ArchiveDictionary& fileDictionary) const;

    // The binary profile (header and descriptor stream, stamped) of the profile XML under
    // `key`, with the identity, date, legacy names and referenced files of its peek. Files are
    // looked up in the file dictionary only (relative to the folder of `key`), model drawings
    // are converted by the model converter; a file that is missing or a drawing that does not
    // convert is left out. An empty holder when the XML is missing or empty, or the profile
    // cannot be built whole.
    TRef<ZoBlob*> buildBlobFromBundleKey(std::string_view key, const ZoProfileXMLPeek& peek,
                                         const platform::ArchiveDictionary& fileDictionary) const;

    // The converter of model drawings; defaultModelConverter() unless another was set (null
    // restores the default).
    void setModelConverter(std::shared_ptr<ModelConverter> converter) { modelConverter_ = std::move(converter); }
    ModelConverter& modelConverter() const;

private:
    // What became of a bundle or a profile of an import: done (maybe with parts left out),
    // skipped as bad input, or a file could not be built or written.
    enum class ImportResult { Done, Skipped, Failed };
    ImportResult importBundle(const std::string& bundlePath, const std::string& destinationFolder,
                              ImportCounts* counts = nullptr) const;
    // The two above with the bundle's path, for the log lines of an import.
    // (*written, when given, is the path of the file written.)
    ImportResult writeBinaryProfile(const std::string& destinationFolder, std::string_view key,
                                    const platform::ArchiveDictionary& fileDictionary, std::string_view bundlePath,
                                    std::string* written = nullptr) const;
    TRef<ZoBlob*> buildBinaryProfile(std::string_view key, const ZoProfileXMLPeek& peek,
                                     const platform::ArchiveDictionary& fileDictionary,
                                     std::string_view bundlePath) const;

    std::shared_ptr<ModelConverter> modelConverter_;
    // ---- end of the import ------------------------------------------------------------------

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
    // The header and blocks 100 and 102 of a bundle, with `room` more bytes reserved for what
    // follows them; nothing (and *error says why) when the bill of materials cannot be packed.
    std::optional<platform::ArchiveBytes> bundleFront(const platform::ArchiveDictionary& fileDictionary,
                                                      const platform::Text& bundleName, std::size_t room,
                                                      std::string* error) const;

    platform::Text comment_;
    platform::Text user_;

    // Folder operations (see above).
    enum class Shown { Always, Verbose, VerboseAndLog };
    void message(std::string_view format, const std::string& path, Shown shown) const;
    void failure(std::string_view format, const std::string& path, const std::string& reason);
    bool replaceOrNumber(std::string& path);

    std::vector<std::string> excludedFileTypes_;
    platform::Text name_;
    platform::Text logFilePath_;
    std::string destinationPath_;
    bool verbose_ = false;
    bool update_ = false;
    bool nonRecursive_ = false;
    bool commandLineMode_ = false;
    bool touch_ = false;
    std::string lastError_;
    std::function<void(std::string_view)> standardOutput_;
};
