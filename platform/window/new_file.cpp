#include "platform/window/new_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/core/write_all.h"

namespace window {

namespace {

// As many names as are tried before giving up; and as many hidden names.
constexpr int MOST_NAMES = 1000;

[[noreturn]] void fail(int error) {
    throw CannotSave(std::strerror(error));
}

// A hidden file of its own in `folder`, open for writing: its descriptor,
// and its path in `path`.
int open_beside(const std::filesystem::path& folder, const std::string& name,
                std::filesystem::path& path) {
    for (int attempt = 0; attempt < MOST_NAMES; ++attempt) {
        path =
            folder / ("." + name + "." + std::to_string(getpid()) + "-" + std::to_string(attempt));
        // Made with the mode of any new file: the system takes off the umask.
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) fail(errno);
    }
    fail(EEXIST);
}

// Gives the file at `from` the name `to` unless a file has it already. 0, or
// the error.
int name_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL) return errno;
    // A file system that cannot rename so: a second name, which is never
    // made over a file either, and the first one taken away.
    if (link(from.c_str(), to.c_str()) != 0) return errno;
    unlink(from.c_str());
    return 0;
}

}  // namespace

std::filesystem::path save_new_file(const std::filesystem::path& folder,
                                    const std::function<std::string(int)>& name,
                                    std::span<const std::uint8_t> bytes) {
    std::filesystem::path beside;
    const int fd = open_beside(folder, name(0), beside);
    errno = 0;
    const bool written = write_all(fd, reinterpret_cast<const char*>(bytes.data()), bytes.size());
    int error = written ? 0 : (errno != 0 ? errno : EIO);
    if (error == 0 && fsync(fd) != 0) error = errno;
    if (close(fd) != 0 && error == 0) error = errno;
    for (int copy = 0; error == 0 && copy < MOST_NAMES; ++copy) {
        const std::filesystem::path path = folder / name(copy);
        const int naming = name_without_replacing(beside, path);
        if (naming == 0) return path;
        if (naming != EEXIST) error = naming;
    }
    unlink(beside.c_str());
    fail(error != 0 ? error : EEXIST);
}

}  // namespace window
