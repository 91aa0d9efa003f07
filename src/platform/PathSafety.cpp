/*
 * Returns the first reason a path cannot be trusted to stay inside its folder. It checks the whole
 * text first, then walks each slash-separated component.
 */
#include "platform/PathSafety.h"

#include "platform/ArchiveValue.h"

namespace platform {

std::optional<std::string> unsafeRelativePathReason(std::string_view path) {
    if (path.empty()) return "an empty path";
    if (path.find('\0') != std::string_view::npos) return "a NUL character in the path";
    if (!isValidUtf8(path)) return "a path that is not UTF-8 text";
    if (path.front() == '/') return "an absolute path";
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = path.find('/', start);
        const std::string_view part =
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // A trailing or doubled slash yields an empty component, so "a/" and "a//b" are refused.
        if (part.empty()) return "an empty path component";
        if (part == "." || part == "..") return "a \".\" or \"..\" path component";
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return std::nullopt;
}

} // namespace platform
