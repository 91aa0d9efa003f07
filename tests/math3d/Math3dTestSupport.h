#pragma once

// Helpers shared by the Math3d tests: component checks and the capture of failed assertions.

#include <gtest/gtest.h>

#include <string>

#include "core/MuCommon.h"

namespace math3dtest {

// Collects what failed assertions write while it lives; assertions do not abort meanwhile.
class AssertionCapture {
public:
    AssertionCapture() {
        MuShouldAbortOnAssertFailureEnabled(false);
        testing::internal::CaptureStderr();
    }
    ~AssertionCapture() {
        if (!taken_) testing::internal::GetCapturedStderr();
        MuShouldAbortOnAssertFailureEnabled(true);
    }
    AssertionCapture(const AssertionCapture&) = delete;
    AssertionCapture& operator=(const AssertionCapture&) = delete;

    // Everything written so far (once).
    std::string text() {
        taken_ = true;
        return testing::internal::GetCapturedStderr();
    }

private:
    bool taken_ = false;
};

// Whether `text` is exactly the line a failed assertion writes: "HH:MM:SS:", the file, ":", the line
// number, ": ", the function, ": Failed, requires '", the expression, "'" and a line break.
inline bool IsAssertionLine(const std::string& text, const std::string& file, const std::string& function,
                            const std::string& expression) {
    auto digits = [&](std::size_t& at, std::size_t min, std::size_t max) {
        std::size_t n = 0;
        while (at < text.size() && n < max && text[at] >= '0' && text[at] <= '9') ++at, ++n;
        return n >= min;
    };
    auto literal = [&](std::size_t& at, const std::string& s) {
        if (text.compare(at, s.size(), s) != 0) return false;
        at += s.size();
        return true;
    };
    std::size_t at = 0;
    return digits(at, 2, 2) && literal(at, ":") && digits(at, 2, 2) && literal(at, ":") && digits(at, 2, 2) &&
           literal(at, ":" + file + ":") && digits(at, 1, 10) &&
           literal(at, ": " + function + ": Failed, requires '" + expression + "'\n") && at == text.size();
}

} // namespace math3dtest
