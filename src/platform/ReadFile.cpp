/*
 * Reads a regular file into memory: opens without blocking, checks type and size through fstat,
 * then reads until the stated size or end of file.
 */
#include "platform/ReadFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::optional<std::string> readWholeFile(const std::string& path, std::string* error, std::uint64_t maxSize) {
    const auto failure = [&](std::string why) -> std::optional<std::string> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // O_NONBLOCK lets a FIFO open at once, so the S_ISREG check can refuse it instead of hanging.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return failure("cannot open " + path + ": " + std::strerror(errno));
    // Closes the descriptor on every return below, failures included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return failure("cannot read " + path + ": " + std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return failure(path + " is not a file");
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size > maxSize)
        return failure(path + " is " + std::to_string(size) + " bytes long, more than the " + std::to_string(maxSize) +
                       " bytes accepted");

    std::string bytes;
    try {
        // A size too large for memory throws here and becomes an error, not an exception.
        bytes.resize(static_cast<std::size_t>(size));
    } catch (const std::exception&) {
        return failure("not enough memory to read " + path);
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return failure("cannot read " + path + ": " + std::strerror(errno));
        if (n == 0) break;  // the file shrank while it was read
        done += static_cast<std::size_t>(n);
    }
    // Trims the buffer to the bytes actually read; bytes added after fstat are never read.
    bytes.resize(done);
    return bytes;
}

} // namespace platform
