/*
 * Implements the header's path helpers as string work on "/"-separated texts, plus a wildcard
 * match and an escaping for message lines. Most helpers first drop trailing "/" through
 * withoutTrailingSlashes, so "a/b/" and "a/b" give the same results. Only expandTilde reaches
 * outside the string: through homeFolder it reads HOME or the password database. likeMatch steps
 * through text one UTF-8 character at a time using characterLength, so neither "?" nor the
 * backtracking of "*" splits a well-formed sequence.
 */
#include "bundle/BundlerPaths.h"

#include <cstdlib>
#include <optional>
#include <vector>

#include <pwd.h>
#include <unistd.h>

#include "bundle/BundleStrings.h"
#include "platform/ArchiveValue.h"

namespace bundle {

namespace {

// The home folder of the named user, or of the current user for an empty name.
std::optional<std::string> homeFolder(const std::string& user) {
    // For the current user a non-empty HOME wins. An unset or empty HOME falls through to the
    // password entry of the real user ID.
    if (user.empty()) {
        const char* home = std::getenv("HOME");
        if (home && *home) return std::string(home);
    }
    // sysconf may give -1 when the limit is indeterminate, and the buffer then gets 16384 bytes. A
    // buffer that is too small makes the lookup fail, which here means no home folder.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    const int rc = user.empty() ? ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found)
                                : ::getpwnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &found);
    // An unknown user gives rc 0 with found null, so both checks are needed.
    if (rc != 0 || !found || !found->pw_dir) return std::nullopt;
    return std::string(found->pw_dir);
}

// One character of a like-match: a well-formed UTF-8 sequence, or else a single byte.
std::size_t characterLength(std::string_view text, std::size_t at) {
    std::size_t next = at;
    // nextUtf8CodePoint moves next past a well-formed sequence; otherwise the single byte counts
    // as the character.
    if (platform::nextUtf8CodePoint(text, next)) return next - at;
    return 1;
}

} // namespace

std::string_view withoutTrailingSlashes(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return path;
}

std::string expandTilde(std::string_view path) {
    path = withoutTrailingSlashes(path);
    // Example: "~alice/docs/" first becomes "~alice/docs", giving user "alice" and rest "docs".
    // "~/" shrinks to "~", which has no "/" and so names the current user's home.
    if (path.empty() || path.front() != '~') return std::string(path);
    const std::size_t slash = path.find('/');
    const std::string user(path.substr(1, slash == std::string_view::npos ? std::string_view::npos : slash - 1));
    const auto home = homeFolder(user);
    // An unknown user or a failed lookup leaves the path as given, minus its trailing "/".
    if (!home) return std::string(path);
    // A home of "/" stays "/", and appendingPathComponent then adds no second "/".
    std::string out(withoutTrailingSlashes(*home));
    if (slash != std::string_view::npos) out = appendingPathComponent(out, path.substr(slash + 1));
    return out;
}

std::string lastPathComponent(std::string_view path) {
    path = withoutTrailingSlashes(path);
    // Without this, rfind would find the only "/" at 0 and the result would be the empty text.
    if (path == "/") return "/";
    const std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string deletingLastPathComponent(std::string_view path) {
    path = withoutTrailingSlashes(path);
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {};
    // "/b" keeps the root instead of becoming empty.
    if (slash == 0) return "/";
    // Repeated separators collapse here: "a//b" gives "a/" and then "a".
    return std::string(withoutTrailingSlashes(path.substr(0, slash)));
}

std::string deletingPathExtension(std::string_view path) {
    path = withoutTrailingSlashes(path);
    const std::string_view extension = pathExtension(path);
    if (extension.empty()) return std::string(path);
    // Drops the extension and its dot: "a/b.txt" has extension "txt" (3 bytes) and size 7, so
    // 7-3-1 = 3 bytes, "a/b", remain.
    return std::string(path.substr(0, path.size() - extension.size() - 1));
}

std::string appendingPathComponent(std::string_view folder, std::string_view component) {
    // The component is appended as given, so a leading "/" in it is kept.
    if (folder.empty()) return std::string(component);
    std::string out(folder);
    if (out.back() != '/') out += '/';
    out += component;
    return out;
}

bool likeMatch(std::string_view pattern, std::string_view text) {
    // Greedy matching with one backtrack point: the last "*" seen and where its run ended.
    std::size_t p = 0, t = 0;
    std::size_t starP = std::string_view::npos, starT = 0;
    while (t < text.size()) {
        // The resume point is the pattern just after the "*" and the text position where the
        // star's run starts out empty.
        if (p < pattern.size() && pattern[p] == '*') {
            starP = ++p;
            starT = t;
            continue;
        }
        if (p < pattern.size()) {
            const std::size_t pl = characterLength(pattern, p);
            const std::size_t tl = characterLength(text, t);
            // "?" uses up one pattern byte and one whole text character.
            if (pattern[p] == '?' || (pl == tl && pattern.substr(p, pl) == text.substr(t, tl))) {
                p += pattern[p] == '?' ? 1 : pl;
                t += tl;
                continue;
            }
        }
        // Example: "a*c" against "abcbc". After "a", the star first takes nothing, and "c" fails
        // on "b", so the star grows to "b". "c" then matches, but text remains once the pattern is
        // spent, so the star keeps growing until the final "c" matches at the end.
        if (starP == std::string_view::npos) return false;
        // Let the last "*" take one more character and try again from there.
        starT += characterLength(text, starT);
        t = starT;
        p = starP;
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::string displayPath(std::string_view path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    for (char ch : path) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += ch;
        }
    }
    return out;
}

} // namespace bundle
