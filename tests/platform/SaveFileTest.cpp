#include "platform/SaveFile.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "PythonOracle.h"
#include "SaveStageHook.h"
#include "Unprivileged.h"

namespace {

namespace fs = std::filesystem;

// The names in a folder, sorted.
std::vector<std::string> entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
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

bool isLink(const fs::path& path) { return fs::is_symlink(fs::symlink_status(path)); }

std::vector<std::uint8_t> bytesOf(std::string_view text) { return std::vector<std::uint8_t>(text.begin(), text.end()); }

// A user's file saved through symbolic links: the file the links lead to gets the bytes (its
// temporary beside it, its permissions kept), and every link stays a link. Saved by name, as
// unpacking saves, a link is replaced and never followed.
TEST(SaveFile, AUserFileIsSavedThroughItsLinksAndTheLinksStay) {
    oracle::TempDir dir;
    fs::create_directory(dir.path() / "library");
    const std::string real = dir.file("library/profile.ZoCtrl");
    ASSERT_TRUE(oracle::writeFile(real, std::string("old")));
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    fs::create_symlink("library/profile.ZoCtrl", dir.path() / "relative.ZoCtrl");
    fs::create_symlink(dir.path() / "relative.ZoCtrl", dir.path() / "absolute.ZoCtrl");  // a link to a link
    fs::create_symlink("library/new.ZoCtrl", dir.path() / "dangling.ZoCtrl");

    struct Case {
        const char* link;
        std::string file;  // the file the link leads to
    } cases[] = {{"relative.ZoCtrl", real}, {"absolute.ZoCtrl", real}, {"dangling.ZoCtrl", dir.file("library/new.ZoCtrl")}};
    for (const Case& c : cases) {
        std::string error;
        const std::string text = std::string("saved through ") + c.link;
        ASSERT_TRUE(platform::SaveFile::writeWhole(dir.file(c.link), bytesOf(text), &error, platform::SaveTarget::UserFile))
            << c.link << ": " << error;
        EXPECT_TRUE(isLink(dir.path() / c.link)) << c.link;
        EXPECT_EQ(oracle::readText(c.file), text) << c.link;
    }
    struct stat st {};
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_TRUE(isLink(dir.path() / "relative.ZoCtrl"));
    EXPECT_EQ(entries(dir.path() / "library"), (std::vector<std::string>{"new.ZoCtrl", "profile.ZoCtrl"}))
        << "no temporary left";

    // By name the link itself is replaced, its file untouched.
    ASSERT_TRUE(platform::SaveFile::writeWhole(dir.file("relative.ZoCtrl"), bytesOf("plain")));
    EXPECT_FALSE(isLink(dir.path() / "relative.ZoCtrl"));
    EXPECT_EQ(oracle::readText(real), "saved through absolute.ZoCtrl");

    // Links in a loop lead nowhere: nothing is written.
    fs::create_symlink("b.ZoCtrl", dir.path() / "a.ZoCtrl");
    fs::create_symlink("a.ZoCtrl", dir.path() / "b.ZoCtrl");
    std::string error;
    EXPECT_FALSE(platform::SaveFile::writeWhole(dir.file("a.ZoCtrl"), bytesOf("x"), &error, platform::SaveTarget::UserFile));
    EXPECT_NE(error.find("Too many levels of symbolic links"), std::string::npos) << error;
    EXPECT_TRUE(isLink(dir.path() / "a.ZoCtrl"));
}

// Saved by name over a link to a set-user-ID program, the new file takes nothing from the
// program: it gets the mode of any new file, and the program keeps its bytes and its mode. A
// user's file saved through the same link is the program itself, and keeps its mode.
TEST(SaveFile, ASaveByNameTakesNothingFromTheFileALinkLeadsTo) {
    oracle::TempDir dir;
    const std::string program = dir.file("program");
    const std::string link = dir.file("out.ZoPBin");
    struct Case {
        platform::SaveTarget kind;
        bool linkStays;
        const char* programText;  // after the save
        mode_t savedMode;         // of what the link's name now shows
    } cases[] = {
        {platform::SaveTarget::Name, false, "the program", 0640},
        {platform::SaveTarget::UserFile, true, "saved", 04755},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(oracle::writeFile(program, std::string("the program")));
        ASSERT_EQ(::chmod(program.c_str(), 04755), 0);
        fs::remove(link);
        fs::create_symlink("program", link);
        const mode_t old = ::umask(027);
        std::string error;
        const bool saved = platform::SaveFile::writeWhole(link, bytesOf("saved"), &error, c.kind);
        ::umask(old);
        ASSERT_TRUE(saved) << error;
        EXPECT_EQ(isLink(link), c.linkStays) << "a link at the name after the save";
        EXPECT_EQ(oracle::readText(link), "saved");
        EXPECT_EQ(oracle::readText(program), c.programText);
        struct stat st {};
        ASSERT_EQ(::stat(link.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.savedMode);
        ASSERT_EQ(::lstat(program.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 04755u) << "the program's mode";
    }
}

// A file that the user may not write is refused, though its folder would let a rename replace it:
// the file, and a link to it, stay as they are and no temporary is left. Run as a user without
// privileges (a root process may write anything).
TEST(SaveFile, AUserFileTheUserMayNotWriteIsRefused) {
    oracle::TempDir dir;
    const fs::path shared = dir.path() / "shared";
    fs::create_directory(shared);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);  // anyone may add and rename files here
    const std::string theirs = (shared / "theirs.ZoCtrl").string();
    ASSERT_TRUE(oracle::writeFile(theirs, std::string("their profile")));
    ASSERT_EQ(::chmod(theirs.c_str(), 0444), 0);
    fs::create_symlink("theirs.ZoCtrl", shared / "link.ZoCtrl");

    const std::optional<std::string> failed = unprivileged::run([&]() -> std::string {
        std::string said;
        for (const char* name : {"theirs.ZoCtrl", "link.ZoCtrl"}) {
            std::string error;
            if (platform::SaveFile::writeWhole((shared / name).string(), bytesOf("mine"), &error, platform::SaveTarget::UserFile))
                said += std::string(name) + " was written; ";
            else if (error != "you may not write " + theirs + " (Permission denied)")
                said += std::string(name) + ": " + error + "; ";
        }
        // A new file beside it is the user's to write.
        std::string error;
        if (!platform::SaveFile::writeWhole((shared / "mine.ZoCtrl").string(), bytesOf("mine"), &error,
                                            platform::SaveTarget::UserFile))
            said += "mine.ZoCtrl: " + error;
        return said;
    });
    if (!failed) GTEST_SKIP() << "this process cannot drop its privileges";
    EXPECT_EQ(*failed, "");
    EXPECT_EQ(oracle::readText(theirs), "their profile");
    EXPECT_TRUE(isLink(shared / "link.ZoCtrl"));
    EXPECT_EQ(entries(shared), (std::vector<std::string>{"link.ZoCtrl", "mine.ZoCtrl", "theirs.ZoCtrl"}));
}

// The owner and group of the file a save replaces stay its own: as root, a user's file stays the
// user's, and the bits that a change of owner clears (set-user-ID, set-group-ID) are set again.
TEST(SaveFile, TheReplacedFileKeepsItsOwnerAndGroup) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    oracle::TempDir dir;
    const std::string path = dir.file("shared.ZoCtrl");
    for (const platform::SaveTarget kind : {platform::SaveTarget::Name, platform::SaveTarget::UserFile}) {
        ASSERT_TRUE(oracle::writeFile(path, std::string("old")));
        ASSERT_EQ(::chown(path.c_str(), 4242, 4343), 0);
        ASSERT_EQ(::chmod(path.c_str(), 06754), 0);
        std::string error;
        ASSERT_TRUE(platform::SaveFile::writeWhole(path, bytesOf("new"), &error, kind)) << error;
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 4242u);
        EXPECT_EQ(st.st_gid, 4343u);
        EXPECT_EQ(st.st_mode & 07777, 06754u);
        EXPECT_EQ(oracle::readText(path), "new");
    }
}

// A user who may not give the new file the old one's owner still keeps its group where they
// belong to it, and a group they do not belong to is not kept, which does not stop the save. The
// set-user-ID and set-group-ID bits stay only on a file that kept both its owner and its group:
// else the new file would run as the saver, or as their group, where the old one ran as another.
// The mode is applied after the last write (a write by a user without privileges clears those
// bits), so the saver's own set-id file keeps them with content written, as without.
TEST(SaveFile, AUserKeepsWhatOwnerAndGroupTheyMay) {
    if (::geteuid() != 0) GTEST_SKIP() << "the files are given to other users by root";
    oracle::TempDir dir;
    const uid_t nobody = unprivileged::nobodyUid();
    const gid_t nobodys = unprivileged::nobodyGid();
    const uid_t someone = 4242;
    const gid_t theirs = nobodys == 4343 ? 4344 : 4343;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    // A folder whose new files take the folder's group, not their maker's.
    fs::create_directory(dir.path() / "team");
    ASSERT_EQ(::chown((dir.path() / "team").c_str(), 0, theirs), 0);
    ASSERT_EQ(::chmod((dir.path() / "team").c_str(), 02777), 0);
    fs::create_directory(dir.path() / "shared");
    ASSERT_EQ(::chmod((dir.path() / "shared").c_str(), 0777), 0);
    struct Case {
        const char* what;
        std::string path;
        uid_t uid;
        gid_t gid;
        mode_t mode;       // the file's before the save
        const char* text;  // what the save writes
        uid_t savedUid;
        gid_t savedGid;
        mode_t savedMode;  // and after
    } cases[] = {
        {"someone else's file in the saver's group", dir.file("team/someones.ZoCtrl"), someone, nobodys, 0666, "new",
         nobody, nobodys, 0666},
        {"the saver's file in a group they are not in", dir.file("shared/grouped.ZoCtrl"), nobody, theirs, 0666, "new",
         nobody, nobodys, 0666},
        {"someone else's set-id file", dir.file("team/someones-program"), someone, nobodys, 06775, "", nobody, nobodys,
         0775},
        {"the saver's set-id file in a group they are not in", dir.file("shared/grouped-program"), nobody, theirs, 06775,
         "", nobody, nobodys, 0775},
        {"the saver's own set-id file", dir.file("shared/own-program"), nobody, nobodys, 06775, "", nobody, nobodys,
         06775},
        {"the saver's own set-id file written with content", dir.file("shared/own-script"), nobody, nobodys, 06775,
         "#!/bin/sh\necho new\n", nobody, nobodys, 06775},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(oracle::writeFile(c.path, std::string("old")));
        ASSERT_EQ(::chown(c.path.c_str(), c.uid, c.gid), 0);
        ASSERT_EQ(::chmod(c.path.c_str(), c.mode), 0);
    }
    const std::optional<std::string> failed = unprivileged::run([&]() -> std::string {
        std::string said;
        for (const Case& c : cases) {
            std::string error;
            if (!platform::SaveFile::writeWhole(c.path, bytesOf(c.text), &error, platform::SaveTarget::UserFile))
                said += std::string(c.what) + ": " + error + "; ";
        }
        return said;
    });
    if (!failed) GTEST_SKIP() << "this process cannot drop its privileges";
    EXPECT_EQ(*failed, "");
    for (const Case& c : cases) {
        struct stat st {};
        ASSERT_EQ(::stat(c.path.c_str(), &st), 0) << c.what;
        EXPECT_EQ(st.st_uid, c.savedUid) << c.what;
        EXPECT_EQ(st.st_gid, c.savedGid) << c.what;
        EXPECT_EQ(st.st_mode & 07777, c.savedMode) << c.what;
        EXPECT_EQ(oracle::readText(c.path), c.text) << c.what;
    }
}

// The exit status and standard output of a command of the acl and attr packages, run on paths
// this test made.
struct ToolRun {
    int status = -1;
    std::string out;
};
ToolRun runTool(const std::string& command) {
    ToolRun run;
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    const int rc = ::pclose(pipe);
    run.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return run;
}
std::string quotedPath(const std::string& path) { return "'" + path + "'"; }
// The access ACL as getfacl shows it, without its header.
std::string aclOf(const std::string& path) { return runTool("getfacl -cp " + quotedPath(path)).out; }

// A replaced file's access ACL and extended attributes go to the new file, as cp -a keeps them:
// the ACL as it was (on a file with one, the mode's group bits are the mask, and copying the mode
// alone would give the owning group the mask's rights), and the user's attributes. A file without
// an ACL gets none from its folder's default ACL, which would let a named user in. Saved by name
// and as a user's file, as every save is.
TEST(SaveFile, AReplacedFileKeepsItsAclAndExtendedAttributes) {
    oracle::TempDir dir;
    const std::string probe = dir.file("probe");
    ASSERT_TRUE(oracle::writeFile(probe, std::string("x")));
    ASSERT_EQ(runTool("setfacl --version").status, 0) << "setfacl and getfacl (package acl) are the oracle";
    ASSERT_EQ(runTool("getfattr --version").status, 0) << "setfattr and getfattr (package attr) are the oracle";
    if (runTool("setfattr -n user.probe -v 1 " + quotedPath(probe)).status != 0)
        GTEST_SKIP() << "the file system of " << dir.path() << " takes no extended attributes";
    if (runTool("setfacl -m u:nobody:r " + quotedPath(probe)).status != 0)
        GTEST_SKIP() << "the file system of " << dir.path() << " takes no ACLs";

    fs::create_directory(dir.path() / "shared");
    ASSERT_EQ(runTool("setfacl -d -m u:nobody:rw " + quotedPath(dir.file("shared"))).status, 0);
    for (const platform::SaveTarget kind : {platform::SaveTarget::Name, platform::SaveTarget::UserFile}) {
        const std::string withAcl = dir.file("profile.ZoCtrl");
        ASSERT_TRUE(oracle::writeFile(withAcl, std::string("old")));
        ASSERT_EQ(::chmod(withAcl.c_str(), 0640), 0);
        ASSERT_EQ(runTool("setfacl -m u:nobody:rw " + quotedPath(withAcl)).status, 0);
        ASSERT_EQ(runTool("setfattr -n user.tag -v Blue " + quotedPath(withAcl)).status, 0);
        const std::string acl = aclOf(withAcl);
        ASSERT_NE(acl.find("user:nobody:rw-\ngroup::r--\nmask::rw-\n"), std::string::npos) << acl;
        // In a folder with a default ACL, a file that has none (its ACL taken away).
        const std::string withoutAcl = dir.file("shared/plain.ZoCtrl");
        ASSERT_TRUE(oracle::writeFile(withoutAcl, std::string("old")));
        ASSERT_EQ(runTool("setfacl -b " + quotedPath(withoutAcl)).status, 0);
        ASSERT_EQ(::chmod(withoutAcl.c_str(), 0640), 0);
        const std::string noAcl = aclOf(withoutAcl);
        ASSERT_EQ(noAcl, "user::rw-\ngroup::r--\nother::---\n\n");

        for (const std::string& path : {withAcl, withoutAcl}) {
            std::string error;
            ASSERT_TRUE(platform::SaveFile::writeWhole(path, bytesOf("new"), &error, kind)) << error;
            EXPECT_EQ(oracle::readText(path), "new");
        }
        EXPECT_EQ(aclOf(withAcl), acl);
        EXPECT_EQ(runTool("getfattr --only-values -n user.tag " + quotedPath(withAcl)).out, "Blue");
        EXPECT_EQ(aclOf(withoutAcl), noAcl);
        struct stat st {};
        ASSERT_EQ(::stat(withoutAcl.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
    }
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"probe", "profile.ZoCtrl", "shared"})) << "no temporary left";
}

// A socket bound at the path, or none when this system does not allow it.
std::optional<int> boundSocket(const std::string& path) {
    sockaddr_un address {};
    if (path.size() >= sizeof address.sun_path) return std::nullopt;
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    return fd;
}

// A user's file that is not a regular file, reached through a link or not, is refused before
// anything is written, and it stays what it was: a pipe is never opened, a device never replaced.
// Saved by name, as unpacking saves, whatever is at the name is replaced.
TEST(SaveFile, AUserFileThatIsNotARegularFileIsRefusedAndLeftAlone) {
    oracle::TempDir dir;
    const fs::path d = dir.path();
    ASSERT_EQ(::mkfifo((d / "pipe").c_str(), 0666), 0);
    fs::create_directory(d / "folder");
    const std::optional<int> socket = boundSocket((d / "socket").string());
    // A device like /dev/null of this test's own, where the system lets root make one.
    const bool device = ::mknod((d / "null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
    for (const char* to : {"pipe", "folder", "socket", "null"}) fs::create_symlink(to, d / (std::string("to-") + to));

    struct Case {
        const char* path;
        const char* file;  // the one the path leads to
        const char* kind;  // what that file is
    };
    std::vector<Case> cases = {{"pipe", "pipe", "a FIFO"}, {"to-pipe", "pipe", "a FIFO"}, {"to-folder", "folder", "a folder"}};
    if (socket) cases.push_back({"to-socket", "socket", "a socket"});
    if (device) cases.push_back({"to-null", "null", "a character device"});
    const auto kindOf = [](const std::string& path) -> std::string {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) return "nothing";
        if (S_ISFIFO(st.st_mode)) return "a FIFO";
        if (S_ISDIR(st.st_mode)) return "a folder";
        if (S_ISSOCK(st.st_mode)) return "a socket";
        if (S_ISCHR(st.st_mode)) return "a character device";
        return "something else";
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(platform::SaveFile::writeWhole(dir.file(c.path), bytesOf("x"), &error, platform::SaveTarget::UserFile))
            << c.path;
        const std::string kind = c.kind;
        EXPECT_EQ(error, "cannot save to " + dir.file(c.file) +
                             (kind == "a folder" ? ": it is a folder" : ": it is not a regular file (" + kind + ")"));
        EXPECT_EQ(kindOf(dir.file(c.file)), kind) << c.path;
        if (c.path != std::string_view(c.file)) {
            EXPECT_TRUE(isLink(d / c.path)) << c.path;
        }
    }
    std::vector<std::string> made = {"folder", "pipe", "to-folder", "to-null", "to-pipe", "to-socket"};
    if (socket) made.push_back("socket");
    if (device) made.push_back("null");
    std::sort(made.begin(), made.end());
    EXPECT_EQ(entries(d), made) << "no temporary left";
    if (socket) ::close(*socket);

    // Through a link to the system's own /dev/null, run without privileges: even if the refusal
    // failed, such a user may not put a file in /dev, so /dev/null is never at risk.
    fs::create_symlink("/dev/null", d / "out.ZoCtrl");
    ASSERT_EQ(::chmod(d.c_str(), 0755), 0);
    const std::optional<std::string> failed = unprivileged::run([&]() -> std::string {
        std::string error;
        if (platform::SaveFile::writeWhole(dir.file("out.ZoCtrl"), bytesOf("x"), &error, platform::SaveTarget::UserFile))
            return "saved";
        return error == "cannot save to /dev/null: it is not a regular file (a character device)" ? "" : error;
    });
    EXPECT_EQ(kindOf("/dev/null"), "a character device");
    EXPECT_TRUE(isLink(d / "out.ZoCtrl"));
    EXPECT_EQ(failed.value_or(""), "");

    // By name the pipe is replaced like any other file, and never opened.
    std::string error;
    EXPECT_TRUE(platform::SaveFile::writeWhole(dir.file("pipe"), bytesOf("file"), &error)) << error;
    EXPECT_EQ(oracle::readText(dir.file("pipe")), "file");
    if (!failed) GTEST_SKIP() << "/dev/null not tried: this process cannot drop its privileges";
}

// Whether the bytes are well-formed UTF-8.
bool isUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

// A file name as long as a folder allows (255 bytes) saves, its temporary beside it fitting the
// same limit and not cut inside a character, and no temporary is left whether the save was made
// or not.
TEST(SaveFile, ANameOfTheLongestLengthSaves) {
    oracle::TempDir dir;
    std::string name;
    for (int i = 0; i < 124; ++i) name += "\xc3\xa9";  // é: two bytes each
    name += ".ZoCtrl";
    ASSERT_EQ(name.size(), 255u);
    const std::string path = dir.file(name);
    ASSERT_TRUE(oracle::writeFile(path, std::string("old")));
    for (const platform::SaveTarget kind : {platform::SaveTarget::Name, platform::SaveTarget::UserFile}) {
        {
            platform::SaveFile file(path, true, kind);
            ASSERT_TRUE(file.ok()) << file.error();
            EXPECT_TRUE(file.write(std::string_view("dropped")));
            std::vector<std::string> names = entries(dir.path());
            std::erase(names, name);
            ASSERT_EQ(names.size(), 1u) << "one temporary beside the file";
            EXPECT_LE(names[0].size(), 255u);
            EXPECT_TRUE(isUtf8(names[0])) << names[0];
        }
        EXPECT_EQ(entries(dir.path()), std::vector<std::string>{name});
        EXPECT_EQ(oracle::readText(path), "old");

        platform::SaveFile exclusive(path, true, kind);
        exclusive.write(std::string_view("not new"));
        EXPECT_FALSE(exclusive.commitNew());
        EXPECT_NE(exclusive.error().find("File exists"), std::string::npos) << exclusive.error();
        EXPECT_EQ(entries(dir.path()), std::vector<std::string>{name});

        std::string error;
        ASSERT_TRUE(platform::SaveFile::writeWhole(path, bytesOf("new"), &error, kind)) << error;
        EXPECT_EQ(oracle::readText(path), "new");
        EXPECT_EQ(entries(dir.path()), std::vector<std::string>{name});
        ASSERT_TRUE(oracle::writeFile(path, std::string("old")));
    }
}

// A folder the user may not write is refused as the folder, named as it really is, whatever
// way the path took to it, so that the file, writable itself, is not blamed.
TEST(SaveFile, AFolderTheUserMayNotWriteIsNamedAsTheProblem) {
    oracle::TempDir dir;
    const fs::path d = dir.path();
    fs::create_directories(d / "sub");
    fs::create_directory(d / "locked");
    const std::string file = (d / "locked" / "file.ZoCtrl").string();
    ASSERT_TRUE(oracle::writeFile(file, std::string("old")));
    ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
    ASSERT_EQ(::chmod((d / "locked").c_str(), 0555), 0);
    ASSERT_EQ(::chmod(d.c_str(), 0755), 0);
    const std::string expected =
        "you may not create files in the folder " + fs::canonical(d / "locked").string() +
        " (Permission denied), and a save writes its new file there";

    const std::optional<std::string> failed = unprivileged::run([&]() -> std::string {
        std::string said;
        const fs::path cwd = fs::current_path();
        for (const platform::SaveTarget kind : {platform::SaveTarget::Name, platform::SaveTarget::UserFile}) {
            for (const std::string& path : {(d / "sub/../locked/file.ZoCtrl").string(), std::string("../locked/file.ZoCtrl")}) {
                std::error_code ec;
                fs::current_path(d / "sub", ec);  // where the relative path starts
                std::string error;
                if (platform::SaveFile::writeWhole(path, bytesOf("new"), &error, kind))
                    said += path + " was saved; ";
                else if (error != expected)
                    said += path + ": " + error + "; ";
                fs::current_path(cwd, ec);
            }
        }
        return said;
    });
    ASSERT_EQ(::chmod((d / "locked").c_str(), 0755), 0);
    if (!failed) GTEST_SKIP() << "this process cannot drop its privileges";
    EXPECT_EQ(*failed, "");
    EXPECT_EQ(oracle::readText(file), "old");
    EXPECT_EQ(entries(d / "locked"), std::vector<std::string>{"file.ZoCtrl"});
}

// A file with two names: a save through one gives that name the new file, and the other name
// keeps the old one, as a save by rename does.
TEST(SaveFile, ASaveThroughOneHardLinkLeavesTheOtherNameTheOldFile) {
    oracle::TempDir dir;
    const std::string saved = dir.file("saved.ZoCtrl");
    const std::string other = dir.file("other.ZoCtrl");
    for (const platform::SaveTarget kind : {platform::SaveTarget::Name, platform::SaveTarget::UserFile}) {
        ASSERT_TRUE(oracle::writeFile(saved, std::string("old")));
        fs::remove(other);
        ASSERT_EQ(::link(saved.c_str(), other.c_str()), 0);
        std::string error;
        ASSERT_TRUE(platform::SaveFile::writeWhole(saved, bytesOf("new"), &error, kind)) << error;
        EXPECT_EQ(oracle::readText(saved), "new");
        EXPECT_EQ(oracle::readText(other), "old");
        EXPECT_EQ(fs::hard_link_count(other), 1u);
    }
}

// A save that expects its target to be the file it last saw compares it once the temporary is
// whole, right before the rename: a target that another program changed meanwhile (any part of
// its identity, a link put in its place, its removal, or a file where none was) is replaced only
// when the question says so. "No", or no question, leaves the target as the other program made
// it, with no temporary left; a change made while the question waits is asked about again.
TEST(SaveFile, ATargetChangedBeforeTheRenameIsReplacedOnlyWhenTheQuestionSaysSo) {
    using namespace std::chrono_literals;
    struct Case {
        const char* name;
        bool startsAbsent;                                  // no file is expected at the target
        std::function<void(const std::string&)> change;     // what another program does; none: nothing
        bool hasQuestion;
        std::vector<bool> answers;                          // the question's answers, in turn
        bool replaced;
        const char* left;                                   // the target's contents after; null: absent
    };
    const auto rewrite = [](const char* bytes) {
        return [bytes](const std::string& target) { ASSERT_TRUE(oracle::writeFile(target, std::string(bytes))); };
    };
    // Another file of the same bytes and modification time, renamed into place: only the inode tells.
    const auto replaceAlike = [](const std::string& target) {
        const auto time = fs::last_write_time(target);
        ASSERT_TRUE(oracle::writeFile(target + ".alike", std::string("old")));
        fs::last_write_time(target + ".alike", time);
        fs::rename(target + ".alike", target);
    };
    // The same bytes and size, with a modification time one nanosecond later.
    const auto touch = [](const std::string& target) { fs::last_write_time(target, fs::last_write_time(target) + 1ns); };
    // A link to the same file in place of the file: the rename would replace the link.
    const auto linkInstead = [](const std::string& target) {
        fs::rename(target, target + ".real");
        fs::create_symlink(fs::path(target + ".real").filename(), target);
    };
    const std::vector<Case> cases = {
        {"untouched", false, nullptr, true, {}, true, "ours"},
        {"untouched and never asked about", false, nullptr, false, {}, true, "ours"},
        {"rewritten, answered no", false, rewrite("theirs"), true, {false}, false, "theirs"},
        {"rewritten, answered yes", false, rewrite("theirs"), true, {true}, true, "ours"},
        {"rewritten, nobody to ask", false, rewrite("theirs"), false, {}, false, "theirs"},
        {"a nanosecond later, answered no", false, touch, true, {false}, false, "old"},
        {"replaced by a file alike, answered no", false, replaceAlike, true, {false}, false, "old"},
        {"a link to it in its place, answered no", false, linkInstead, true, {false}, false, "old"},
        {"removed, answered no", false, [](const std::string& t) { fs::remove(t); }, true, {false}, false, nullptr},
        {"removed, answered yes", false, [](const std::string& t) { fs::remove(t); }, true, {true}, true, "ours"},
        {"none expected, none there", true, nullptr, true, {}, true, "ours"},
        {"none expected, one made meanwhile", true, rewrite("theirs"), true, {false}, false, "theirs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        oracle::TempDir dir;
        const std::string path = dir.file("profile.ZoCtrl");
        if (!c.startsAbsent) { ASSERT_TRUE(oracle::writeFile(path, std::string("old"))); }
        const std::optional<platform::FileIdentity> expected = platform::FileIdentity::ofPath(path);
        ASSERT_EQ(expected.has_value(), !c.startsAbsent);
        const SaveStageHook other([&](platform::SaveStage stage, const std::string& target) {
            EXPECT_EQ(target, path);
            if (stage == platform::SaveStage::TemporaryWritten && c.change) c.change(target);
        });
        std::size_t asked = 0;
        platform::SaveFile file(path);
        std::function<bool()> question;
        if (c.hasQuestion)
            question = [&] {
                EXPECT_LT(asked, c.answers.size()) << "asked once more than expected";
                return asked < c.answers.size() && c.answers[asked++];
            };
        file.replaceOnlyIf(expected, question);
        ASSERT_TRUE(file.write(std::string_view("ours")));
        EXPECT_EQ(file.commit(), c.replaced) << file.error();
        EXPECT_EQ(asked, c.answers.size());
        EXPECT_EQ(file.cancelled(), !c.replaced);
        if (!c.replaced) { EXPECT_NE(file.error().find("another program changed it"), std::string::npos) << file.error(); }
        EXPECT_EQ(fs::exists(fs::symlink_status(path)), c.left != nullptr);
        if (c.left) { EXPECT_EQ(oracle::readText(path), c.left); }
        for (const std::string& name : entries(dir.path())) EXPECT_EQ(name.find(".profile.ZoCtrl."), std::string::npos) << name;
    }

    // A change made while the question waits is not what the answer was about: it is asked again.
    oracle::TempDir dir;
    const std::string path = dir.file("profile.ZoCtrl");
    ASSERT_TRUE(oracle::writeFile(path, std::string("old")));
    const std::optional<platform::FileIdentity> expected = platform::FileIdentity::ofPath(path);
    ASSERT_TRUE(oracle::writeFile(path, std::string("theirs")));
    std::vector<std::string> seen;
    platform::SaveFile file(path);
    file.replaceOnlyIf(expected, [&] {
        seen.push_back(oracle::readText(path));
        if (seen.size() == 1) oracle::writeFile(path, std::string("theirs, later"));
        return true;
    });
    file.write(std::string_view("ours"));
    ASSERT_TRUE(file.commit()) << file.error();
    EXPECT_EQ(seen, (std::vector<std::string>{"theirs", "theirs, later"}));
    EXPECT_EQ(oracle::readText(path), "ours");
}

// The identity of a committed file is taken from the file as written, before its rename, which
// keeps it: it equals what the name shows right after the rename, and a change another program
// makes just then shows as a difference from it. A commit that did not replace gives none.
TEST(SaveFile, TheWrittenIdentityIsTheFileAsWrittenNotWhatItsNameShowsLater) {
    using namespace std::chrono_literals;
    for (const bool replace : {true, false}) {
        SCOPED_TRACE(replace ? "commit" : "commitNew");
        oracle::TempDir dir;
        const std::string path = dir.file("profile.ZoCtrl");
        if (replace) { ASSERT_TRUE(oracle::writeFile(path, std::string("old"))); }
        std::optional<platform::FileIdentity> atRename;
        const SaveStageHook other([&](platform::SaveStage stage, const std::string& target) {
            if (stage != platform::SaveStage::Replaced) return;
            atRename = platform::FileIdentity::ofPath(target);
            // Rewritten in place at once, to the same length, a second later.
            ASSERT_TRUE(oracle::writeFile(target, std::string("THEIRS")));
            fs::last_write_time(target, fs::last_write_time(target) + 1s);
        });
        platform::SaveFile file(path);
        ASSERT_TRUE(file.write(std::string_view("ours, ")));
        EXPECT_FALSE(file.writtenIdentity());
        ASSERT_TRUE(replace ? file.commit() : file.commitNew()) << file.error();
        ASSERT_TRUE(atRename && file.writtenIdentity());
        EXPECT_EQ(*file.writtenIdentity(), *atRename);
        EXPECT_EQ(file.writtenIdentity()->size, 6);
        const std::optional<platform::FileIdentity> now = platform::FileIdentity::ofPath(path);
        ASSERT_TRUE(now);
        EXPECT_EQ(now->inode, file.writtenIdentity()->inode) << "the same file, rewritten in place";
        EXPECT_NE(*now, *file.writtenIdentity());
    }

    oracle::TempDir dir;
    const std::string path = dir.file("profile.ZoCtrl");
    ASSERT_TRUE(oracle::writeFile(path, std::string("old")));
    platform::SaveFile refused(path);
    refused.replaceOnlyIf(std::nullopt, nullptr);
    refused.write(std::string_view("ours"));
    EXPECT_FALSE(refused.commit());
    EXPECT_FALSE(refused.writtenIdentity());
}

// An open file's identity is the one its name shows, and stays its own when the name goes.
TEST(SaveFile, AFileIdentityOfADescriptorIsThatOfTheOpenFile) {
    oracle::TempDir dir;
    const std::string path = dir.file("a");
    ASSERT_TRUE(oracle::writeFile(path, std::string("bytes")));
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const std::optional<platform::FileIdentity> byName = platform::FileIdentity::ofPath(path);
    ASSERT_TRUE(byName);
    EXPECT_EQ(platform::FileIdentity::ofDescriptor(fd), byName);
    fs::rename(path, dir.file("b"));
    ASSERT_TRUE(oracle::writeFile(path, std::string("bytes")));
    EXPECT_EQ(platform::FileIdentity::ofDescriptor(fd), byName);
    EXPECT_EQ(platform::FileIdentity::ofPath(dir.file("b")), byName);
    EXPECT_NE(platform::FileIdentity::ofPath(path), byName);
    ::close(fd);
    EXPECT_FALSE(platform::FileIdentity::ofDescriptor(-1));
}

} // namespace
