#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The one rule for a relative path that must stay inside the folder it is taken relative to,
// such as a key of a bundle's file dictionary: the bundler unpacks files under it, and the
// editor packs files under it.
//
// Why the path cannot name a file or folder inside that folder: it is empty, absolute, has an
// empty, "." or ".." component, holds a NUL character, or is not UTF-8 text (keys are archived
// as texts, and an archived text is UTF-8). Nothing when it is a plain relative path.
std::optional<std::string> unsafeRelativePathReason(std::string_view path);

} // namespace platform
