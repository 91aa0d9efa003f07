// The bundler's folder operations: bundling folder trees and single files, unbundling into a
// folder, listing, and the messages that report them.

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <string>
#include <functional>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bundle/BundleStrings.h"
#include "bundle/BundlerPaths.h"
#include "bundle/BundleKeys.h"
#include "bundle/ZoZazuduzUzovoru.h"
#include "platform/FileAttributes.h"
#include "platform/Numbers.h"
#include "platform/PathSafety.h"
#include "platform/SaveFile.h"

using platform::ArchiveBytes;
using platform::ArchiveDictionary;
using platform::ArchiveValue;

namespace {

// Message texts; "%@" stands for the path.
constexpr std::string_view kOverwriting = "Attempting to overwrite file: %@ \n";
constexpr std::string_view kBundleWritten = "Bundle: %@  -Written \n";
constexpr std::string_view kBundleNotWritten = "Error: bundle %@ not written \n";
constexpr std::string_view kFileAdded = "File: %@  -Added\n";
constexpr std::string_view kDirectoryCreated = "Directory: %@  -Created\n";
constexpr std::string_view kFileWritten = "File: %@  -Written\n";
constexpr std::string_view kFileExists = "Error: File  %@  already exists, use -u to overwrite \n";
constexpr std::string_view kFileNotRead = "Error: File  %@  not read \n";
constexpr std::string_view kFileNotWritten = "Error: File  %@  not written \n";
constexpr std::string_view kAttributesNotSet = "Error: File  %@  attributes not set \n";
constexpr std::string_view kDirectoryNotCreated = "Error: Directory  %@  not created \n";
constexpr std::string_view kEntryRefused = "Error: %@  refused, not a path inside the folder \n";

constexpr std::string_view kBundleExtension = "ZoProf";

std::string filled(std::string_view format, std::string_view path) {
    std::string text(format);
    const auto at = text.find("%@");
    if (at != std::string::npos) text.replace(at, 2, path);
    return text;
}

std::string reasonOf(const std::string& what, const std::string& path, int err) {
    return what + " " + path + ": " + std::strerror(err);
}

bool existsAt(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// A folder, or a link to one (paths that the user names may be links).
bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A folder itself, never a link to one.
bool isRealFolder(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Reads a regular file (through a link) whole. Opened without blocking, so that a FIFO in a
// folder being bundled cannot stall the bundler; it is refused with every other non-file.
bool readFileBytes(const std::string& path, ArchiveBytes& out, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = reasonOf("cannot read", path, errno);
        return false;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = reasonOf("cannot read", path, errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "cannot read " + path + ": not a regular file";
        return false;
    }
    out.resize(static_cast<std::size_t>(st.st_size));
    std::size_t have = 0;
    while (have < out.size()) {
        const ssize_t n = ::read(fd, out.data() + have, out.size() - have);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = reasonOf("cannot read", path, errno);
            return false;
        }
        if (n == 0) break;  // the file shrank while it was read
        have += static_cast<std::size_t>(n);
    }
    out.resize(have);
    return true;
}

// The recorded attributes of an item; for a link, those of what it points to, since the
// bundle keeps the contents that the link leads to.
std::optional<ArchiveDictionary> attributesFollowingLinks(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        std::error_code ec;
        const auto target = std::filesystem::canonical(path, ec);
        if (ec) return std::nullopt;
        return platform::attributesOfItemAtPath(target.string());
    }
    return platform::attributesOfItemAtPath(path);
}

// The names in a folder, in byte order; false with the reason when it cannot be listed.
bool folderNames(const std::string& folder, std::vector<std::string>& names, int& err) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        err = errno;
        return false;
    }
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    err = errno;
    ::closedir(dir);
    if (err != 0) return false;
    std::sort(names.begin(), names.end());
    return true;
}

// Every entry below a folder as paths relative to it, each folder before what it holds.
// Hidden entries (a name starting with ".") are left out with everything below them, and links
// to folders are listed but never entered.
bool listTree(const std::string& root, const std::string& relative, std::vector<std::string>& out,
              std::string& error) {
    const std::string folder = bundle::appendingPathComponent(root, relative);
    std::vector<std::string> names;
    int err = 0;
    if (!folderNames(folder, names, err)) {
        error = reasonOf("cannot list", folder, err);
        return false;
    }
    for (const std::string& name : names) {
        if (name.front() == '.') continue;
        const std::string rel = bundle::appendingPathComponent(relative, name);
        out.push_back(rel);
        if (isRealFolder(bundle::appendingPathComponent(root, rel)) && !listTree(root, rel, out, error)) return false;
    }
    return true;
}

// Seconds since 1970 as a file time, to the nearest nanosecond.
timespec fileTimeOf(double seconds) {
    double whole = std::floor(seconds);
    auto nanoseconds = std::llround((seconds - whole) * 1e9);
    if (nanoseconds >= 1000000000) {
        whole += 1;
        nanoseconds -= 1000000000;
    }
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(whole);
    ts.tv_nsec = static_cast<long>(nanoseconds);
    return ts;
}

// A date recorded in attributes as a file time; nothing for a value that is not a date or
// that no file time can hold.
std::optional<timespec> fileTime(const ArchiveValue* value) {
    if (!value || value->kind() != ArchiveValue::Kind::Date) return std::nullopt;
    const double seconds = value->dateValue() + platform::kSecondsFrom1970To2001;
    // Within about 3 billion years either way, far inside 64-bit time_t and the calendar.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1e17) return std::nullopt;
    return fileTimeOf(seconds);
}

// Applies the recorded modification date (or the current time) and the 0777 permission bits
// of recorded attributes to an item just created; owner, group, setuid, setgid and sticky bits
// are never applied.
bool applyAttributes(const std::string& path, const ArchiveDictionary* attributes, bool touch, std::string& error) {
    if (attributes) {
        const ArchiveValue* mode = attributes->find(platform::kFilePosixPermissions);
        if (mode && mode->kind() == ArchiveValue::Kind::Integer &&
            ::fchmodat(AT_FDCWD, path.c_str(), static_cast<mode_t>(mode->integerValue() & 0777), 0) != 0) {
            error = reasonOf("cannot set the permissions of", path, errno);
            return false;
        }
    }
    std::optional<timespec> modified;
    if (touch)
        modified = fileTimeOf(platform::secondsSince1970(platform::now()));
    else if (attributes)
        modified = fileTime(attributes->find(platform::kFileModificationDate));
    if (modified) {
        const timespec times[2] = {{0, UTIME_OMIT}, *modified};
        if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
            error = reasonOf("cannot set the modification date of", path, errno);
            return false;
        }
    }
    return true;
}

// Why a bundle file gave no file dictionary: a missing file or a folder in plain words, else the
// reader's own reason (which names the path and, for a damaged block, its byte offset).
std::string unreadableBundle(const std::string& path, const std::string& readerReason) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return reasonOf("cannot read", path, errno);
    if (S_ISDIR(st.st_mode)) return "cannot read " + path + ": it is a folder";
    if (!readerReason.empty()) return readerReason;
    return "cannot read " + path + ": not a bundle, or a damaged one";
}

// The listing's date text: "%m-%d-%Y %H:%M" in the local time zone, "(null)" without a date.
std::string listingDate(const ArchiveValue* value) {
    const auto time = fileTime(value);
    if (!time) return "(null)";
    std::tm local{};
    const time_t seconds = time->tv_sec;
    if (!::localtime_r(&seconds, &local)) return "(null)";
    char text[64];
    const std::size_t n = std::strftime(text, sizeof text, "%m-%d-%Y %H:%M", &local);
    return n ? std::string(text, n) : "(null)";
}

// The listing's size text, right-aligned in six places: the recorded size in full, else the
// length of the file's contents in the bundle (the editor records only a date for its files).
std::string listingSize(const ArchiveValue* value, const ArchiveValue& contents) {
    std::string size = "0";
    if (value && value->kind() == ArchiveValue::Kind::Integer)
        size = platform::formatInt(value->integerValue());
    else if (const ArchiveBytes* bytes = contents.data())
        size = std::to_string(bytes->size());
    if (size.size() < 6) size.insert(0, 6 - size.size(), ' ');
    return size;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Options

ZoZazuduzUzovoru::ZoZazuduzUzovoru(const ArchiveDictionary& options) { setOptions(options); }

bool ZoZazuduzUzovoru::optionFlag(const ArchiveValue* value) {
    if (!value) return false;
    switch (value->kind()) {
    case ArchiveValue::Kind::Integer:
    case ArchiveValue::Kind::Boolean: return value->integerValue() != 0;
    case ArchiveValue::Kind::Real: return value->realValue() != 0;
    case ArchiveValue::Kind::Text: {
        const std::string& text = value->text().str();
        const auto first = text.find_first_not_of(" \t\n\r");
        if (first == std::string::npos) return false;
        const char c = text[first];
        return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    default: return false;
    }
}

void ZoZazuduzUzovoru::setOptions(const ArchiveDictionary& options) {
    auto text = [&](const char* key) {
        const ArchiveValue* value = options.find(key);
        return value ? value->text() : platform::Text();
    };
    excludedFileTypes_.clear();
    if (const ArchiveValue* exclude = options.find("exclude"); exclude && exclude->array()) {
        for (const ArchiveValue& pattern : *exclude->array())
            if (pattern.kind() == ArchiveValue::Kind::Text) excludedFileTypes_.push_back(pattern.text().str());
    }
    comment_ = text("comment");
    user_ = text("user");
    name_ = text("name");
    logFilePath_ = text("log");
    verbose_ = optionFlag(options.find("verbose"));
    update_ = optionFlag(options.find("update"));
    nonRecursive_ = optionFlag(options.find("non-recursive"));
    commandLineMode_ = optionFlag(options.find("command-line"));
    touch_ = optionFlag(options.find("touch"));
}

// ---------------------------------------------------------------------------------------------
// Messages

void ZoZazuduzUzovoru::log(std::string_view format, const std::optional<std::string>& substring) const {
    if (logFilePath_.empty()) return;
    const std::string text = substring ? filled(format, *substring) : std::string(format);
    // Appended only: the log is never created, truncated or rewritten, and each message is
    // one write, so messages of several bundlers sharing a log do not tear.
    const int fd = ::open(bundle::expandTilde(logFilePath_.view()).c_str(),
                          O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return;
    [[maybe_unused]] const ssize_t n = ::write(fd, text.data(), text.size());
    ::close(fd);
}

void ZoZazuduzUzovoru::message(std::string_view format, const std::string& path, Shown shown) const {
    if (!commandLineMode_) return;
    const std::string shownPath = bundle::displayPath(path);
    if (shown == Shown::Always || verbose_) {
        const std::string text = filled(format, shownPath);
        if (standardOutput_)
            standardOutput_(text);
        else
            std::fwrite(text.data(), 1, text.size(), stdout);
    }
    if (shown != Shown::VerboseAndLog || verbose_) log(format, shownPath);
}

void ZoZazuduzUzovoru::failure(std::string_view format, const std::string& path, const std::string& reason) {
    if (!format.empty()) message(format, path, Shown::Always);
    if (!lastError_.empty()) lastError_ += '\n';
    lastError_ += reason;
}

// ---------------------------------------------------------------------------------------------
// Bundling

bool ZoZazuduzUzovoru::bundlePath(const std::string& source, const std::optional<std::string>& destination,
                                  const ArchiveDictionary& options, std::string* error) {
    ZoZazuduzUzovoru bundler(options);
    const bool done = bundler.bundleDirectories(source, destination);
    if (!done && error) *error = bundler.lastError();
    return done;
}

bool ZoZazuduzUzovoru::unbundlePath(const std::string& bundle, const std::optional<std::string>& destination,
                                    const ArchiveDictionary& options, std::string* error) {
    ZoZazuduzUzovoru bundler(options);
    const bool done = bundler.unbundleDirectory(bundle, destination);
    if (!done && error) *error = bundler.lastError();
    return done;
}

bool ZoZazuduzUzovoru::bundleDirectories(const std::string& folder, const std::optional<std::string>& destination) {
    std::optional<std::string> target;
    if (destination) {
        target = bundle::expandTilde(*destination);
        // A destination that does not exist becomes the folder of the bundles; one that names a
        // bundle file gets only the folders that lead to it.
        const std::string make =
            bundle::pathExtension(*target) == kBundleExtension ? bundle::deletingLastPathComponent(*target) : *target;
        if (!make.empty() && !existsAt(*target) && !isFolder(make)) {
            std::error_code ec;
            std::filesystem::create_directories(make, ec);
            if (ec) {
                failure(kDirectoryNotCreated, make, "cannot create the folder " + make + ": " + ec.message());
                return false;
            }
        }
    }
    const std::string source = bundle::expandTilde(folder);
    std::vector<std::string> names;
    int err = 0;
    if (!folderNames(source, names, err)) {
        // A single file is bundled by itself.
        if (err == ENOTDIR) return bundleDirectory(source, target);
        failure({}, source, reasonOf("cannot read", source, err));
        return false;
    }
    const bool holdsProfile = std::any_of(names.begin(), names.end(), [](const std::string& name) {
        return bundle::pathExtension(name) == "ZoCtrl";
    });
    if (holdsProfile) return bundleDirectory(source, target);
    // Every folder below gets its own run; a failure in one does not stop the others.
    bool done = true;
    for (const std::string& name : names) {
        const std::string path = bundle::appendingPathComponent(source, name);
        if (name.front() != '.' && isRealFolder(path) && !bundleDirectories(path, target)) done = false;
    }
    return done;
}

std::optional<ArchiveDictionary> ZoZazuduzUzovoru::fileDictionaryFromPath(const std::string& pathIn) {
    const std::string path = bundle::expandTilde(pathIn);
    std::vector<std::string> entries;
    std::string error;
    if (!isFolder(path)) {
        // A single file: its bytes under its name, and its attributes keyed by that name too.
        ArchiveBytes bytes;
        if (!readFileBytes(path, bytes, error)) {
            failure({}, path, error);
            return std::nullopt;
        }
        const std::string name = bundle::lastPathComponent(path);
        if (!platform::isValidUtf8(name)) {
            failure({}, path, "cannot bundle " + path + ": its name is not UTF-8 text");
            return std::nullopt;
        }
        ArchiveDictionary attributes;
        if (auto recorded = attributesFollowingLinks(path))
            attributes.set(name, ArchiveValue(touch_ ? setModDateToCurrent(&*recorded) : *recorded));
        ArchiveDictionary result;
        result.set(name, ArchiveValue(std::move(bytes)));
        result.set(bundle::kFileAttributesKey, ArchiveValue(std::move(attributes)));
        return result;
    }
    if (!listTree(path, {}, entries, error)) {
        failure({}, path, error);
        return std::nullopt;
    }
    for (const std::string& pattern : excludedFileTypes_) {
        std::erase_if(entries, [&](const std::string& rel) { return bundle::likeMatch(pattern, rel); });
    }

    ArchiveDictionary result;
    ArchiveDictionary folderAttributes;
    ArchiveDictionary fileAttributes;
    ArchiveDictionary bom;
    std::uint64_t total = 0;
    bool complete = true;
    for (const std::string& rel : entries) {
        message(kFileAdded, rel, Shown::Verbose);
        const std::string full = bundle::appendingPathComponent(path, rel);
        if (!platform::isValidUtf8(rel)) {
            failure(kFileNotRead, rel, "cannot bundle " + full + ": its name is not UTF-8 text");
            complete = false;
            continue;
        }
        const auto attributes = attributesFollowingLinks(full);
        if (isFolder(full)) {
            if (attributes) folderAttributes.set(rel, ArchiveValue(*attributes));
            continue;
        }
        ArchiveBytes bytes;
        if (!readFileBytes(full, bytes, error)) {
            failure(kFileNotRead, rel, error);
            complete = false;
            continue;
        }
        total += bytes.size();
        if (total > std::numeric_limits<std::uint32_t>::max()) {
            failure({}, path, "cannot bundle " + path + ": its files take more than the 4 GiB a bundle holds");
            return std::nullopt;
        }
        addBillOfMaterialsEntry(bom, rel, bytes);
        result.set(rel, ArchiveValue(std::move(bytes)));
        if (attributes) fileAttributes.set(rel, ArchiveValue(touch_ ? setModDateToCurrent(&*attributes) : *attributes));
    }
    if (!complete) return std::nullopt;
    result.set(bundle::kSubdirectoriesKey, ArchiveValue(std::move(folderAttributes)));
    result.set(bundle::kFileAttributesKey, ArchiveValue(std::move(fileAttributes)));
    result.set(bundle::kBillOfMaterialsKey, ArchiveValue(std::move(bom)));
    return result;
}

std::string ZoZazuduzUzovoru::createDestinationPath(const std::optional<std::string>& destination,
                                                    const std::string& source) const {
    const std::string from = bundle::expandTilde(source);
    if (!destination) return from + "." + std::string(kBundleExtension);
    const std::string to = bundle::expandTilde(*destination);
    const bool named = bundle::pathExtension(to) == kBundleExtension;
    if (!named && isFolder(to))
        return bundle::appendingPathComponent(to, bundle::lastPathComponent(from) + "." + std::string(kBundleExtension));
    if (named) return to;
    return to + "." + std::string(kBundleExtension);
}

std::string ZoZazuduzUzovoru::appendNumberToFilename(const std::string& path) {
    const std::string folder = bundle::deletingLastPathComponent(path);
    const std::string last = bundle::lastPathComponent(path);
    const std::string extension(bundle::pathExtension(last));
    std::string base = extension.empty() ? last : last.substr(0, last.size() - extension.size() - 1);
    for (;;) {
        // Only a single digit after "_" counts as a number: Spot_9 is followed by Spot_10,
        // and Spot_10 by Spot_10_1.
        const std::size_t n = base.size();
        if (n >= 2 && base[n - 1] >= '0' && base[n - 1] <= '9' && base[n - 2] == '_') {
            const int next = base[n - 1] - '0' + 1;
            base.replace(n - 1, 1, platform::formatInt(next));
        } else {
            base += "_1";
        }
        const std::string candidate =
            bundle::appendingPathComponent(folder, extension.empty() ? base : base + "." + extension);
        if (!existsAt(candidate)) return candidate;
    }
}

bool ZoZazuduzUzovoru::replaceOrNumber(std::string& path) {
    if (!existsAt(path)) return false;
    if (update_) {
        // The old file is replaced only once the new one is whole (the writers save to a
        // temporary file and rename it), so a failed write leaves it as it was.
        message(kOverwriting, path, Shown::VerboseAndLog);
        return true;
    }
    path = appendNumberToFilename(path);
    return false;
}

bool ZoZazuduzUzovoru::bundleDirectory(const std::string& pathIn, const std::optional<std::string>& destination) {
    const std::string source = bundle::expandTilde(pathIn);
    const auto files = fileDictionaryFromPath(source);
    if (!files) return false;
    std::string path = createDestinationPath(destination, source);
    destinationPath_ = path;
    replaceOrNumber(path);
    const platform::Text bundleName =
        name_.present() ? name_ : platform::Text(bundle::lastPathComponent(bundle::deletingPathExtension(path)));
    std::string error;
    const auto compressed = compressedArchive(ArchiveValue(*files));
    if (!compressed)
        error = "cannot write " + path + ": the files cannot be archived (a bundle holds less than 4 GiB)";
    else if (writeBundleWithData(path, bundleName, *files, *compressed, &error)) {
        message(kBundleWritten, path, Shown::Verbose);
        return true;
    }
    failure(kBundleNotWritten, path, error);
    return false;
}

bool ZoZazuduzUzovoru::writeBundle(std::span<const std::uint8_t> bundle, const std::string& pathIn) {
    std::string path = bundle::expandTilde(pathIn);
    replaceOrNumber(path);
    std::string error;
    if (platform::SaveFile::writeWhole(path, bundle, &error)) {
        message(kBundleWritten, path, Shown::Verbose);
        return true;
    }
    failure(kBundleNotWritten, path, error);
    return false;
}

// ---------------------------------------------------------------------------------------------
// Unbundling

bool ZoZazuduzUzovoru::unbundleDirectory(const std::string& bundlePathIn, const std::optional<std::string>& destination) {
    const std::string bundlePath = bundle::expandTilde(bundlePathIn);
    const std::string folder =
        destination ? bundle::appendingPathComponent(bundle::expandTilde(*destination),
                                                     bundle::lastPathComponent(bundle::deletingPathExtension(bundlePath)))
                    : bundle::deletingPathExtension(bundlePath);
    std::string why;
    const auto files = fileDictionaryFromArchive(bundlePath, &why);
    if (!files) {
        failure({}, bundlePath, unreadableBundle(bundlePath, why));
        return false;
    }
    return writeFileDictionary(*files, folder);
}

namespace {

// Makes the folders of a relative path inside a root folder, one component at a time and
// never through a link; each folder made is noted (relative path) and reported.
class FolderMaker {
public:
    FolderMaker(std::string root, std::function<void(const std::string&)> made)
        : root_(std::move(root)), made_(std::move(made)) {}

    bool make(std::string_view relative, std::string& error) {
        std::string rel;
        std::size_t start = 0;
        while (start < relative.size()) {
            const std::size_t slash = relative.find('/', start);
            const std::size_t end = slash == std::string_view::npos ? relative.size() : slash;
            rel = bundle::appendingPathComponent(rel, relative.substr(start, end - start));
            start = end + 1;
            const std::string full = bundle::appendingPathComponent(root_, rel);
            struct stat st {};
            if (::lstat(full.c_str(), &st) == 0) {
                if (S_ISDIR(st.st_mode)) continue;
                error = "cannot create the folder " + full + ": " +
                        (S_ISLNK(st.st_mode) ? "a link is in its place" : "a file is in its place");
                return false;
            }
            if (errno != ENOENT || ::mkdir(full.c_str(), 0777) != 0) {
                error = reasonOf("cannot create the folder", full, errno);
                return false;
            }
            created_.insert(rel);
            made_(full);
        }
        return true;
    }

    bool created(const std::string& rel) const { return created_.contains(rel); }

private:
    std::string root_;
    std::function<void(const std::string&)> made_;
    std::unordered_set<std::string> created_;
};

} // namespace

bool ZoZazuduzUzovoru::writeFileDictionary(const ArchiveDictionary& files, const std::string& folderIn) {
    std::string root = bundle::expandTilde(folderIn);
    if (existsAt(root) && !update_) root = appendNumberToFilename(root);
    if (!isFolder(root)) {
        std::error_code ec;
        std::filesystem::create_directories(root, ec);
        if (ec || !isFolder(root)) {
            failure(kDirectoryNotCreated, root,
                    "cannot create the folder " + root + ": " + (ec ? ec.message() : "a file is in its place"));
            return false;
        }
        message(kDirectoryCreated, root, Shown::Verbose);
    }

    bool done = true;
    FolderMaker folders(root, [this](const std::string& full) { message(kDirectoryCreated, full, Shown::Verbose); });
    auto refuse = [&](const std::string& key, const std::string& reason) {
        failure(kEntryRefused, bundle::appendingPathComponent(root, key),
                "refused the entry \"" + bundle::displayPath(key) + "\" of the bundle: " + reason);
        done = false;
    };

    // Folders first, each with the attributes it is to get once its files are written.
    std::vector<std::pair<std::string, const ArchiveDictionary*>> recordedFolders;
    if (const ArchiveValue* subdirectories = files.find(bundle::kSubdirectoriesKey);
        subdirectories && subdirectories->dictionary()) {
        for (const auto& [rel, attributes] : *subdirectories->dictionary()) {
            if (const auto reason = platform::unsafeRelativePathReason(rel)) {
                refuse(rel, *reason);
                continue;
            }
            if (isRealFolder(bundle::appendingPathComponent(root, rel))) continue;
            std::string error;
            if (!folders.make(rel, error)) {
                failure(kDirectoryNotCreated, bundle::appendingPathComponent(root, rel), error);
                done = false;
                continue;
            }
            recordedFolders.emplace_back(rel, attributes.dictionary());
        }
    }

    for (const auto& [key, value] : files) {
        if (bundle::isReservedKey(key)) continue;
        if (const auto reason = platform::unsafeRelativePathReason(key)) {
            refuse(key, *reason);
            continue;
        }
        const std::string full = bundle::appendingPathComponent(root, key);
        const ArchiveBytes* bytes = value.data();
        if (!bytes) {
            refuse(key, "it holds no file contents");
            continue;
        }
        std::string error;
        if (!folders.make(bundle::deletingLastPathComponent(key), error)) {
            failure(kFileNotWritten, full, error);
            done = false;
            continue;
        }
        if (existsAt(full) && !update_) {
            failure(kFileExists, full, "cannot write " + full + ": it already exists");
            done = false;
            continue;
        }
        // Written whole or not at all; without update never over anything that appeared meanwhile.
        // Not synced one by one: an unpacked tree reaches the disk as the file system writes it back.
        platform::SaveFile file(full, false);
        file.write(*bytes);
        if (!(update_ ? file.commit() : file.commitNew())) {
            failure(kFileNotWritten, full, file.error());
            done = false;
            continue;
        }
        if (!applyAttributes(full, ZoZazuduzUzovoru::recordedAttributes(files, key), touch_, error)) {
            failure(kAttributesNotSet, full, error);
            done = false;
        }
        message(kFileWritten, full, Shown::Verbose);
    }

    // Folder dates and permissions last (writing files changes a folder's date, and a folder
    // without write permission takes no files), the deepest folders first.
    std::stable_sort(recordedFolders.begin(), recordedFolders.end(), [](const auto& a, const auto& b) {
        return std::count(a.first.begin(), a.first.end(), '/') > std::count(b.first.begin(), b.first.end(), '/');
    });
    for (const auto& [rel, attributes] : recordedFolders) {
        std::string error;
        if (!folders.created(rel)) continue;
        if (!applyAttributes(bundle::appendingPathComponent(root, rel), attributes, false, error)) {
            failure(kAttributesNotSet, bundle::appendingPathComponent(root, rel), error);
            done = false;
        }
    }
    return done;
}

// ---------------------------------------------------------------------------------------------
// Listing

std::string ZoZazuduzUzovoru::listBundleContents(const std::string& bundlePath) {
    std::string out = filled("Contents of bundle at path %@\n\n", bundle::displayPath(bundlePath));
    const std::string path = bundle::expandTilde(bundlePath);
    std::string why;
    const auto files = fileDictionaryFromArchive(path, &why);
    if (!files) {
        failure({}, path, unreadableBundle(path, why));
        return out;
    }
    for (const auto& [key, value] : *files) {
        if (bundle::isReservedKey(key)) continue;
        const ArchiveDictionary* attributes = ZoZazuduzUzovoru::recordedAttributes(*files, key);
        out += listingSize(attributes ? attributes->find(platform::kFileSize) : nullptr, value);
        out += "  ";
        out += listingDate(attributes ? attributes->find(platform::kFileModificationDate) : nullptr);
        out += "  ";
        out += bundle::displayPath(key);
        out += '\n';
    }
    return out;
}
