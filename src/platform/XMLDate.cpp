/*
 * Formats a time as a local date with a colon in the zone offset. A localtime or date formatting
 * failure gives an empty string. When the zone cannot be formatted, only the offset is left out.
 */
#include "platform/XMLDate.h"

#include <ctime>

namespace platform {

std::string xmlDateString(TimePoint t) {
    std::time_t secs = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    if (!localtime_r(&secs, &local)) return std::string();
    char date[64];
    char zone[16];
    if (std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local) == 0) return std::string();
    if (std::strftime(zone, sizeof zone, "%z", &local) == 0) return std::string(date);
    std::string offset(zone);
    // "+0100" becomes "+01:00".
    if (offset.size() >= 5) offset = offset.substr(0, 3) + ":" + offset.substr(3);
    return std::string(date) + offset;
}

std::string currentDateInXMLFormat() {
    return xmlDateString(now());
}

} // namespace platform
