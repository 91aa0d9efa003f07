#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/XmlTree.h"

// Queries on an XML element (names are qualified names, compared exactly).
class ZoXMLUtilCategory {
public:
    // The value of the element's attribute of that name; "" when there is none. Child elements
    // are not consulted.
    static std::string childString(const platform::XmlNode& element, std::string_view name);

    // childString() as a NUL-terminated ASCII string in a buffer of `max` bytes: at most
    // max - 1 characters, the rest of those max - 1 bytes filled with NULs, and byte max - 1
    // always 0. A value with characters outside ASCII copies as the empty string. max 0 (or a
    // null buffer) writes nothing.
    static void childStringToCString(const platform::XmlNode& element, std::string_view name, char* buffer,
                                     std::uint16_t max);
    // The same as a length-byte string: at most max - 1 characters when max is 255 or less,
    // at most 254 when it is more. Never writes more than max bytes.
    static void childStringToPString(const platform::XmlNode& element, std::string_view name, unsigned char* buffer,
                                     std::uint16_t max);

    // The attribute of that name if present, else the text of the first child element of
    // that name, read as an integer (leading blanks, a sign and digits; 0 without digits);
    // `def` when there is neither.
    static int childIntValue(const platform::XmlNode& element, std::string_view name, int def);
    // The same with a floating-point reading.
    static float childFloatValue(const platform::XmlNode& element, std::string_view name, float def);

    // True when at least one child element has that name.
    static bool elementExists(const platform::XmlNode& element, std::string_view name);
    // True when the element has an attribute of that name.
    static bool attributeExists(const platform::XmlNode& element, std::string_view name);
    // The first child element of that name in document order; null when there is none.
    static platform::XmlNode elementForName(const platform::XmlNode& element, std::string_view name);
};
