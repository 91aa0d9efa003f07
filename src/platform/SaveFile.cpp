#include "platform/SaveFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace platform {

namespace {

// The process's file-creation mask. Read from /proc where the kernel shows it, since setting the
// mask to read it back changes it for a moment for every thread of the process.
mode_t currentUmask() {
    if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned int mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found) return static_cast<mode_t>(mask & 0777);
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The folder as it really is, for a message: absolute, with no "..", "." or link left in it.
std::string realFolder(const std::string& folder) {
    std::error_code ec;
    std::filesystem::path real = std::filesystem::canonical(folder, ec);
    if (ec) real = std::filesystem::absolute(folder, ec);
    return ec ? folder : real.string();
}

// What a file that is neither a regular file nor a folder is, in words.
const char* kindOfFile(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "of an unknown kind";
}

// The pattern of the temporary's name for mkostemp: hidden, in the target's own folder, and made
// of as much of the target's name as fits the longest name a folder holds (NAME_MAX bytes) with
// the leading dot and the random suffix, so that a target whose name is that long still saves.
// The cut never falls inside a UTF-8 sequence: it backs off over continuation bytes.
std::string temporaryPattern(const std::string& target) {
    constexpr std::string_view kSuffix = ".XXXXXX";
    const auto slash = target.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::string_view name = std::string_view(target).substr(start);
    std::size_t keep = std::min<std::size_t>(name.size(), NAME_MAX - 1 - kSuffix.size());
    for (int back = 0; back < 3 && keep > 0 && keep < name.size() &&
                       (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80;
         ++back)
        --keep;
    return target.substr(0, start) + "." + std::string(name.substr(0, keep)) + std::string(kSuffix);
}

// Gives the new file the owner and group of the file it replaces, as far as this process may:
// root keeps both; a user who may not give a file away still keeps its group when they belong to
// it. What cannot be kept stays the saver's, as in any file they create: that is no failure of the
// save. True when the new file has both the old one's owner and its group.
bool keepOwner(int fd, const struct stat& old) {
    if (::fchown(fd, old.st_uid, old.st_gid) == 0) return true;
    // When the owner cannot be given, the group alone may; when neither, the file stays the saver's.
    if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) return false;
    struct stat now {};
    return ::fstat(fd, &now) == 0 && now.st_uid == old.st_uid;
}

// The name of a file's access ACL among its extended attributes, and the tag of the entry for the
// owning group in its value (little-endian: a 4-byte version, then entries of a 2-byte tag, a
// 2-byte permission set and a 4-byte id).
constexpr const char* kAccessAclName = "system.posix_acl_access";
constexpr std::uint16_t kAclGroupObjTag = 0x04;

// The permissions (rwx as 0 to 7) of the owning group's entry of an access ACL; none when the
// value holds no such entry.
std::optional<mode_t> aclGroupEntry(const std::vector<char>& acl) {
    for (std::size_t at = 4; at + 8 <= acl.size(); at += 8) {
        const auto byte = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(acl[at + i])); };
        if ((byte(0) | byte(1) << 8) == kAclGroupObjTag) return static_cast<mode_t>((byte(2) | byte(3) << 8) & 07);
    }
    return std::nullopt;
}

// The value of one extended attribute of the file at the path (not followed); false with errno
// set when it cannot be read.
bool readAttribute(const std::string& path, const char* name, std::vector<char>& value) {
    for (int tries = 0; tries < 8; ++tries) {
        const ssize_t size = ::lgetxattr(path.c_str(), name, nullptr, 0);
        if (size < 0) return false;
        value.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::lgetxattr(path.c_str(), name, value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            return true;
        }
        if (errno != ERANGE) return false;  // else it grew meanwhile: read it again
    }
    errno = ERANGE;
    return false;
}

// The names of the extended attributes of the file at the path (not followed); none where the
// file system keeps none.
bool listAttributes(const std::string& path, std::vector<std::string>& names) {
    std::vector<char> list;
    for (int tries = 0; tries < 8; ++tries) {
        const ssize_t size = ::llistxattr(path.c_str(), nullptr, 0);
        if (size < 0) return errno == ENOTSUP || errno == ENODATA;
        list.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::llistxattr(path.c_str(), list.data(), list.size());
        if (got >= 0) {
            list.resize(static_cast<std::size_t>(got));
            for (std::size_t at = 0; at < list.size();) {
                const std::size_t end = std::min(list.size(), std::strlen(list.data() + at) + at);
                if (end > at) names.emplace_back(list.data() + at, end - at);
                at = end + 1;
            }
            return true;
        }
        if (errno != ERANGE) return false;
    }
    errno = ERANGE;
    return false;
}

// What a test does at the stages of every commit (SaveFile::setStageHookForTesting).
std::function<void(SaveStage, const std::string&)>& stageHook() {
    static std::function<void(SaveStage, const std::string&)> hook;
    return hook;
}

// Links followed at most before a path counts as a loop, as the kernel counts them.
constexpr int kMaxLinks = 40;

// The path that symbolic links at the path's last component lead to, link after link; the path
// itself when nothing there is a link. A link to a missing file leads to where that file would be.
bool followLinks(std::string& path, std::string& error) {
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        std::error_code ec;
        const std::string link = std::filesystem::read_symlink(path, ec).string();
        if (ec) {
            error = "cannot follow the link " + path + ": " + ec.message();
            return false;
        }
        path = !link.empty() && link.front() == '/' ? link : folderOf(path) + "/" + link;
    }
    error = "cannot follow the link " + path + ": " + std::strerror(ELOOP);
    return false;
}

} // namespace

SaveFile::SaveFile(std::string target, bool sync, SaveTarget kind) : target_(std::move(target)), sync_(sync) {
    if (target_.empty() || target_.back() == '/') {
        error_ = "cannot save to \"" + target_ + "\": not a file name";
        return;
    }
    if (kind == SaveTarget::UserFile && !followLinks(target_, error_)) return;
    struct stat st {};
    if (::stat(target_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) {
            error_ = "cannot save to " + target_ + ": it is a folder";
            return;
        }
        // A rename would put a file in place of a pipe or a device the user named; writing it in
        // place would block on the pipe or go to the device. Neither is what a save means.
        if (kind == SaveTarget::UserFile) {
            error_ = "cannot save to " + target_ + ": it is not a regular file (" + kindOfFile(st.st_mode) + ")";
            return;
        }
    }
    // The user's own right to write the file, not the folder's, which is all a rename asks for.
    if (kind == SaveTarget::UserFile && ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) {
        const int err = errno;
        if (err != ENOENT) {
            error_ = "you may not write " + target_ + " (" + std::strerror(err) + ")";
            return;
        }
    }
    const std::string pattern = temporaryPattern(target_);
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) {
        const int err = errno;
        const std::string folder = folderOf(target_);
        if (err == EACCES || err == EPERM || err == EROFS)
            error_ = "you may not create files in the folder " + realFolder(folder) + " (" + std::strerror(err) +
                     "), and a save writes its new file there";
        else
            error_ = "cannot create a temporary file in " + folder + ": " + std::strerror(err);
        return;
    }
    temp_ = name.data();
    takeOwnerOfReplacedFile();
}

// Decides what the new file takes of the regular file at the target: its owner and group now, as
// far as the process may give them (a change of owner clears set-id bits, so it comes before the
// mode), and the permission bits that finish() applies after the last write. A target that is no
// regular file gives nothing, so a link never lends the new file the mode of the file it leads
// to: the new file then gets 0666 less the umask. The set-user-ID and set-group-ID bits stay only
// with both the owner and the group they ran as, as cp -p keeps them.
void SaveFile::takeOwnerOfReplacedFile() {
    struct stat old {};
    if (::lstat(target_.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) {
        mode_ = 0666 & ~currentUmask();
        return;
    }
    replacesFile_ = true;
    mode_ = old.st_mode & 07777;
    if (!keepOwner(fd_, old)) mode_ &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
}

// Gives the new file, after its last write, the extended attributes and access ACL of the file it
// replaces, as cp -a does: user attributes always (a save that cannot keep one fails), the others
// (security labels, capabilities) where this process may set them. Then its permission bits, last,
// since the kernel clears set-id bits when a process without privileges writes to a file. When the
// old file's ACL cannot be copied, the group bits (which on a file with an ACL are its mask) are
// cut to the old ACL's entry for the owning group, so that the group never gains rights; when the
// old file had no ACL, one that the new file inherited from its folder goes.
bool SaveFile::keepAttributesOfReplacedFile() {
    bool hadAcl = false;
    std::optional<mode_t> groupLimit;
    if (replacesFile_) {
        std::vector<std::string> names;
        if (!listAttributes(target_, names)) {
            fail("cannot read the extended attributes of", errno);
            return false;
        }
        std::vector<char> value;
        for (const std::string& name : names) {
            const bool user = name.starts_with("user.");
            const bool acl = name == kAccessAclName;
            if (!readAttribute(target_, name.c_str(), value)) {
                const int err = errno;
                if (err == ENODATA) continue;  // gone meanwhile
                if (user) {
                    fail(("cannot read the extended attribute " + name + " of").c_str(), err);
                    return false;
                }
                if (acl) {
                    hadAcl = true;
                    groupLimit = 0;
                }
                continue;
            }
            if (acl) hadAcl = true;
            if (::fsetxattr(fd_, name.c_str(), value.data(), value.size(), 0) == 0) continue;
            if (user) {
                const int err = errno;
                fail(("cannot keep the extended attribute " + name + " of").c_str(), err);
                return false;
            }
            if (acl) groupLimit = aclGroupEntry(value).value_or(0);
        }
    }
    if (replacesFile_ && (!hadAcl || groupLimit) && ::fremovexattr(fd_, kAccessAclName) != 0 && errno != ENODATA &&
        errno != ENOTSUP) {
        fail("cannot set the permissions of", errno);
        return false;
    }
    mode_t mode = mode_;
    if (groupLimit) mode &= ~static_cast<mode_t>(S_IRWXG) | (*groupLimit << 3);
    if (::fchmod(fd_, mode) != 0) {
        fail("cannot set the permissions of", errno);
        return false;
    }
    return true;
}

SaveFile::~SaveFile() {
    if (!committed_) discard();
}

void SaveFile::fail(const char* what, int err) {
    if (error_.empty()) error_ = std::string(what) + " " + target_ + ": " + std::strerror(err);
}

void SaveFile::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

bool SaveFile::write(const void* data, std::size_t size) {
    if (!ok() || fd_ < 0) return false;
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd_, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("cannot write", errno);
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool SaveFile::commit() { return finish(true); }

void SaveFile::replaceOnlyIf(std::optional<FileIdentity> expected, std::function<bool()> replaceChanged) {
    checkTarget_ = true;
    expectedTarget_ = expected;
    replaceChanged_ = std::move(replaceChanged);
}

void SaveFile::setStageHookForTesting(std::function<void(SaveStage stage, const std::string& target)> hook) {
    stageHook() = std::move(hook);
}

// Whether the target may be replaced now: it is still the file the caller expects, or the caller's
// question said to replace the file it has become. What is compared is what the rename replaces
// (a link there is not followed). The question may wait long for its answer: a file that changed
// again meanwhile is not the one the answer was about, and is asked about again.
bool SaveFile::mayReplaceTarget() {
    if (!checkTarget_) return true;
    std::optional<FileIdentity> expected = expectedTarget_;
    for (;;) {
        const std::optional<FileIdentity> now = FileIdentity::ofPath(target_, false);
        if (now == expected) return true;
        if (!replaceChanged_ || !replaceChanged_()) break;
        expected = now;
    }
    cancelled_ = true;
    if (error_.empty()) error_ = "cannot replace " + target_ + ": another program changed it meanwhile";
    return false;
}

bool SaveFile::commitNew() { return finish(false); }

bool SaveFile::finish(bool replace) {
    if (committed_) return true;
    if (!ok() || fd_ < 0) {
        discard();
        return false;
    }
    if (!keepAttributesOfReplacedFile()) {
        discard();
        return false;
    }
    if (sync_ && ::fsync(fd_) != 0) fail("cannot write", errno);
    // The file as written, which the rename leaves as it is (device, inode, size, modification time).
    const std::optional<FileIdentity> written = FileIdentity::ofDescriptor(fd_);
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0 && ok()) fail("cannot write", errno);
    if (ok() && stageHook()) stageHook()(SaveStage::TemporaryWritten, target_);
    if (ok() && replace && mayReplaceTarget() && ::rename(temp_.c_str(), target_.c_str()) != 0)
        fail("cannot replace", errno);
    if (ok() && !replace && ::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) != 0) {
        // File systems without the no-replace rename: a hard link is just as exclusive.
        if ((errno != EINVAL && errno != ENOSYS) || ::link(temp_.c_str(), target_.c_str()) != 0)
            fail("cannot create", errno);
        else
            ::unlink(temp_.c_str());
    }
    if (!ok()) {
        discard();
        return false;
    }
    temp_.clear();
    committed_ = true;
    writtenIdentity_ = written;
    if (stageHook()) stageHook()(SaveStage::Replaced, target_);
    return true;
}

bool SaveFile::writeWhole(const std::string& target, std::span<const std::uint8_t> bytes, std::string* error,
                          SaveTarget kind) {
    SaveFile file(target, true, kind);
    file.write(bytes);
    const bool done = file.commit();
    if (!done && error) *error = file.error();
    return done;
}

} // namespace platform
