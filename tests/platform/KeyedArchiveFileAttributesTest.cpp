#include "platform/FileAttributes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include <sys/stat.h>
#include <sys/time.h>

#include "PythonOracle.h"
#include "platform/KeyedArchive.h"

namespace {

// The attributes that bundles record for their files, under the platform's key names, and as
// they come back from a keyed archive.
TEST(FileAttributes, RecordDateSizeAndPermissionBits) {
    oracle::TempDir dir;
    const std::string path = dir.file("f.txt");
    ASSERT_TRUE(oracle::writeFile(path, std::string(1234, 'x')));
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    const struct timeval times[2] = {{1248098709, 0}, {1248098709, 500000}};
    ASSERT_EQ(::utimes(path.c_str(), times), 0);

    const auto attributes = platform::attributesOfItemAtPath(path);
    ASSERT_TRUE(attributes);
    std::string keys;
    for (const auto& entry : *attributes) keys += entry.first + " ";
    EXPECT_EQ(keys, "NSFileModificationDate NSFileSize NSFilePosixPermissions ");
    EXPECT_EQ(attributes->find(platform::kFileSize)->integerValue(), 1234);
    EXPECT_EQ(attributes->find(platform::kFilePosixPermissions)->integerValue(), 0640);
    EXPECT_DOUBLE_EQ(attributes->find(platform::kFileModificationDate)->dateValue(), 1248098709.5 - 978307200.0);

    auto archived = platform::archivedDataWithRootObject(platform::ArchiveValue(*attributes));
    ASSERT_TRUE(archived);
    auto back = platform::unarchiveObjectWithData(*archived);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, platform::ArchiveValue(*attributes));

    EXPECT_FALSE(platform::attributesOfItemAtPath(dir.file("missing")));

    // A date far beyond the years a time point reaches is recorded as it stands.
    const struct timeval far[2] = {{13569465600, 0}, {13569465600, 0}};  // 2400-01-01
    ASSERT_EQ(::utimes(path.c_str(), far), 0);
    EXPECT_DOUBLE_EQ(platform::attributesOfItemAtPath(path)->find(platform::kFileModificationDate)->dateValue(),
                     13569465600.0 - 978307200.0);
}

} // namespace
