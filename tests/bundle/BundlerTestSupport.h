#pragma once

// Helpers of the bundler's folder tests: small file trees, running programs without a shell,
// and a python writer of bundles made straight from the container's published layout.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "PythonOracle.h"

extern char** environ;

namespace bundlertest {

// Writes a file (making its folders) and gives it a modification time.
inline void makeFile(const std::filesystem::path& path, const std::string& text, double mtime = 0) {
    std::filesystem::create_directories(path.parent_path());
    oracle::writeFile(path.string(), text);
    if (mtime != 0) {
        timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(mtime), 0}};
        ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
    }
}

using oracle::readText;

inline struct stat statOf(const std::filesystem::path& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st;
}

// The entries below a folder as sorted relative paths ("a/", a folder, "a/b", a file).
inline std::vector<std::string> treeOf(const std::filesystem::path& root) {
    std::vector<std::string> out;
    if (!std::filesystem::exists(root)) return out;
    for (auto it = std::filesystem::recursive_directory_iterator(root); it != std::filesystem::recursive_directory_iterator();
         ++it) {
        std::string rel = std::filesystem::relative(it->path(), root).string();
        if (it->is_directory() && !it->is_symlink()) rel += "/";
        out.push_back(rel);
    }
    std::sort(out.begin(), out.end());
    return out;
}

struct Outcome {
    int status = -1;  // exit status, or -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// Runs a program with arguments (no shell), standard output and error captured in files of
// the given folder, which is also its working folder.
// Extra environment entries ("NAME=value") go before the test's own.
inline Outcome runProgram(const oracle::TempDir& dir, const std::string& program, const std::vector<std::string>& args,
                          const std::vector<std::string>& extraEnvironment = {}) {
    Outcome run;
    const std::string outPath = dir.file(".run-stdout"), errPath = dir.file(".run-stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    // Extra entries first: the first of two equal names is the one a program sees.
    for (const std::string& e : extraEnvironment) envp.push_back(const_cast<char*>(e.c_str()));
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return run;
    int wstatus = 0;
    if (::waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
    run.out = readText(outPath);
    run.err = readText(errPath);
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return run;
}

// write_bundle(path, files, bom=None, blocks=None): a bundle of a file dictionary, written with
// struct, zlib and plistlib only. Dates are Date(seconds since 2001).
inline const char* kWriteBundlePython = R"PY(
def deflate(data):
    return struct.pack('<I', len(data)) + zlib.compress(data)

def write_bundle(path, files, bom=None):
    out = b'PrfB' + struct.pack('<III', 1, 0, 0)
    for bid, block in ((100, b'<html/>'), (102, deflate(archive(bom))), (101, deflate(archive(files)))):
        out += struct.pack('<II', bid, len(block)) + block
    out += struct.pack('<I', 0)
    open(path, 'wb').write(out)
)PY";

// Writes a bundle with python; the script body defines `files` (and may define `bom`).
inline bool pythonBundle(const oracle::TempDir& dir, const std::string& path, const std::string& body) {
    const auto r = oracle::runPython(dir, std::string(oracle::kKeyedArchivePython) + kWriteBundlePython + body +
                                              "\nwrite_bundle(sys.argv[1], files, globals().get('bom'))\n",
                                     {path});
    return r.status == 0;
}

} // namespace bundlertest
