#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// The current time and the random source, both replaceable so that tests can fix them.
using TimePoint = std::chrono::system_clock::time_point;

TimePoint now();
// Installs a time source; an empty function restores the system clock. Returns the previous one.
std::function<TimePoint()> setClockSource(std::function<TimePoint()> source);

// Seconds since 1970-01-01T00:00:00Z, and back.
double secondsSince1970(TimePoint t);
TimePoint timeFromSecondsSince1970(double seconds);

// A pseudo-random 32-bit value. The default generator is seeded once per process from the
// system's entropy, so identifiers drawn in one run do not repeat those of another run.
std::uint32_t randomUInt32();
// Installs a random source (tests); an empty function restores the default generator.
std::function<std::uint32_t()> setRandomSource(std::function<std::uint32_t()> source);

// A globally unique text (a random UUID in its usual 36-character form).
std::string globallyUniqueString();

} // namespace platform
