/*
 * Builds the escaped attribute and text pieces of the profile XML from Text values, escaping
 * through the platform's XML escape functions.
 */
#include "model/XmlWriter.h"

#include "platform/XmlEscape.h"

std::string xmlAttributeValue(const platform::Text& value) {
    return platform::xmlEscapeAttribute(value.orNull());
}

std::string xmlTextValue(const platform::Text& value) {
    return platform::xmlEscapeText(value.orNull());
}

std::string xmlAttribute(std::string_view name, const platform::Text& value) {
    // The leading space lets callers append attributes straight after the element name, as the
    // beam's toXML does.
    std::string out = " ";
    out += name;
    out += "=\"";
    out += xmlAttributeValue(value);
    out += '"';
    return out;
}

std::string xmlOptionalAttribute(std::string_view name, const platform::Text& value) {
    if (value.isNull()) return std::string();
    return xmlAttribute(name, value);
}
