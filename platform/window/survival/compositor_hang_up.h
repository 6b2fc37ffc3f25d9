#pragma once

#include <thread>

namespace window {

// While it lives, ends the process with status 1 should the compositor
// hang up the connection `fd` (-1: watches nothing). For SDL's making of a
// Wayland window, which waits for the compositor's first answer in a loop
// that never ends once the compositor is gone: the process ends there with
// no message, as on X11 inside SDL's video start.
class ExitOnCompositorHangUp {
  public:
    explicit ExitOnCompositorHangUp(int fd);
    ~ExitOnCompositorHangUp();

    ExitOnCompositorHangUp(const ExitOnCompositorHangUp&) = delete;
    ExitOnCompositorHangUp& operator=(const ExitOnCompositorHangUp&) = delete;

  private:
    int wake_[2] = {-1, -1};
    std::thread watching_;
};

}  // namespace window
