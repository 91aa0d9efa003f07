/*
 * Fills a FileIdentity from a stat result, reached by path through stat or lstat, or by open
 * descriptor through fstat. Both routes share identityOf, so identities from either compare field
 * for field.
 */
#include "platform/FileIdentity.h"

#include <sys/stat.h>

namespace platform {

namespace {

FileIdentity identityOf(const struct stat& st) {
    FileIdentity identity;
    identity.device = static_cast<std::uint64_t>(st.st_dev);
    identity.inode = static_cast<std::uint64_t>(st.st_ino);
    identity.size = static_cast<std::int64_t>(st.st_size);
    identity.modifiedSeconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
    identity.modifiedNanoseconds = static_cast<std::int64_t>(st.st_mtim.tv_nsec);
    return identity;
}

} // namespace

std::optional<FileIdentity> FileIdentity::ofPath(const std::string& path, bool followLinks) {
    struct stat st {};
    // An empty path fails without a system call. stat follows every link, while lstat describes
    // the link itself.
    if (path.empty() || (followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) return std::nullopt;
    return identityOf(st);
}

std::optional<FileIdentity> FileIdentity::ofDescriptor(int fd) {
    struct stat st {};
    // A negative descriptor fails without calling fstat.
    if (fd < 0 || ::fstat(fd, &st) != 0) return std::nullopt;
    return identityOf(st);
}

} // namespace platform
