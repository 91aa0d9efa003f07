#include "platform/SaveFile.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "PythonOracle.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    return names;
}

TEST(SaveFile, CommitReplacesTargetAndKeepsItsPermissions) {
    oracle::TempDir dir;
    const std::string path = dir.file("profile.ZoCtrl");
    ASSERT_TRUE(oracle::writeFile(path, std::string("old")));
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);

    platform::SaveFile file(path);
    ASSERT_TRUE(file.ok()) << file.error();
    EXPECT_TRUE(file.write(std::string_view("new ")));
    EXPECT_TRUE(file.write(std::string_view("text")));
    // Nothing reaches the target before the commit.
    EXPECT_EQ(oracle::readFile(path), std::vector<std::uint8_t>({'o', 'l', 'd'}));
    ASSERT_TRUE(file.commit()) << file.error();

    const auto bytes = oracle::readFile(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "new text");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"profile.ZoCtrl"});
}

TEST(SaveFile, UncommittedSaveLeavesTargetAndNoTemporary) {
    oracle::TempDir dir;
    const std::string path = dir.file("bundle.ZoProf");
    ASSERT_TRUE(oracle::writeFile(path, std::string("keep")));
    {
        platform::SaveFile file(path);
        file.write(std::string_view("half"));
    }
    const auto bytes = oracle::readFile(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "keep");
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"bundle.ZoProf"});
}

TEST(SaveFile, FailuresSayWhatAndWhere) {
    oracle::TempDir dir;
    struct Case {
        std::string target;
        std::string expected;  // a part of the error text
    };
    const std::vector<Case> cases = {
        {dir.file("missing/folder/x.ZoCtrl"), "cannot create a temporary file in " + dir.file("missing/folder")},
        {dir.path().string(), "it is a folder"},
        {"", "not a file name"},
    };
    for (const auto& c : cases) {
        platform::SaveFile file(c.target);
        EXPECT_FALSE(file.ok()) << c.target;
        EXPECT_FALSE(file.write(std::string_view("x")));
        EXPECT_FALSE(file.commit());
        EXPECT_NE(file.error().find(c.expected), std::string::npos) << file.error();
    }
    std::string error;
    EXPECT_FALSE(platform::SaveFile::writeWhole(dir.file("no/such/x"), {}, &error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    EXPECT_TRUE(entries(dir.path()).empty());
}

TEST(SaveFile, NewFileGetsUmaskPermissions) {
    oracle::TempDir dir;
    const mode_t old = ::umask(027);
    const std::vector<std::uint8_t> bytes = {1, 2, 3};
    const bool saved = platform::SaveFile::writeWhole(dir.file("new.bin"), bytes);
    ::umask(old);
    ASSERT_TRUE(saved);
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("new.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(oracle::readFile(dir.file("new.bin")), bytes);
}

} // namespace
