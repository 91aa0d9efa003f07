/*
 * Counts and rate-limits reports of invalid bit accesses for ZoChannelBits and ZoDMXBits. Each
 * class has its own process-wide atomic counter, which reportBitError and the ErrorCount and
 * ResetErrorCount accessors share.
 */
#include "core/ZoChannelBits.h"

#include <atomic>

#include "core/ZoDMXBits.h"
#include "core/ZoLog.h"

namespace {

constexpr std::uint32_t kReportedErrors = 100;

std::atomic<std::uint64_t> channelErrors{0};
std::atomic<std::uint64_t> dmxErrors{0};

// Counts one error and logs it while the count is within the reported ones; right after the
// last reported one, says that reporting stops.
void reportBitError(std::atomic<std::uint64_t>& counter, const char* format, long long number, const char* stopLine) {
    // The atomic increment gives each caller a distinct count, so only one report reaches exactly
    // 100 and the stop line is logged once; counting goes on after logging stops.
    const std::uint64_t count = ++counter;
    if (count > kReportedErrors) return;
    ZoLog::LogFmt(66, format, number);
    if (count == kReportedErrors) ZoLog::LogFmt(2, "%s", stopLine);
}

} // namespace

void ZoChannelBits::DoError(long long i) {
    // The index is logged as i + 1, its 1-based number.
    reportBitError(channelErrors, "BITSERROR: Attempted access of invalid channel %lld", i + 1,
                   "No longer reporting reporting channel errors to prevent flooding.");
}

std::uint64_t ZoChannelBits::ErrorCount() { return channelErrors.load(); }
void ZoChannelBits::ResetErrorCount() { channelErrors = 0; }

void ZoDMXBits::DoError(long long i) {
    reportBitError(dmxErrors, "BITSERROR: Attempted access of invalid DMX channel %lld", i + 1,
                   "No longer reporting reporting DMX channel errors to prevent flooding.");
}

std::uint64_t ZoDMXBits::ErrorCount() { return dmxErrors.load(); }
void ZoDMXBits::ResetErrorCount() { dmxErrors = 0; }
