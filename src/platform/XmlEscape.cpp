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
        default: out += c;
        }
    }
    return out;
}

} // namespace

std::string xmlEscapeAttribute(std::string_view value) { return escape(value, true); }
std::string xmlEscapeText(std::string_view value) { return escape(value, false); }

} // namespace platform
