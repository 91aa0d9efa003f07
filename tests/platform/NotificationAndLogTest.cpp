/*
 * Checks the notification center's delivery rules and the system log's capture. An observer
 * registered with an object hears only posts of its name from that object, while one registered
 * with nullptr hears its name from any sender. The token that addObserver returns removes the
 * observer, even from inside its own callback. Each ScopedLogCapture takes the lines logged while
 * it is the innermost capture, and the one outside it gets them again once it is destroyed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/NotificationCenter.h"
#include "platform/SystemLog.h"

TEST(NotificationCenter, DeliversByNameAndObject) {
    platform::NotificationCenter nc;
    int a = 0, b = 0, any = 0;
    int objA = 0, objB = 0;
    nc.addObserver("changed", &objA, [&](const platform::Notification&) { ++a; });
    nc.addObserver("changed", &objB, [&](const platform::Notification&) { ++b; });
    auto t = nc.addObserver("changed", nullptr, [&](const platform::Notification& n) {
        ++any;
        if (auto it = n.userInfo.find("key"); it != n.userInfo.end()) {
            EXPECT_EQ(std::any_cast<std::string>(it->second), "old");
        }
    });
    // Posted by objA with a string in userInfo: the objA observer and the nullptr observer run
    // once each and the objB observer does not; the "other" post reaches nobody.
    nc.post("changed", &objA, {{"key", std::string("old")}});
    nc.post("other", &objA);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(any, 1);
    nc.removeObserver(t);
    // With token t removed, a post from objB reaches only the objB observer, so any stays at 1.
    nc.post("changed", &objB);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(any, 1);
}

TEST(NotificationCenter, ObserverMayRemoveItselfWhileCalled) {
    platform::NotificationCenter nc;
    int calls = 0;
    // t is assigned before the first post, and the lambda reads it by reference, so it removes its
    // own registration on its first call and the second post finds no observer.
    platform::NotificationCenter::Token t = 0;
    t = nc.addObserver("n", nullptr, [&](const platform::Notification&) {
        ++calls;
        nc.removeObserver(t);
    });
    nc.post("n", nullptr);
    nc.post("n", nullptr);
    EXPECT_EQ(calls, 1);
}

// An observer that another removes during a post is not called by it; one added during a post
// hears the next post only; the order is that of registration.
TEST(NotificationCenter, ObserversRemovedOrAddedDuringAPost) {
    platform::NotificationCenter nc;
    std::vector<std::string> heard;
    platform::NotificationCenter::Token second = 0;
    bool added = false;
    nc.addObserver("n", nullptr, [&](const platform::Notification&) {
        heard.push_back("first");
        nc.removeObserver(second);
        if (!added) {
            added = true;
            nc.addObserver("n", nullptr, [&](const platform::Notification&) { heard.push_back("added"); });
        }
    });
    second = nc.addObserver("n", nullptr, [&](const platform::Notification&) { heard.push_back("second"); });
    nc.addObserver("n", nullptr, [&](const platform::Notification&) { heard.push_back("third"); });
    nc.post("n", nullptr);
    nc.post("n", nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "third", "first", "third", "added"}));
}

TEST(SystemLog, CaptureSeesOneLinePerMessageAndRestores) {
    {
        platform::ScopedLogCapture capture;
        platform::systemLog("first %s %n");  // never treated as a format
        platform::systemLog("second");
        ASSERT_EQ(capture.lines().size(), 2u);
        EXPECT_EQ(capture.lines()[0], "first %s %n");
    }
    // inner's line goes only to inner: outer, open the whole time, ends up with just the line
    // logged after inner is destroyed.
    platform::ScopedLogCapture outer;
    {
        platform::ScopedLogCapture inner;
        platform::systemLog("inner");
        EXPECT_EQ(inner.lines().size(), 1u);
    }
    platform::systemLog("outer");
    ASSERT_EQ(outer.lines().size(), 1u);
    EXPECT_EQ(outer.lines()[0], "outer");
}
