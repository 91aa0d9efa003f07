#pragma once

#include <string>

#include "platform/Clock.h"

namespace platform {

// An XML date string of the given time in the local time zone: "2009-03-14T15:26:53+01:00"
// (no fractions of a second; the zone offset as sign, hours, ":" and minutes).
std::string xmlDateString(TimePoint t);

// The current time as an XML date string.
std::string currentDateInXMLFormat();

} // namespace platform
