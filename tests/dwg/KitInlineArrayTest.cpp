// The inline list of the kit's entities, against std::vector as it grows past its inline room.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "dwg/kit/OdInlineArray.h"

namespace {

template <class T, std::size_t N>
std::vector<T> contents(const OdInlineArray<T, N>& a) {
    return std::vector<T>(a.begin(), a.end());
}

TEST(KitInlineArray, GrowsPastItsRoomLikeAVector) {
    // Around the inline room of 4: the move to the heap must keep every element, and copies made
    // before and after it must stay independent of the original.
    for (int count : {0, 1, 3, 4, 5, 9, 40}) {
        OdInlineArray<std::int32_t, 4> a;
        std::vector<std::int32_t> expected;
        for (int i = 0; i < count; ++i) {
            if (i % 2 == 0 && i > 0) {
                a.push_back(a.back());  // an element of the list itself, also when it moves to the heap
                expected.push_back(expected.back());
            } else {
                a.push_back(3 * i);
                expected.push_back(3 * i);
            }
        }
        ASSERT_EQ(a.size(), expected.size()) << count;
        EXPECT_EQ(contents(a), expected) << count;

        OdInlineArray<std::int32_t, 4> copy = a;
        copy.push_back(-1);
        EXPECT_EQ(contents(a), expected) << count;
        expected.push_back(-1);
        EXPECT_EQ(contents(copy), expected) << count;

        // Moves take the elements, inline or on the heap, and leave a usable empty list.
        OdInlineArray<std::int32_t, 4> moved = std::move(copy);
        EXPECT_EQ(contents(moved), expected) << count;
        EXPECT_TRUE(copy.empty()) << count;
        OdInlineArray<std::int32_t, 4> target = {1, 2, 3, 4, 5, 6};
        target = std::move(moved);
        EXPECT_EQ(contents(target), expected) << count;
        for (int i = 0; i < 6; ++i) moved.push_back(i);
        EXPECT_EQ(contents(moved), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5})) << count;
    }
}

TEST(KitInlineArray, ReserveAppendAssignAndClear) {
    OdInlineArray<double, 2> a;
    a.reserve(10);  // straight to the heap, still empty
    EXPECT_TRUE(a.empty());
    const double values[] = {1.5, 2.5, 3.5};
    a.append(values, values + 3);
    EXPECT_EQ(contents(a), (std::vector<double>{1.5, 2.5, 3.5}));
    a = {4.0};
    EXPECT_EQ(contents(a), std::vector<double>{4.0});
    a.clear();
    EXPECT_TRUE(a.empty());
    a.push_back(5.0);
    a.push_back(6.0);
    EXPECT_EQ(contents(a), (std::vector<double>{5.0, 6.0}));
}

} // namespace
