#pragma once

#include <string>
#include <string_view>

#include "platform/XmlEventParser.h"

// Small text helpers that the bundle's readers share.
namespace bundle {

// The extension of a path's last component: the text after its last "." ("" when there is
// none, or when the only "." starts the component, as in a hidden file's name). Trailing "/"
// are ignored. The bundle compares extensions exactly, letter case and all.
std::string_view pathExtension(std::string_view path);

// The text without white space and line breaks at either end.
std::string trimmed(std::string_view text);

// A double as a float; values beyond the float range become infinities (a plain conversion of
// such a double is undefined).
float floatFromDouble(double value);

// The value of an attribute of an element event; null when the element has no such attribute.
const std::string* attributeValue(const platform::XmlEventHandler::Attributes& attributes, std::string_view name);

} // namespace bundle
