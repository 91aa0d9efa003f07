#pragma once

#include <string>
#include <string_view>

namespace platform {

// Escapes '&', '<', '>' and '"' for an XML attribute value written between double quotes, and
// writes tabs and line breaks as character references so that they read back unchanged.
std::string xmlEscapeAttribute(std::string_view value);
// Escapes '&', '<' and '>' for XML character data.
std::string xmlEscapeText(std::string_view value);

} // namespace platform
