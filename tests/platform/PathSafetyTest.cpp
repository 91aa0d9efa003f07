/*
 * Checks unsafeRelativePathReason against a table of keys. It returns no value for a key judged
 * safe and a reason string for any other, and the failure message prints that reason.
 */
#include "platform/PathSafety.h"

#include <string>

#include <gtest/gtest.h>

TEST(PathSafety, KeysThatLeaveTheFolderAreRefused) {
    const struct {
        std::string key;
        bool safe;
    } cases[] = {
        {"a.txt", true},         {"a/b/c.txt", true},      {"..a/b..", true},     {"a b/.hidden", true},
        {"", false},             {"/etc/passwd", false},   {"../up", false},      {"a/../../up", false},
        {"./a", false},          {"a/.", false},           {"a//b", false},       {"a/", false},
        {std::string("a\0b", 3), false}, {"\xFF\xFE", false}, {"..", false},
        // Any UTF-8 text is a name; an overlong form of "." is not UTF-8.
        {"Gobos/\xC3\xA9toile \xE2\x80\xA2.svg", true}, {"\xF0\x9F\x92\xA1.dwg", true},
        {"\xC0\xAE\xC0\xAE/up", false}, {"a/\xED\xA0\x80.svg", false},
    };
    for (const auto& c : cases) {
        const auto reason = platform::unsafeRelativePathReason(c.key);
        // An empty optional means safe; value_or("safe") lets the message show either the reason
        // or that the key was judged safe.
        EXPECT_EQ(!reason.has_value(), c.safe) << testing::PrintToString(c.key) << ": " << reason.value_or("safe");
    }
}
