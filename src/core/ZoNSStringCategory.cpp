/*
 * Answers two path questions: which folder holds the running program, read once through the
 * /proc/self/exe link, and whether a path's last component names an entry that folder walks skip.
 */
#include "core/ZoNSStringCategory.h"

#include <filesystem>
#include <system_error>

const std::string& ZoNSStringCategory::applicationPath() {
    // The local static is initialized once, on the first call, and thread-safely under C++11
    // rules. A failed read_symlink leaves it empty for the rest of the process.
    static const std::string path = [] {
        std::error_code ec;
        const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
        return ec ? std::string() : program.parent_path().string();
    }();
    return path;
}

bool ZoNSStringCategory::isNormalFileOrFolder(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    const std::size_t slash = path.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (last == ".svn") return false;
    // The extension follows the last "." of the last component, unless that "." starts it.
    const std::size_t dot = last.rfind('.');
    // dot > 0 keeps a name such as ".rtfd" from counting as an extension.
    if (dot != std::string_view::npos && dot > 0 && last.substr(dot + 1) == "rtfd") return false;
    return true;
}
