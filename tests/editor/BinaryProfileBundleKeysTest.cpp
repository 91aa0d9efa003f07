#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/MyDocument.h"
#include "editor/BinaryProfileContents.h"

using platform::Text;

// The records of a binary profile become bundle keys by the rule that unbundling applies to keys:
// a path that would leave the bundle's folder, or that the bundle's archive cannot hold as text,
// is left out and said; any other path is kept under its name.
TEST(BinaryProfileBundleKeys, RecordsArePackedUnderTheUnbundlersRule) {
    const struct {
        std::string path;
        const char* key;  // null: left out
    } cases[] = {
        {"icons/Spot.svg", "icons/Spot.svg"},
        {"Gobos/\xC3\xA9toile.svg", "Gobos/\xC3\xA9toile.svg"},
        {"../../escape.svg", nullptr},
        {"/etc/escape.svg", nullptr},
        {"icons//Spot.svg", nullptr},
        {std::string("a\0b.svg", 7), nullptr},
        {"\xFF\xFE.svg", nullptr},
    };
    BinaryProfileContents d;
    d.files.emplace();
    for (const auto& c : cases) d.files->push_back({Text(c.path), Text("icon"), {1, 2, 3}});

    MyDocument doc;
    std::vector<std::string> leftOut;
    const platform::ArchiveDictionary files = doc.binaryBundleToProfileBundle(d, &leftOut);

    std::vector<std::string> keys, expectedKeys, expectedLeftOut;
    for (const auto& [key, value] : files) keys.push_back(key);
    for (const auto& c : cases) {
        if (c.key)
            expectedKeys.push_back(c.key);
        else
            expectedLeftOut.push_back("the icon file \"" + c.path + "\" of the binary profile names no place inside a bundle");
    }
    EXPECT_EQ(keys, expectedKeys);
    EXPECT_EQ(leftOut, expectedLeftOut);
}
