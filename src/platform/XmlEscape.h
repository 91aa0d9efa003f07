#pragma once

#include <string>
#include <string_view>

namespace platform {

// Escapes '&', '<', '>' and '"' for an XML attribute value written between double quotes, and
// writes tabs and line breaks as character references so that they read back unchanged.
std::string xmlEscapeAttribute(std::string_view value);
// Escapes '&', '<' and '>' for XML character data, and writes a carriage return as a character
// reference, which a parser would read back as a line feed.
std::string xmlEscapeText(std::string_view value);

} // namespace platform
