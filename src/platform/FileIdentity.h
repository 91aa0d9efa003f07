#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// What tells one state of a file on disk from another: the file it is (device and inode), its
// size and its modification time to the nanosecond. A file that another program rewrote in place,
// replaced by a rename or removed since has another identity, or none. A symbolic link at the path
// is followed, link after link: the identity is that of the file it leads to, the file that a save
// in place replaces.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;

    // The identity of the file at the path; nothing when there is no file there (or it cannot be
    // looked at). With `followLinks` false, a symbolic link at the path is itself the file.
    static std::optional<FileIdentity> ofPath(const std::string& path, bool followLinks = true);
    // The identity of the open file itself, whatever name it has now or none; nothing when it
    // cannot be looked at.
    static std::optional<FileIdentity> ofDescriptor(int fd);
};

} // namespace platform
