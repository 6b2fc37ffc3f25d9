#pragma once

namespace window {

// The desktop's screensaver and screen blanking: held off while the window
// is fullscreen, as video players do, and let be otherwise, so that a
// window left playing in a corner never keeps a screen from locking, and
// nothing holds it off once the program has ended. SDL holds them off from
// the start of its video unless told not to.

// Before SDL's video starts: the screensaver is let be.
void let_the_screensaver_be();

class ScreensaverHold {
  public:
    // Holds it off while the window is fullscreen, lets it be otherwise.
    void follow(bool fullscreen);

  private:
    bool held_ = false;
};

}  // namespace window
