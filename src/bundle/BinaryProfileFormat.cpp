/*
 * Helpers for writing the binary profile file. They convert a time point to the stored date, split
 * fixture identifiers on "/", and make plain file names. They also build the keys under which a
 * profile's referenced paths are looked up in a bundle's file dictionary, with lookupKey built
 * from folderOfKey and joinPath.
 */
#include "bundle/BinaryProfileFormat.h"

#include <chrono>

std::uint32_t BinaryProfileFormat::dateValue(platform::TimePoint time) {
    // Whole seconds and the rest since 1970, both truncated toward zero; the sum with the
    // offset to 1904 is then truncated toward zero as one interval. Working in seconds keeps
    // every date a time point can hold away from overflow.
    using std::chrono::duration_cast;
    using std::chrono::seconds;
    const auto sinceEpoch = time.time_since_epoch();
    const seconds whole = duration_cast<seconds>(sinceEpoch);
    const auto rest = sinceEpoch - whole;  // same sign as sinceEpoch, less than a second
    std::int64_t since1904 = whole.count() + kSecondsFrom1904To1970;
    // For 1.5 s before 1970, whole is -1 s and rest is -0.5 s, so the sum 2082844799 drops to
    // 2082844798, the true 2082844798.5 truncated toward zero.
    if (since1904 > 0 && rest.count() < 0) --since1904;
    else if (since1904 < 0 && rest.count() > 0) ++since1904;
    // The cast through the unsigned 64-bit type keeps the low 32 bits, so dates before 1904 wrap
    // modulo 2^32 as well.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(since1904));
}

std::vector<std::string> BinaryProfileFormat::identifierParts(std::string_view fixtureID) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Empty parts are kept: "a//b" gives "a", "", "b"; an empty identifier gives one empty part; a
    // trailing "/" adds an empty last part.
    while (true) {
        const std::size_t slash = fixtureID.find('/', start);
        parts.emplace_back(fixtureID.substr(start, slash == std::string_view::npos ? std::string_view::npos
                                                                                    : slash - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return parts;
}

std::optional<std::string> BinaryProfileFormat::fileName(std::string_view manufacturer, std::string_view name,
                                                         std::string_view option) {
    std::string joined;
    joined.append(manufacturer).append("-").append(name).append("-").append(option);
    joined.append(".").append(kExtension);
    return plainFileName(joined);
}

std::optional<std::string> BinaryProfileFormat::plainFileName(std::string_view name) {
    // These checks see the name before any replacement, and replacing keeps the length, so "a/b"
    // becomes "a_b".
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    std::string plain(name);
    for (char& c : plain) {
        if (c == '/' || c == '\0') c = '_';
    }
    return plain;
}

std::string BinaryProfileFormat::folderOfKey(std::string_view key) {
    const std::size_t slash = key.rfind('/');
    // "a/b/c.xml" gives "a/b", and "/c.xml" gives "", the same as a key with no "/".
    return slash == std::string_view::npos ? std::string() : std::string(key.substr(0, slash));
}

std::string BinaryProfileFormat::joinPath(std::string_view folder, std::string_view path) {
    std::string joined(folder);
    if (!joined.empty()) joined += '/';
    joined.append(path);
    std::string out;
    out.reserve(joined.size());
    for (char c : joined) {
        // Folder "a/" and path "/b//" join to "a///b//", which collapses to "a/b/". The trailing
        // "/" is then dropped, giving "a/b"; a lone "/" is kept.
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        out += c;
    }
    if (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

std::string BinaryProfileFormat::lookupKey(std::string_view profileKey, std::string_view path) {
    // An absolute path is returned as it stands, with no collapsing of repeated "/".
    if (!path.empty() && path.front() == '/') return std::string(path);
    return joinPath(folderOfKey(profileKey), path);
}
