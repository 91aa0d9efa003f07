#pragma once

#include <string>
#include <string_view>

namespace platform {

// Escapes '&', '<', '>' and '"' for an XML attribute value written between double quotes.
std::string xmlEscapeAttribute(std::string_view value);
// Escapes '&', '<' and '>' for XML character data.
std::string xmlEscapeText(std::string_view value);

} // namespace platform
