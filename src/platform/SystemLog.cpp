/*
 * Sends each log line to one process-wide sink, or to syslog and standard error when none is set.
 * ScopedLogCapture installs a sink that collects lines and, when destroyed, puts back the sink it
 * replaced.
 */
#include "platform/SystemLog.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <syslog.h>

namespace platform {

namespace {

std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

LogSink& currentSink() {
    static LogSink sink;
    return sink;
}

void defaultSink(std::string_view line) {
    std::string text(line);
    // Never let a message act as a format string.
    syslog(LOG_NOTICE, "%s", text.c_str());
    std::fprintf(stderr, "%s\n", text.c_str());
}

} // namespace

void systemLog(std::string_view line) {
    LogSink sink;
    {
        std::lock_guard<std::mutex> lock(sinkMutex());
        // Copying the sink under the lock lets it run unlocked, so a sink may itself log or
        // replace the sink.
        sink = currentSink();
    }
    if (sink) sink(line);
    else defaultSink(line);
}

LogSink setSystemLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    LogSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

ScopedLogCapture::ScopedLogCapture() {
    previous_ = setSystemLogSink([this](std::string_view line) { lines_.emplace_back(line); });
}

ScopedLogCapture::~ScopedLogCapture() {
    setSystemLogSink(std::move(previous_));
}

} // namespace platform
