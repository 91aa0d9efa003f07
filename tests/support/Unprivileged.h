#pragma once

// Runs part of a test as a user without privileges. A process of root may write any file, so a
// test of what a user may not write runs its body in a child process that has dropped to the
// user "nobody" (the tests run as root in CI); run by anyone else, the body runs in the test's
// own process.

#include <functional>
#include <optional>
#include <string>

#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace unprivileged {

// The user and group that a root test drops to.
inline uid_t nobodyUid() {
    const passwd* pw = ::getpwnam("nobody");
    return pw ? pw->pw_uid : 65534;
}
inline gid_t nobodyGid() {
    const passwd* pw = ::getpwnam("nobody");
    return pw ? pw->pw_gid : 65534;
}

// Runs `body` without privileges and answers what it returned (the empty text when all went as
// expected, else what went wrong); none when this process is root and cannot drop its
// privileges, so that the test can skip.
inline std::optional<std::string> run(const std::function<std::string()>& body) {
    if (::geteuid() != 0) return body();
    const uid_t uid = nobodyUid();
    const gid_t gid = nobodyGid();
    int fds[2];
    if (::pipe(fds) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return std::nullopt;
    }
    if (child == 0) {
        ::close(fds[0]);
        if (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0 ||
            ::geteuid() == 0)
            ::_exit(77);
        const std::string said = body();
        std::size_t done = 0;
        while (done < said.size()) {
            const ssize_t n = ::write(fds[1], said.data() + done, said.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string said;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) said.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the unprivileged child ended abnormally";
    return said;
}

} // namespace unprivileged
