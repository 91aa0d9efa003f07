/*
 * Reads named values from an element of the platform XML wrapper as C strings, length-byte
 * strings, numbers or presence tests. The string readers look only at the element's attributes.
 * The numeric readers take the attribute first and otherwise the text of the first child element
 * of that name, returning the caller's default when neither exists. The length-byte reader fills
 * its buffer through the C-string reader and then converts it in place.
 */
#include "core/ZoXMLUtilCategory.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>

#include "core/ZoString.h"
#include "platform/Numbers.h"

namespace {

// The attribute's value, else the first child element's text; none when neither exists.
std::optional<std::string> attributeOrChildText(const platform::XmlNode& element, std::string_view name) {
    // When both an attribute and a child element carry the name, the attribute wins.
    if (auto value = element.attribute(name)) return value;
    if (const platform::XmlNode child = element.firstChildElement(name)) return child.stringValue();
    return std::nullopt;
}

} // namespace

std::string ZoXMLUtilCategory::childString(const platform::XmlNode& element, std::string_view name) {
    return element.attribute(name).value_or(std::string());
}

void ZoXMLUtilCategory::childStringToCString(const platform::XmlNode& element, std::string_view name, char* buffer,
                                             std::uint16_t max) {
    if (!buffer || max == 0) return;
    std::string value = childString(element, name);
    // A value with any byte of 0x80 or above is stored as empty rather than clipped.
    if (std::any_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        value.clear();
    const std::size_t n = std::min<std::size_t>(value.size(), max - 1u);
    // Zero-filling all max bytes guarantees the terminator: max 4 and "abcdef" give n 3 and
    // "abc\0".
    std::memset(buffer, 0, max);
    std::memcpy(buffer, value.data(), n);
}

void ZoXMLUtilCategory::childStringToPString(const platform::XmlNode& element, std::string_view name,
                                             unsigned char* buffer, std::uint16_t max) {
    if (!buffer || max == 0) return;
    auto* text = reinterpret_cast<char*>(buffer);
    // Capping at 255 leaves at most 254 characters, so the shift into the length-byte form fits
    // the buffer.
    childStringToCString(element, name, text, std::min<std::uint16_t>(max, 255));
    ZoString::CToPStr(text);
}

int ZoXMLUtilCategory::childIntValue(const platform::XmlNode& element, std::string_view name, int def) {
    const std::optional<std::string> text = attributeOrChildText(element, name);
    // The default applies only when the name is absent; present but non-numeric text is still
    // parsed.
    return text ? platform::leadingIntValue(*text) : def;
}

float ZoXMLUtilCategory::childFloatValue(const platform::XmlNode& element, std::string_view name, float def) {
    const std::optional<std::string> text = attributeOrChildText(element, name);
    if (!text) return def;
    const double value = platform::leadingDoubleValue(*text);
    // Out of the float range the value becomes an infinity rather than an undefined conversion.
    if (value > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
    if (value < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

bool ZoXMLUtilCategory::elementExists(const platform::XmlNode& element, std::string_view name) {
    return static_cast<bool>(element.firstChildElement(name));
}

bool ZoXMLUtilCategory::attributeExists(const platform::XmlNode& element, std::string_view name) {
    return element.hasAttribute(name);
}

platform::XmlNode ZoXMLUtilCategory::elementForName(const platform::XmlNode& element, std::string_view name) {
    return element.firstChildElement(name);
}
