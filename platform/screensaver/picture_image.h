#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <memory>
#include <span>

#include "platform/core/picture_shape.h"
#include "platform/screensaver/x_connection.h"

namespace screensaver {

// A finished picture in the program's memory, as 32-bit pixels the server
// takes as they are (ARGB words: the visual must be 24-bit colour), and the
// way it goes to the server: shared memory where the server can attach it
// (MIT-SHM, no copy through the connection), else the connection.
//
// The shared segment is marked for removal as soon as the program has it,
// so that nothing is left of it however the process ends.
class PictureImage {
  public:
    // Null when the memory cannot be had.
    static std::unique_ptr<PictureImage> make(XConnection& connection, Visual* visual, int depth,
                                              int width, int height);
    ~PictureImage();
    PictureImage(const PictureImage&) = delete;
    PictureImage& operator=(const PictureImage&) = delete;

    int width() const { return image_->width; }
    int height() const { return image_->height; }
    // Row by row from the top, width() to a row.
    std::span<std::uint32_t> pixels();
    // Whether it goes through shared memory.
    bool shared() const { return shared_.shmid >= 0; }

    // Sends the part `part` of the picture to `drawable`, at (x, y) plus the
    // part's own place, and waits for the server to have taken it: the
    // memory may then be written again.
    void put(Drawable drawable, GC gc, const PixelRect& part, int x, int y);

  private:
    explicit PictureImage(XConnection& connection);

    XConnection& connection_;
    XImage* image_ = nullptr;
    XShmSegmentInfo shared_{};
};

}  // namespace screensaver
