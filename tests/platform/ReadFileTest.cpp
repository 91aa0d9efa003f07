/*
 * Checks readWholeFile, which returns a file's bytes or nullopt and, when given an error string,
 * fills it with a message that names the path. A missing file, a folder, a FIFO and a file longer
 * than maxSize are each refused.
 */
#include "platform/ReadFile.h"

#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "PythonOracle.h"

TEST(ReadFile, ReadsARegularFileWhole) {
    oracle::TempDir dir;
    const std::string path = dir.file("a.ZoCtrl");
    // The length 21 is given so that the string keeps its NUL and the bytes after it.
    const std::string bytes("<profile>\0\xff</profile>", 21);
    ASSERT_TRUE(oracle::writeFile(path, bytes));
    std::string error;
    EXPECT_EQ(platform::readWholeFile(path, &error), bytes);
    EXPECT_EQ(error, "");
    ASSERT_TRUE(oracle::writeFile(dir.file("empty"), std::string()));
    EXPECT_EQ(platform::readWholeFile(dir.file("empty")), "");
}

TEST(ReadFile, FailuresSayWhatAndWhere) {
    oracle::TempDir dir;
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string big = dir.file("big");
    ASSERT_TRUE(oracle::writeFile(big, std::string(100, 'x')));
    const struct {
        std::string path;
        std::uint64_t maxSize;
        std::string says;
    } cases[] = {
        {dir.file("missing.ZoCtrl"), UINT64_MAX, "cannot open " + dir.file("missing.ZoCtrl") + ": No such file or directory"},
        {dir.file(""), UINT64_MAX, dir.file("") + " is not a file"},
        {fifo, UINT64_MAX, fifo + " is not a file"},  // refused at once, never waited on
        {big, 99, big + " is 100 bytes long, more than the 99 bytes accepted"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(platform::readWholeFile(c.path, &error, c.maxSize), std::nullopt) << c.path;
        EXPECT_EQ(error, c.says);
    }
    // A file exactly maxSize long is accepted: the 100 bytes that 99 refused pass at 100, with no
    // error string asked for.
    EXPECT_EQ(platform::readWholeFile(big, nullptr, 100), std::string(100, 'x'));
}
