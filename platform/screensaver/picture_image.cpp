#include "platform/screensaver/picture_image.h"

#include <X11/Xutil.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#include <cstdlib>

namespace screensaver {

namespace {

constexpr int BITS_PER_PIXEL = 32;

int native_byte_order() {
    return std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
}

// The signals that end a process by default and that a daemon or a user
// sends (SIGTERM, SIGINT, SIGHUP) wait while it lives.
class EndingSignalsHeld {
  public:
    EndingSignalsHeld() {
        sigset_t held;
        sigemptyset(&held);
        for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&held, signal_number);
        pthread_sigmask(SIG_BLOCK, &held, &previous_);
    }
    ~EndingSignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

  private:
    sigset_t previous_{};
};

// A shared image, attached by the server; null where it cannot be (a
// remote display, a server without the extension, one in another IPC
// namespace, or memory refused).
XImage* shared_image(XConnection& connection, Visual* visual, int depth, int width, int height,
                     XShmSegmentInfo& shared) {
    Display* const display = connection.display();
    // The server reads the words in its own order.
    if (XShmQueryExtension(display) != True || ImageByteOrder(display) != native_byte_order()) {
        return nullptr;
    }
    XImage* const image =
        XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &shared,
                        static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (image == nullptr) return nullptr;
    const auto bytes =
        static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(height);
    // Between the segment's making and its removal a signal that ends the
    // process would leave it behind: they wait, for one round trip.
    const EndingSignalsHeld held;
    shared.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (shared.shmid >= 0) {
        shared.shmaddr = static_cast<char*>(shmat(shared.shmid, nullptr, 0));
        if (shared.shmaddr == reinterpret_cast<char*>(-1)) shared.shmaddr = nullptr;
    }
    bool attached = false;
    if (shared.shmaddr != nullptr) {
        image->data = shared.shmaddr;
        shared.readOnly = False;
        const unsigned long attach = connection.next_request();
        XShmAttach(display, &shared);
        connection.sync();
        attached = !connection.lost() && !connection.refused_since(attach);
    }
    // Removed once the server has it (not before: a server may refuse one
    // marked for removal): it lasts while attached, and goes when the
    // program and the server have let go of it, however the process ends.
    if (shared.shmid >= 0) shmctl(shared.shmid, IPC_RMID, nullptr);
    if (attached) return image;
    if (shared.shmaddr != nullptr) shmdt(shared.shmaddr);
    shared.shmid = -1;
    shared.shmaddr = nullptr;
    image->data = nullptr;
    XDestroyImage(image);
    return nullptr;
}

XImage* unshared_image(Display* display, Visual* visual, int depth, int width, int height) {
    XImage* const image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                                       nullptr, static_cast<unsigned>(width),
                                       static_cast<unsigned>(height), BITS_PER_PIXEL, 0);
    if (image == nullptr) return nullptr;
    // Written as the machine's words; Xlib turns them to the server's order.
    image->byte_order = native_byte_order();
    const auto bytes =
        static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(height);
    image->data = static_cast<char*>(std::malloc(bytes));
    if (image->data == nullptr) {
        XDestroyImage(image);
        return nullptr;
    }
    return image;
}

}  // namespace

std::unique_ptr<PictureImage> PictureImage::make(XConnection& connection, Visual* visual, int depth,
                                                 int width, int height) {
    // The image keeps the address of its segment's record: the record is
    // made where it stays.
    auto picture = std::unique_ptr<PictureImage>(new PictureImage(connection));
    picture->shared_.shmid = -1;
    picture->image_ = shared_image(connection, visual, depth, width, height, picture->shared_);
    if (picture->image_ == nullptr && !connection.lost()) {
        picture->image_ = unshared_image(connection.display(), visual, depth, width, height);
    }
    // Every row a whole number of pixels, none of padding between them.
    const XImage* const image = picture->image_;
    if (image == nullptr || image->bits_per_pixel != BITS_PER_PIXEL ||
        image->bytes_per_line != width * 4) {
        return nullptr;
    }
    return picture;
}

PictureImage::PictureImage(XConnection& connection) : connection_(connection) {}

PictureImage::~PictureImage() {
    if (image_ == nullptr) return;
    if (shared()) {
        if (!connection_.lost()) XShmDetach(connection_.display(), &shared_);
        shmdt(shared_.shmaddr);
        // Not Xlib's to free.
        image_->data = nullptr;
    }
    XDestroyImage(image_);
}

std::span<std::uint32_t> PictureImage::pixels() {
    return {reinterpret_cast<std::uint32_t*>(image_->data),
            static_cast<std::size_t>(image_->width) * static_cast<std::size_t>(image_->height)};
}

void PictureImage::put(Drawable drawable, GC gc, const PixelRect& part, int x, int y) {
    if (connection_.lost() || part.empty()) return;
    const auto width = static_cast<unsigned>(part.width);
    const auto height = static_cast<unsigned>(part.height);
    if (shared()) {
        XShmPutImage(connection_.display(), drawable, gc, image_, part.x, part.y, x + part.x,
                     y + part.y, width, height, False);
    } else {
        XPutImage(connection_.display(), drawable, gc, image_, part.x, part.y, x + part.x,
                  y + part.y, width, height);
    }
    // The server reads shared memory when it gets to the request.
    connection_.sync();
}

}  // namespace screensaver
