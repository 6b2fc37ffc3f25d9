/*
 * Writes to a temporary file that replaces the named one by a rename. An open descriptor marks the
 * file as not yet kept: keep gives it up, and the destructor removes the file if it is still
 * there.
 */
#include "platform/recorder/file_beside.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/write_all.h"

namespace recorder {

namespace {

// The mode an ordinary new file gets: all may read and write it, less the
// process's umask (read without changing it for good).
mode_t new_file_mode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

FileBeside::FileBeside(std::filesystem::path path) : path_(std::move(path)) {
    const std::filesystem::path name = path_.filename();
    std::error_code ignored;
    // Refused at the start, since otherwise the rename would fail only after the whole file was
    // written.
    if (name.empty() || std::filesystem::is_directory(path_, ignored)) fail(EISDIR);
    // A dot first, so that a file left by a crash stays out of sight.
    std::string pattern = (path_.parent_path() / ("." + name.string() + ".XXXXXX")).string();
    // Fills in the X characters in place, so `pattern` then holds the real name.
    fd_ = mkstemp(pattern.data());
    if (fd_ < 0) fail(errno);
    beside_ = pattern;
    // mkstemp lets only the owner read and write.
    if (fchmod(fd_, new_file_mode()) != 0) {
        // Saved first, as the calls below may change errno. They clean up here because the
        // destructor does not run when a constructor throws.
        const int error = errno;
        close(fd_);
        unlink(beside_.c_str());
        fail(error);
    }
    removed_on_signal_.emplace(beside_);
}

FileBeside::~FileBeside() {
    if (fd_ >= 0) {
        close(fd_);
        unlink(beside_.c_str());
    }
    removed_on_signal_.reset();
}

void FileBeside::append(std::span<const std::uint8_t> bytes) {
    // Cleared so that an old error is not reported when write_all fails without setting one.
    errno = 0;
    if (!write_all(fd_, reinterpret_cast<const char*>(bytes.data()), bytes.size())) {
        fail(errno != 0 ? errno : EIO);
    }
}

void FileBeside::replace(std::size_t at, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // pwrite leaves the file position alone, so later appends still go to the end.
        const ssize_t wrote =
            pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(at + done));
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) fail(wrote < 0 ? errno : EIO);
        done += static_cast<std::size_t>(wrote);
    }
}

void FileBeside::keep() {
    // Before the rename, so that the name never stands for bytes not yet flushed.
    if (fsync(fd_) != 0) fail(errno);
    const int fd = fd_;
    // Given up before closing, so that the destructor cannot close the descriptor a second time.
    fd_ = -1;
    if (close(fd) != 0) {
        const int error = errno;
        unlink(beside_.c_str());
        fail(error);
    }
    if (rename(beside_.c_str(), path_.c_str()) != 0) {
        const int error = errno;
        unlink(beside_.c_str());
        removed_on_signal_.reset();
        fail(error);
    }
    removed_on_signal_.reset();
}

void FileBeside::fail(int error) {
    throw CannotWrite(path_, std::strerror(error));
}

}  // namespace recorder
