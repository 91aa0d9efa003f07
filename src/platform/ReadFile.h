#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace platform {

// The one way this system reads a whole file from outside: only a regular file is read (a FIFO
// or device named as a file is refused without blocking on it). Nothing when it cannot be read,
// with the reason in *error (when given) saying what failed, where and why: "cannot open
// /a/b.ZoCtrl: No such file or directory", "/a/b is not a file", "/a/b.ZoCtrl is 9000000000
// bytes long, more than the 1073741824 bytes accepted".
std::optional<std::string> readWholeFile(const std::string& path, std::string* error = nullptr,
                                         std::uint64_t maxSize = std::numeric_limits<std::uint64_t>::max());

} // namespace platform
