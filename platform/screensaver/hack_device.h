#pragma once

#include <X11/Xlib.h>

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/display_device.h"
#include "platform/core/frame_pacer.h"
#include "platform/core/page_enlargement.h"
#include "platform/core/picture_cache.h"
#include "platform/core/picture_layout.h"
#include "platform/screensaver/hack_window.h"
#include "platform/screensaver/picture_image.h"
#include "platform/screensaver/x_connection.h"

namespace screensaver {

// The visual page in a window that is not the program's own (the root
// window, a screensaver daemon's, a settings dialog's preview), drawn with
// plain Xlib: the 4:3 picture centred at the window's size whatever it
// becomes, the rest black. It reads no input (the daemon owns it).
//
// Each page shown is kept finished on the server, in a pixmap of the
// picture's size, so that playback's six pages go on screen as one copy on
// the server each. It shows on the beat: plain Xlib has no vertical sync.
//
// The window destroyed or the display gone raises IllegalFunctionCall, and
// nothing is drawn after that.
class HackDevice final : public DisplayDevice {
  public:
    using Opening = std::variant<std::unique_ptr<HackDevice>, std::string>;
    // On the display DISPLAY names; else why not, as the place of the
    // fatal path's line.
    static Opening open(const HackWindow& window);
    ~HackDevice() override;
    HackDevice(const HackDevice&) = delete;
    HackDevice& operator=(const HackDevice&) = delete;

    Clock::duration refresh_period() override { return refresh_period_of(0); }
    Showing stage_page(const Page& page) override;
    void show_staged() override;
    void show_pixels(const Page& page) override;
    void handle_events(Deadline now, EventScope scope, KeyboardBuffer* keys) override;
    EventWait wait_for_events(Deadline now, Deadline until, EventScope scope) override;

    // Pages kept finished at the moment.
    std::size_t kept_pages() const { return kept_.pages_held(); }
    // Whether the pictures go to the server through shared memory.
    bool shares_memory() const { return image_ && image_->shared(); }

  private:
    HackDevice(std::unique_ptr<XConnection> connection, Window window, std::string described,
               const XWindowAttributes& attributes);

    // Fits the picture to the window's size, when that changed.
    void follow_size();
    // The page's finished pixmap; none when the server has no room for one.
    std::optional<Pixmap> finished(const Page& page);
    // Makes the pixmap of the cache's next slot; false when the server
    // refuses it.
    bool make_slot();
    void free_slots();
    // The page on screen onto the window, and the black around it when the
    // window needs it all again.
    void draw();
    void clear_bars();
    // Raises IllegalFunctionCall when the window or the display is gone.
    void report_loss();
    bool gone() const;

    std::unique_ptr<XConnection> connection_;
    Window window_;
    std::string described_;
    Visual* visual_;
    int depth_;
    GC gc_ = nullptr;
    int width_;
    int height_;
    PictureLayout layout_;
    std::optional<PageEnlargement> enlargement_;
    std::unique_ptr<PictureImage> image_;
    // The page the image holds finished, when it holds one.
    std::optional<Page> image_page_;
    PictureCache kept_;
    std::vector<Pixmap> slots_;
    // The page on screen, drawn again when the window needs it; the one
    // staged, which goes on screen at its beat.
    Page shown_{};
    Page staged_{};
    bool bars_needed_ = true;
    bool redraw_needed_ = false;
    bool destroyed_ = false;
};

}  // namespace screensaver
