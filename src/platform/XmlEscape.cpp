#include "platform/XmlEscape.h"

namespace platform {

namespace {

std::string escape(std::string_view value, bool quotes) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"':
            if (quotes) out += "&quot;";
            else out += c;
            break;
        // In an attribute value a parser reads tabs and line breaks back as blanks; character
        // references keep them.
        case '\t':
            if (quotes) out += "&#9;";
            else out += c;
            break;
        case '\n':
            if (quotes) out += "&#10;";
            else out += c;
            break;
        // A parser reads a raw carriage return back as a line feed, in text as in attributes.
        case '\r': out += "&#13;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

std::string xmlEscapeAttribute(std::string_view value) { return escape(value, true); }
std::string xmlEscapeText(std::string_view value) { return escape(value, false); }

} // namespace platform
