#include "platform/FileAttributes.h"

#include <chrono>

#include <sys/stat.h>

namespace platform {

std::optional<ArchiveDictionary> attributesOfItemAtPath(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    const auto since1970 = std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec);
    ArchiveDictionary attributes;
    attributes.set(kFileModificationDate,
                   ArchiveValue::date(TimePoint(std::chrono::duration_cast<TimePoint::duration>(since1970))));
    attributes.set(kFileSize, ArchiveValue::integer(static_cast<std::int64_t>(st.st_size)));
    attributes.set(kFilePosixPermissions, ArchiveValue::integer(static_cast<std::int64_t>(st.st_mode & 07777)));
    return attributes;
}

} // namespace platform
