/*
 * Checks the range and precondition assertions of the vector, matrix, quaternion and look-at
 * types. Each case makes one violating call under an `AssertionCapture` and matches the captured
 * text against the expected file, function and expression. Sound calls must leave the capture
 * empty, and without a capture an assertion ends the process.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Math3dTestSupport.h"
#include "math3d/M2d.h"
#include "math3d/M3d.h"
#include "math3d/M4d.h"
#include "math3d/M4x4.h"
#include "math3d/MBoundingBox.h"
#include "math3d/MLookAt.h"
#include "math3d/MQuat.h"

namespace {

using namespace Math3d;
using math3dtest::AssertionCapture;
using math3dtest::IsAssertionLine;

// Every violated precondition reports expression, function and file through the engine's
// assertion, and the operation still leaves memory and values defined when the report does
// not abort (the checks are kept in release builds).
TEST(Math3dAssertions, NameExpressionFunctionAndFile) {
    // `file` is a base name and `function` an unqualified name. Where `expression` is "false" or
    // "0", the case reaches a branch that always reports, such as a homogeneous coordinate of
    // zero; even a w of 1e-11 counts, and the conversion then keeps the first three components.
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* file;
        const char* function;
        const char* expression;
    } cases[] = {
        {"M2d::get", [] { M2d v(1, 2); v.get(2) = 5; }, "M2d.h", "get", "i>=0 && i<2"},
        {"M2d::get read-only", [] { const M2d v(1, 2); EXPECT_EQ(v.get(-1), 0.0f); }, "M2d.h", "get", "i>=0 && i<2"},
        {"M3d::get", [] { M3d v; EXPECT_EQ(v.get(3), 0.0f); }, "M3d.h", "get", "i>=0 && i<3"},
        {"M3d::operator[]", [] { const M3d v(1, 2, 3); EXPECT_EQ(v[3], 0.0f); }, "M3d.h", "operator[]", "i>=0 && i<3"},
        {"M4d::get", [] { M4d v; EXPECT_EQ(v.get(4), 0.0f); }, "M4d.h", "get", "i>=0 && i<4"},
        {"M2d from M3d", [] { EXPECT_TRUE(M2d(M3d(1, 2, 0)) == M2d(1, 2)); }, "M2d.cpp", "M2d", "false"},
        {"M3d from M4d", [] { EXPECT_TRUE(M3d(M4d(1, 2, 3, 1e-11f)) == M3d(1, 2, 3)); }, "M3d.cpp", "M3d", "false"},
        {"M3d::cartesianize", [] { M3d v(1, 2, 0); EXPECT_TRUE(v.cartesianize() == M3d(1, 2, 0)); }, "M3d.cpp",
         "cartesianize", "false"},
        {"M3d::rationalize", [] { M3d v(1, 2, 0); v.rationalize(); }, "M3d.cpp", "rationalize", "false"},
        {"M3d::cartesianized", [] { EXPECT_TRUE(M3d(1, 2, 0).cartesianized() == M2d(1, 2)); }, "M3d.cpp",
         "cartesianized", "false"},
        {"M4d::cartesianize", [] { M4d v(1, 2, 3, 0); EXPECT_TRUE(v.cartesianize() == M4d(1, 2, 3, 0)); }, "M4d.cpp",
         "cartesianize", "false"},
        {"M4d::rationalize", [] { M4d v(1, 2, 3, 0); v.rationalize(); }, "M4d.cpp", "rationalize", "false"},
        {"M4d::cartesianized", [] { M4d(1, 2, 3, 0).cartesianized(); }, "M4d.cpp", "cartesianized", "false"},
        {"M4x4::operator[]", [] { M4x4 m; m[4][0] = 1; EXPECT_TRUE(m == M4x4()); }, "M4x4.cpp", "operator[]",
         "index>=0 && index<4"},
        {"M4x4::setRow", [] { M4x4 m; m.setRow(4, M3d(1, 1, 1)); EXPECT_TRUE(m == M4x4()); }, "M4x4.cpp", "setRow",
         "r>=0 && r<4"},
        {"M4x4::getCol", [] { EXPECT_TRUE(M4x4().identity().getCol(-1) == M3d()); }, "M4x4.cpp", "getCol",
         "j>=0 && j<4"},
        {"MQuat::get", [] { MQuat q; EXPECT_EQ(q.get(4), 0.0f); }, "MQuat.h", "get", "i>=0 && i<4"},
        {"MQuat::operator[]", [] { MQuat q; q[-1] = 3; EXPECT_TRUE(q == MQuat()); }, "MQuat.h", "operator[]",
         "index>=0 && index<4"},
        {"MLookAt::azimuth", [] { MLookAt l; l.azimuth(1); EXPECT_TRUE(l == MLookAt()); }, "MLookAt.cpp", "azimuth",
         "0"},
        {"MLookAt::elevation", [] { MLookAt l; l.elevation(1); }, "MLookAt.cpp", "elevation", "0"},
    };
    // A fresh capture for each case keeps one call's report from mixing into the next.
    for (const Case& c : cases) {
        AssertionCapture capture;
        c.call();
        const std::string text = capture.text();
        EXPECT_TRUE(IsAssertionLine(text, c.file, c.function, c.expression)) << c.what << ": " << text;
    }
}

// A nonzero w of 2 and indices at the top of their range (2, and 3 with 3) must pass without any
// report.
TEST(Math3dAssertions, SoundCallsReportNothing) {
    AssertionCapture capture;
    M3d v(2, 4, 2);
    v.cartesianize();
    v.get(2) = 1;
    M4x4 m;
    m.identity()[3][3] = 2;
    EXPECT_TRUE(MBoundingBox(M3d(0, 0, 0), M3d(1, 1, 1)).isInside(M3d(0.5f, 0.5f, 0.5f)));
    EXPECT_EQ(capture.text(), "");
}

// The expected message has the form "function: Failed, requires 'expression'".
TEST(Math3dAssertions, AbortByDefault) {
    EXPECT_DEATH(M2d(1, 2).get(2), "get: Failed, requires 'i>=0 && i<2'");
}

} // namespace
