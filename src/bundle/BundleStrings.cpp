/*
 * Small string helpers shared by the bundle code: a path's extension, XML-whitespace trimming,
 * narrowing a double to float, and attribute lookup.
 */
#include "bundle/BundleStrings.h"

#include <limits>

namespace bundle {

std::string_view pathExtension(std::string_view path) {
    while (!path.empty() && path.back() == '/') path.remove_suffix(1);
    const auto slash = path.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = last.rfind('.');
    // Trailing "/" was stripped first, so "dir.x/" gives "x". A leading dot means no extension
    // (".hidden"), and "a.tar.gz" gives "gz".
    if (dot == std::string_view::npos || dot == 0) return {};
    return last.substr(dot + 1);
}

std::string trimmed(std::string_view s) { return std::string(platform::trimXmlWhitespace(s)); }

float floatFromDouble(double d) {
    // Doubles beyond float's range become infinities of the same sign instead of an out-of-range
    // conversion.
    if (d > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
    if (d < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(d);
}

const std::string* attributeValue(const platform::XmlEventHandler::Attributes& attributes, std::string_view name) {
    return platform::findAttribute(attributes, name);
}

} // namespace bundle
