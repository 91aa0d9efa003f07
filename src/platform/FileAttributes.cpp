#include "platform/FileAttributes.h"

#include <sys/stat.h>

namespace platform {

std::optional<ArchiveDictionary> attributesOfItemAtPath(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    // Kept as seconds, so that any date a file system holds is recorded (a time point in
    // nanoseconds only reaches the years 1678 to 2262).
    const double since1970 = static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) / 1e9;
    ArchiveDictionary attributes;
    attributes.set(kFileModificationDate, ArchiveValue::dateSinceReferenceDate(since1970 - kSecondsFrom1970To2001));
    attributes.set(kFileSize, ArchiveValue::integer(static_cast<std::int64_t>(st.st_size)));
    attributes.set(kFilePosixPermissions, ArchiveValue::integer(static_cast<std::int64_t>(st.st_mode & 07777)));
    return attributes;
}

} // namespace platform
