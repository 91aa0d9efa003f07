#pragma once

#include <string>
#include <string_view>

// Path texts for the bundler's folder operations. Paths are plain "/"-separated texts; nothing
// here touches the file system except the home-folder lookup of expandTilde.
namespace bundle {

// "~" or "~/..." with the user's home folder in place of "~", "~name/..." with that user's;
// any other path as it stands. Trailing "/" are dropped (except from "/" itself).
std::string expandTilde(std::string_view path);

// The path without trailing "/" (except "/" itself).
std::string_view withoutTrailingSlashes(std::string_view path);

// The last component ("b" of "a/b/"), and the path without it ("a" of "a/b", "" of "b",
// "/" of "/b").
std::string lastPathComponent(std::string_view path);
std::string deletingLastPathComponent(std::string_view path);
// The path without the extension of its last component (see pathExtension).
std::string deletingPathExtension(std::string_view path);
// folder + "/" + component, without doubling a "/"; the component alone for an empty folder.
std::string appendingPathComponent(std::string_view folder, std::string_view component);

// True when the whole text matches the pattern, where "*" matches any run of characters ("/"
// included), "?" exactly one character, and every other character itself, letter case
// significant. Characters are UTF-8 code points; a byte that is not part of a well-formed
// sequence counts as one character.
bool likeMatch(std::string_view pattern, std::string_view text);

// A path or key for a message line: control characters (line breaks, escapes, NUL) shown as
// "\n", "\t" or "\xHH", so that no name can start a line of its own or drive a terminal.
std::string displayPath(std::string_view path);

} // namespace bundle
