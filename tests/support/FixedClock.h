#pragma once

#include <functional>

#include "platform/Clock.h"

// Fixes platform::now() for the life of the object (by default 2009-03-14T15:26:53Z).
class FixedClock {
public:
    explicit FixedClock(double secondsSince1970 = 1237044413.0) {
        previous_ = platform::setClockSource(
            [secondsSince1970] { return platform::timeFromSecondsSince1970(secondsSince1970); });
    }
    ~FixedClock() { platform::setClockSource(previous_); }
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;

private:
    std::function<platform::TimePoint()> previous_;
};
