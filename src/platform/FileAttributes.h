#pragma once

#include <optional>
#include <string>

#include "platform/ArchiveValue.h"

namespace platform {

// File attributes as the bundles record them: a dictionary under the platform's key names.
inline constexpr const char* kFileModificationDate = "NSFileModificationDate";  // date
inline constexpr const char* kFileSize = "NSFileSize";                          // integer, bytes
inline constexpr const char* kFilePosixPermissions = "NSFilePosixPermissions";  // integer, mode bits

// The attributes of the item at a path (not following a final symbolic link): its
// modification date, size and permission bits (0-07777). Nothing when the item cannot be read.
std::optional<ArchiveDictionary> attributesOfItemAtPath(const std::string& path);

} // namespace platform
