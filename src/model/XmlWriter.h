#pragma once

#include <string>
#include <string_view>

#include "platform/Text.h"

// Pieces of the profile XML writers. Values are escaped ('&', '<', '>' and '"' in attributes;
// '&', '<' and '>' in text), so that every file the editor writes is well-formed; a value
// without those characters is written exactly as held.

// ` name="value"`, with "(null)" for an absent value (a mandatory attribute).
std::string xmlAttribute(std::string_view name, const platform::Text& value);
// ` name="value"` when the value is present (even when empty), nothing when absent.
std::string xmlOptionalAttribute(std::string_view name, const platform::Text& value);
// The value alone, escaped for an attribute, "(null)" when absent.
std::string xmlAttributeValue(const platform::Text& value);
// Element text, escaped, "(null)" when absent.
std::string xmlTextValue(const platform::Text& value);
