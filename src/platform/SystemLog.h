#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The system log: one line per message. The default sink writes to syslog(3) and to standard
// error (a machine without a syslog daemon still shows the line); tests install their own sink.
using LogSink = std::function<void(std::string_view line)>;

void systemLog(std::string_view line);
// Installs a sink and returns the previous one; an empty sink restores the default.
LogSink setSystemLogSink(LogSink sink);

// Captures the lines logged during its lifetime (tests).
class ScopedLogCapture {
public:
    ScopedLogCapture();
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;
    const std::vector<std::string>& lines() const { return lines_; }
    void clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
    LogSink previous_;
};

} // namespace platform
