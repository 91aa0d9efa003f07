#pragma once

#include <optional>
#include <string_view>

#include "platform/Clock.h"

// Reading dates written as text.
class ZoNSDateCategory {
public:
    // Reads an XML date string: "YYYY-MM-DDThh:mm:ss", optionally a "." and a fraction (dropped,
    // not rounded), then the zone offset "+hh:mm" or "-hh:mm" at the very end, as
    // platform::xmlDateString writes it. A string without a "T" at index 10 is read in the
    // form "YYYY-MM-DD hh:mm:ss +hhmm". Anything else, a zone written as "Z" included, gives
    // nothing; the text is never read past its end.
    static std::optional<platform::TimePoint> dateWithXMLDateString(std::string_view text);

    // The form "YYYY-MM-DD hh:mm:ss +hhmm" exactly (25 characters); nothing otherwise.
    static std::optional<platform::TimePoint> dateWithString(std::string_view text);
};
