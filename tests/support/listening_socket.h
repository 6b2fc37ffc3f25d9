#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>

// A Unix stream socket listening at `path`, closed at the end; `fd()` is -1
// when it could not be made.
class ListeningSocket {
  public:
    explicit ListeningSocket(const std::string& path) : fd_(socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const bool fits = path.size() < sizeof(address.sun_path);
        if (fits) path.copy(address.sun_path, sizeof(address.sun_path) - 1);
        if (fd_ < 0 || !fits ||
            bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            listen(fd_, 1) != 0) {
            close_it();
        }
    }
    ~ListeningSocket() { close_it(); }
    ListeningSocket(const ListeningSocket&) = delete;
    ListeningSocket& operator=(const ListeningSocket&) = delete;

    int fd() const { return fd_; }

  private:
    void close_it() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }

    int fd_;
};
