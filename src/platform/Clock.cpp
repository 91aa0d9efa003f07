/*
 * Keeps process-wide replaceable sources for the current time and for random numbers, falling back
 * to the system clock and to a Mersenne Twister seeded on first use. One mutex guards both
 * installed functions and the default generator, and the function-local statics give each a single
 * instance. UUID text is drawn from the default generator alone, never from an installed random
 * source.
 */
#include "platform/Clock.h"

#include <cstdio>
#include <mutex>
#include <random>

namespace platform {

namespace {

std::mutex& clockMutex() {
    static std::mutex m;
    return m;
}
std::function<TimePoint()>& clockSource() {
    static std::function<TimePoint()> f;
    return f;
}
std::function<std::uint32_t()>& randomSource() {
    static std::function<std::uint32_t()> f;
    return f;
}
std::mt19937& defaultGenerator() {
    // Seeded once, on first use, from four random_device draws mixed through seed_seq; the
    // function-local static makes that first use thread-safe.
    static std::mt19937 gen = [] {
        std::random_device rd;
        std::seed_seq seq{rd(), rd(), rd(), rd()};
        return std::mt19937(seq);
    }();
    return gen;
}

} // namespace

TimePoint now() {
    // The source is copied under the lock and called after the lock is released, so a slow source
    // holds no lock and may itself install another source.
    std::function<TimePoint()> f;
    {
        std::lock_guard<std::mutex> lock(clockMutex());
        f = clockSource();
    }
    return f ? f() : std::chrono::system_clock::now();
}

std::function<TimePoint()> setClockSource(std::function<TimePoint()> source) {
    std::lock_guard<std::mutex> lock(clockMutex());
    // The caller gets the old source back, so it can restore it later.
    auto prev = std::move(clockSource());
    clockSource() = std::move(source);
    return prev;
}

double secondsSince1970(TimePoint t) {
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

TimePoint timeFromSecondsSince1970(double seconds) {
    // Clamp to what a time point can hold (about 1678 to 2261), so no value overflows.
    const double limit =
        std::chrono::duration_cast<std::chrono::duration<double>>(TimePoint::duration::max()).count() * 0.999;
    // NaN, the only value unequal to itself, becomes the epoch.
    if (!(seconds == seconds)) seconds = 0;  // NaN
    if (seconds > limit) seconds = limit;
    if (seconds < -limit) seconds = -limit;
    return TimePoint(std::chrono::duration_cast<TimePoint::duration>(std::chrono::duration<double>(seconds)));
}

std::uint32_t randomUInt32() {
    std::lock_guard<std::mutex> lock(clockMutex());
    // An installed random source runs with the lock held, so it must not call back into
    // randomUInt32 or setRandomSource.
    if (randomSource()) return randomSource()();
    return static_cast<std::uint32_t>(defaultGenerator()());
}

std::function<std::uint32_t()> setRandomSource(std::function<std::uint32_t()> source) {
    std::lock_guard<std::mutex> lock(clockMutex());
    auto prev = std::move(randomSource());
    randomSource() = std::move(source);
    return prev;
}

std::string globallyUniqueString() {
    std::uint32_t w[4];
    {
        std::lock_guard<std::mutex> lock(clockMutex());
        for (auto& x : w) x = static_cast<std::uint32_t>(defaultGenerator()());
    }
    // Bits 12 to 15 of the second word carry the version, so the third group always starts with 4.
    // The top two bits of the third word are set to 10, so the fourth group starts with 8, 9, A or
    // B.
    w[1] = (w[1] & 0xFFFF0FFFu) | 0x00004000u;  // version 4
    w[2] = (w[2] & 0x3FFFFFFFu) | 0x80000000u;  // variant 1
    char buf[40];
    // The groups take 8, 4, 4, 4 and 12 hex digits, 36 characters that fit the 40-byte buffer with
    // its terminator.
    std::snprintf(buf, sizeof buf, "%08X-%04X-%04X-%04X-%04X%08X", w[0], w[1] >> 16, w[1] & 0xFFFFu,
                  w[2] >> 16, w[2] & 0xFFFFu, w[3]);
    return buf;
}

} // namespace platform
