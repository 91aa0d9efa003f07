// Importing bundles into a folder of binary profiles and quick-patch files.
#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "bundle/BundleStrings.h"
#include "bundle/BundlerPaths.h"
#include "bundle/BinaryProfileFormat.h"
#include "bundle/BundleKeys.h"
#include "bundle/ZoProfileXMLPeek.h"
#include "bundle/ZoQuickPatch.h"
#include "bundle/ZoZazuduzUzovoru.h"
#include "core/ZoNSStringCategory.h"
#include "platform/SaveFile.h"
#include "platform/SystemLog.h"

namespace fs = std::filesystem;
using platform::ArchiveBytes;
using platform::ArchiveDictionary;

namespace {

// Whether opening the folder is refused for want of permission (`why` then says so). Any other
// failure to open it is left to the walk, which stops there and says so.
bool folderDeniesReading(const fs::path& folder, std::error_code& why) {
    why.clear();
    const fs::directory_iterator probe(folder, why);
    return why == std::errc::permission_denied;
}

} // namespace

bool ZoZazuduzUzovoru::importProfileBundles(const std::string& sourceFolder, const std::string& destinationFolder,
                                            ImportCounts* counts) const {
    const std::string source = bundle::expandTilde(sourceFolder);
    const std::string destination = bundle::expandTilde(destinationFolder);
    std::error_code ec;
    if (destination.empty()) {
        platform::systemLog("Import of " + source + " not done: no destination folder given");
        return false;
    }
    if (!fs::exists(fs::symlink_status(destination, ec)) && !fs::create_directories(destination, ec) && ec) {
        platform::systemLog("Import of " + source + " not done: cannot make the folder " + destination + ": " +
                            ec.message());
        return false;
    }
    if (!fs::is_directory(destination, ec)) {
        platform::systemLog("Import of " + source + " not done: " + destination + " is not a folder");
        return false;
    }

    // Symbolic links to folders are not followed (the iterator's default). A folder the walk may
    // not read is found before the iterator tries to enter it (below): an iterator that fails to
    // enter a folder ends, and one told to skip such folders passes over them without a word.
    fs::recursive_directory_iterator it(source, fs::directory_options::none, ec);
    if (ec) {
        platform::systemLog("Import of " + source + " not done: cannot read the folder: " + ec.message());
        return false;
    }
    bool allDone = true;
    for (const fs::recursive_directory_iterator end; it != end;) {
        const fs::directory_entry& entry = *it;
        const std::string full = entry.path().string();
        // The path relative to the source: the iterator builds every path as source / name / ...
        std::string_view relative(full);
        relative.remove_prefix(std::min(source.size(), relative.size()));
        while (!relative.empty() && relative.front() == '/') relative.remove_prefix(1);

        std::error_code typeError, denied;
        const bool isFolder = entry.is_directory(typeError);
        if (!ZoNSStringCategory::isNormalFileOrFolder(relative)) {
            it.disable_recursion_pending();
        } else if (isFolder && !entry.is_symlink(typeError) && folderDeniesReading(entry.path(), denied)) {
            // Its bundles are left out: the import says so and fails, and the walk goes on.
            platform::systemLog("Import of " + source + ": cannot read the folder " + full + ": " + denied.message());
            if (counts) ++counts->foldersNotRead;
            allDone = false;
            it.disable_recursion_pending();
        } else if (!isFolder && bundle::pathExtension(entry.path().filename().string()) == "ZoProf") {
            if (importBundle(full, destination, counts) == ImportResult::Failed) allDone = false;
        }
        it.increment(ec);
        if (ec) {
            platform::systemLog("Import of " + source + ": the walk stopped at " + full + ": " + ec.message());
            if (counts) counts->walkStopped = true;
            return false;
        }
    }
    return allDone;
}

bool ZoZazuduzUzovoru::importProfileBundle(const std::string& bundlePath, const std::string& destinationFolder) const {
    return importBundle(bundlePath, destinationFolder) == ImportResult::Done;
}

ZoZazuduzUzovoru::ImportResult ZoZazuduzUzovoru::importBundle(const std::string& bundlePath,
                                                              const std::string& destinationFolder,
                                                              ImportCounts* counts) const {
    ImportCounts ignored;
    ImportCounts& count = counts ? *counts : ignored;
    const std::string path = bundle::expandTilde(bundlePath);
    const std::string destination = bundle::expandTilde(destinationFolder);
    std::string why;
    const auto files = fileDictionaryFromArchive(path, &why);
    if (!files) {
        platform::systemLog("Bundle skipped: " + path + ": its file dictionary does not read (" + why + ")");
        ++count.bundlesNotRead;
        return ImportResult::Skipped;
    }
    // The bill of materials is read only as a sign of a whole bundle.
    if (!bomDictionaryFromArchive(path, &why)) {
        platform::systemLog("Bundle skipped: " + path + ": its bill of materials does not read (" + why + ")");
        ++count.bundlesNotRead;
        return ImportResult::Skipped;
    }
    if (destination.empty()) {
        platform::systemLog("Bundle skipped: " + path + ": no destination folder given");
        return ImportResult::Skipped;
    }
    ++count.bundlesRead;

    // A file this run wrote before is replaced (the later profile or quick patch of a name wins):
    // it counts once, and the replacement is noted.
    const auto noteWritten = [&](const std::string& file, const std::string& key) {
        ImportCounts::Source source{path, key};
        const auto [at, first] = count.writtenFrom.try_emplace(file, source);
        if (!first)
            count.replaced.push_back({fs::path(file).filename().string(), std::exchange(at->second, source), source});
        return first;
    };
    bool allWritten = true;
    for (const auto& [key, value] : *files) {
        if (bundle::isReservedKey(key)) continue;
        const std::string_view extension = bundle::pathExtension(key);
        if (extension == "ZoCtrl") {
            std::string file;
            const ImportResult written = writeBinaryProfile(destination, key, *files, path, &file);
            if (written == ImportResult::Done && noteWritten(file, key)) ++count.binaryProfilesWritten;
            if (written == ImportResult::Failed) {
                ++count.filesNotWritten;
                allWritten = false;
            }
        } else if (extension == BinaryProfileFormat::kQuickPatchExtension) {
            const ArchiveBytes* bytes = value.data();
            if (!bytes) continue;
            const ZoQuickPatch quickPatch = ZoQuickPatch::quickPatchFromData(
                std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
            if (quickPatch.empty()) continue;
            const auto name = BinaryProfileFormat::plainFileName(quickPatch.name() + "." + BinaryProfileFormat::kQuickPatchExtension);
            std::string error = "not a file name";
            const std::string file = name ? (fs::path(destination) / *name).string() : std::string();
            if (!name || !platform::SaveFile::writeWhole(file, *bytes, &error)) {
                platform::systemLog("Error writing Quick Patch \"" + key + "\" of " + path + ": " + error);
                ++count.filesNotWritten;
                allWritten = false;
            } else {
                noteWritten(file, key);
            }
        }
    }
    return allWritten ? ImportResult::Done : ImportResult::Failed;
}
