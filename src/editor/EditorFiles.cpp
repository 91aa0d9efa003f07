/*
 * Reads a file's contents as archive bytes and takes the last component of a path.
 */
#include "editor/EditorFiles.h"

#include "platform/ReadFile.h"

std::optional<platform::ArchiveBytes> readWholeFile(const std::string& path, std::string* error) {
    std::optional<std::string> contents = platform::readWholeFile(path, error);
    if (!contents) return std::nullopt;
    return platform::ArchiveBytes(contents->begin(), contents->end());
}

std::string lastPathComponent(const std::string& path) {
    std::string_view p = path;
    while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
    const std::size_t slash = p.rfind('/');
    // Trailing slashes are dropped first, so "/a/b/" gives "b"; "/" alone stays "/", and a path
    // without a slash is answered whole.
    return std::string(slash == std::string_view::npos || p.size() == 1 ? p : p.substr(slash + 1));
}
