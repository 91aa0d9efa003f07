/*
 * Writes the debugging lines of MuLog and MuAssert to standard error, gated by two atomic switches
 * that start on. MuLogPrint builds each line from the clock time, the file's last path component,
 * the line and the function, appends the formatted message and drops the whole line if any byte is
 * outside ASCII.
 */
#include "core/MuCommon.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>

#include "platform/Clock.h"

namespace {

std::atomic<bool>& logSwitch() {
    static std::atomic<bool> on{true};
    return on;
}

std::atomic<bool>& abortSwitch() {
    static std::atomic<bool> on{true};
    return on;
}

std::string lastPathComponent(const char* path) {
    std::string_view p = path ? std::string_view(path) : std::string_view();
    while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
    const std::size_t slash = p.rfind('/');
    if (slash != std::string_view::npos && p.size() > 1) p.remove_prefix(slash + 1);
    return std::string(p);
}

std::string clockText() {
    const std::time_t secs = std::chrono::system_clock::to_time_t(platform::now());
    std::tm local{};
    char text[16] = "";
    // If localtime_r fails the time text stays empty.
    if (localtime_r(&secs, &local)) std::strftime(text, sizeof text, "%H:%M:%S", &local);
    return text;
}

} // namespace

void MuLogEnabled(bool enabled) { logSwitch() = enabled; }

void MuShouldAbortOnAssertFailureEnabled(bool enabled) { abortSwitch() = enabled; }

void MuLogPrint(const char* function, const char* file, int line, const char* format, ...) {
    if (!logSwitch()) return;
    std::string text = clockText() + ":" + lastPathComponent(file) + ":" + std::to_string(line) + ": " +
                       (function ? function : "") + ": ";
    if (format) {
        std::va_list args;
        va_start(args, format);
        std::va_list copy;
        va_copy(copy, args);
        // The first pass, on a copy of the arguments, measures the message; the second writes it
        // into a buffer one byte longer for the terminator, which resize then drops.
        const int n = std::vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        if (n > 0) {
            std::string message(static_cast<std::size_t>(n) + 1, '\0');
            std::vsnprintf(message.data(), message.size(), format, args);
            message.resize(static_cast<std::size_t>(n));
            text += message;
        }
        va_end(args);
    }
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return;
    }
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void MuAssertFailed(const char* function, const char* expression, const char* file, int line) {
    MuLogPrint(function, file, line, "Failed, requires '%s'", expression ? expression : "");
    if (abortSwitch()) MuLogAbort();
}

void MuLogAbort() {
    std::abort();
}
