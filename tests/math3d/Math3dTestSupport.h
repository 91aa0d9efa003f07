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

// The line a failed assertion writes, as a pattern: time, file, line, function, expression.
inline std::string AssertionLine(const std::string& file, const std::string& function, const std::string& expression) {
    auto quote = [](const std::string& s) {
        std::string out;
        for (char c : s) {
            if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) out += '\\';
            out += c;
        }
        return out;
    };
    return "[0-9][0-9]:[0-9][0-9]:[0-9][0-9]:" + quote(file) + ":[0-9]+: " + quote(function) + ": Failed, requires '" +
           quote(expression) + "'\n";
}

} // namespace math3dtest
