/*
 * Cuts a macro cell text at its first dot, keeping the integer part.
 */
#include "model/MacroObject.h"

platform::Text MacroObject::integerPart(const platform::Text& value) {
    const std::string& s = value.str();
    const std::size_t dot = s.find('.');
    return dot == std::string::npos ? value : platform::Text(s.substr(0, dot));
}
