/*
 * Draws pages into an X window by way of one image on the program's side, where a page is
 * enlarged, and a set of server pixmaps, numbered by the cache's slots, from which it is copied to
 * the window. Staging does the enlarging and the upload, showing does the copy; events only note a
 * new size or a need to redraw, and one draw() follows them. follow_size() has to run before
 * finished(), as it makes the image and drops pixmaps of an old size. A loss met while drawing is
 * raised afterwards, by report_loss().
 */
#include "platform/screensaver/hack_device.h"

#include <poll.h>

#include <cstdlib>
#include <utility>

#include "platform/core/illegal_function_call.h"
#include "platform/screensaver/hack_device_opening.h"

namespace screensaver {

namespace {

// Playback's six pages and the one being drawn, within a bound on the
// server's memory: all seven up to a picture of 2880x2160 (a 4K display).
constexpr std::size_t MOST_KEPT_PAGES = 7;
// 192 MiB, or 201,326,592 bytes: at 4 bytes a pixel a 2880x2160 picture takes 24,883,200, and
// seven of them 174,182,400.
constexpr std::int64_t KEPT_PIXMAP_BYTES = std::int64_t{192} << 20;

constexpr unsigned long RED = 0xFF0000;
constexpr unsigned long GREEN = 0x00FF00;
constexpr unsigned long BLUE = 0x0000FF;

// The palette's words go to the server as they are: 8 bits a colour, red
// above green above blue, in a pixel of 32 bits.
bool takes_argb_words(const XWindowAttributes& attributes) {
    const Visual* const visual = attributes.visual;
    return visual != nullptr && visual->c_class == TrueColor && visual->red_mask == RED &&
           visual->green_mask == GREEN && visual->blue_mask == BLUE &&
           (attributes.depth == 24 || attributes.depth == 32);
}

std::string place(const std::string& what) {
    return "in the screensaver: " + what;
}

std::string no_display() {
    const char* const name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') return place("no display");
    return place(std::string("cannot open the display ") + name);
}

}  // namespace

HackDevice::Opening HackDevice::open(const HackWindow& window) {
    auto connection = XConnection::open();
    if (!connection) return no_display();
    Display* const display = connection->display();
    const Window target = window.id != 0 ? Window{window.id} : DefaultRootWindow(display);
    // Its size, and whether it goes away (input belongs to the daemon):
    // asked for before its size is read, so that no change falls between.
    const unsigned long asked = connection->next_request();
    XSelectInput(display, target, StructureNotifyMask | ExposureMask);
    XWindowAttributes attributes{};
    const Status found = XGetWindowAttributes(display, target, &attributes);
    // The loss is tested first: a broken connection makes the attributes fail too, and the window
    // would be blamed for it.
    if (connection->lost()) return place("the display " + connection->name() + " went away");
    if (found == 0 || connection->refused_since(asked)) {
        return place(window.described + " is not on " + connection->name());
    }
    if (!takes_argb_words(attributes)) {
        return place(window.described + " is not of 24-bit colour");
    }
    return std::unique_ptr<HackDevice>(
        new HackDevice(std::move(connection), target, window.described, attributes));
}

HackDevice::HackDevice(std::unique_ptr<XConnection> connection, Window window,
                       std::string described, const XWindowAttributes& attributes)
    : connection_(std::move(connection)),
      window_(window),
      described_(std::move(described)),
      visual_(attributes.visual),
      depth_(attributes.depth),
      width_(attributes.width),
      height_(attributes.height),
      kept_(KEPT_PIXMAP_BYTES, MOST_KEPT_PAGES) {
    XGCValues values{};
    // Black, and no exposure events for the copies from the pixmaps.
    values.foreground = 0;
    values.graphics_exposures = False;
    gc_ = XCreateGC(connection_->display(), window_, GCForeground | GCGraphicsExposures, &values);
}

HackDevice::~HackDevice() {
    image_.reset();
    if (!connection_->lost()) free_slots();
    // On a broken connection Xlib sends nothing, and frees the GC's memory.
    XFreeGC(connection_->display(), gc_);
}

bool HackDevice::gone() const {
    return connection_->lost() || destroyed_;
}

// The window's end is learnt in two ways: from the DestroyNotify that handle_events() reads, or
// from a request the server refused. The second is noted in destroyed_ as well, so that gone()
// holds from then on and draw() does nothing more.
void HackDevice::report_loss() {
    if (connection_->lost()) {
        throw IllegalFunctionCall(place("the display " + connection_->name() + " went away"));
    }
    if (destroyed_ || connection_->refused_as_gone(window_)) {
        destroyed_ = true;
        throw IllegalFunctionCall(place(described_ + " went away"));
    }
}

void HackDevice::free_slots() {
    for (const Pixmap slot : slots_) XFreePixmap(connection_->display(), slot);
    slots_.clear();
}

void HackDevice::follow_size() {
    const PictureLayout layout = fit_picture(width_, height_, 0);
    const PixelRect& picture = layout.picture;
    // The bars can change while the picture keeps its size: when an 800x600 window becomes
    // 1000x600, a centred 800x600 picture moves from x 0 to x 100.
    if (picture.x != layout_.picture.x || picture.y != layout_.picture.y) bars_needed_ = true;
    const bool resized =
        picture.width != layout_.picture.width || picture.height != layout_.picture.height;
    layout_ = layout;
    // Without an image the rest runs even at an unchanged size, so that one which could not be
    // made before is tried again.
    if (!resized && image_) return;
    bars_needed_ = true;
    // The cache's slot numbers are indices into slots_, so the two must start over together: a
    // true result here is the cue to free the pixmaps.
    if (kept_.resize(picture.width, picture.height)) free_slots();
    image_.reset();
    // A new image holds no page yet. Were the old one still named here, finished() would enlarge
    // only the changed part and leave the rest unfilled.
    image_page_.reset();
    enlargement_.reset();
    if (picture.empty()) return;
    enlargement_.emplace(picture.width, picture.height);
    image_ = PictureImage::make(*connection_, visual_, depth_, picture.width, picture.height);
    if (!image_ && !connection_->lost()) {
        throw IllegalFunctionCall(place("no memory for a picture of " +
                                        std::to_string(picture.width) + "x" +
                                        std::to_string(picture.height)));
    }
}

bool HackDevice::make_slot() {
    const PixelRect& picture = layout_.picture;
    const unsigned long made = connection_->next_request();
    const Pixmap pixmap =
        XCreatePixmap(connection_->display(), window_, static_cast<unsigned>(picture.width),
                      static_cast<unsigned>(picture.height), static_cast<unsigned>(depth_));
    // XCreatePixmap returns an id before the server has answered; only this round trip brings a
    // refusal to light.
    connection_->sync();
    if (connection_->lost()) return false;
    if (connection_->refused_since(made)) {
        XFreePixmap(connection_->display(), pixmap);
        return false;
    }
    slots_.push_back(pixmap);
    return true;
}

// A page the cache holds returns at once; another is enlarged into the image and then uploaded to
// its slot. When there is no pixmap to return, the image still holds the page finished, and draw()
// relies on that.
std::optional<Pixmap> HackDevice::finished(const Page& page) {
    PictureCache::Place place = kept_.place(page);
    if (!place.needs_drawing) return slots_[place.slot];
    // Only what changed since the page the image holds is finished again:
    // during the drawing, a few dots.
    if (image_page_) {
        enlargement_->enlarge_part(page, enlargement_->reach(changed_part(*image_page_, page)),
                                   ByteOrder::argb_word, image_->pixels());
    } else {
        enlargement_->enlarge(page, ByteOrder::argb_word, image_->pixels());
    }
    // Set before the upload and whatever becomes of it, as it describes the image's pixels and not
    // the pixmap's: the next partial enlargement starts from it.
    image_page_ = page;
    // A slot equal to the size has no pixmap yet: with three made, slots 0 to 2 exist and slot 3
    // must be made first.
    if (place.slot == slots_.size() && !make_slot()) {
        if (slots_.empty()) {
            kept_.forget(place.slot);
            return std::nullopt;
        }
        // The server has room for no more: the pages kept make room.
        kept_.limit_slots(slots_.size());
        // Asked again under the new limit, for a slot whose pixmap exists. The page is not
        // enlarged a second time, as the image holds it already.
        place = kept_.place(page);
    }
    const PixelRect whole{0, 0, layout_.picture.width, layout_.picture.height};
    const unsigned long put = connection_->next_request();
    image_->put(slots_[place.slot], gc_, whole, 0, 0);
    if (connection_->refused_since(put)) {
        // The upload did not arrive, so the cache must not go on counting this page as finished in
        // that slot.
        kept_.forget(place.slot);
        return std::nullopt;
    }
    return slots_[place.slot];
}

void HackDevice::clear_bars() {
    bars_needed_ = false;
    const PixelRect& p = layout_.picture;
    // XRectangle's sizes are unsigned 16-bit numbers: a size of -1 would turn into 65535 and paint
    // over the picture.
    const auto side = [](int size) { return static_cast<unsigned short>(std::max(0, size)); };
    // Above, below, left and right of the picture. For an 800x600 picture at x 100 in a 1000x600
    // window the first two have no height, and the others are 100 wide, at x 0 and x 900.
    XRectangle bars[] = {
        {0, 0, side(width_), side(p.y)},
        {0, static_cast<short>(p.y + p.height), side(width_), side(height_ - p.y - p.height)},
        {0, static_cast<short>(p.y), side(p.x), side(p.height)},
        {static_cast<short>(p.x + p.width), static_cast<short>(p.y), side(width_ - p.x - p.width),
         side(p.height)},
    };
    XFillRectangles(connection_->display(), window_, gc_, bars, std::size(bars));
}

void HackDevice::draw() {
    if (gone()) return;
    follow_size();
    if (layout_.picture.empty() || connection_->lost()) return;
    if (bars_needed_) clear_bars();
    const PixelRect& p = layout_.picture;
    // Looked up anew even for a page just staged: usually the cache has it, but after a resize, or
    // once other pages took its slot, it is finished again here.
    if (const auto pixmap = finished(shown_)) {
        XCopyArea(connection_->display(), *pixmap, window_, gc_, 0, 0,
                  static_cast<unsigned>(p.width), static_cast<unsigned>(p.height), p.x, p.y);
        connection_->sync();
    } else if (!connection_->lost()) {
        // No pixmap: the image holds the page finished, straight onto the
        // window.
        image_->put(window_, gc_, {0, 0, p.width, p.height}, p.x, p.y);
    }
}

Showing HackDevice::stage_page(const Page& page) {
    if (gone()) {
        report_loss();
        return Showing::nothing;
    }
    staged_ = page;
    // Finished now, so that only the copy waits for the beat.
    follow_size();
    // The pixmap returned is not needed yet, as draw() asks for it again. shown_ keeps the old
    // page, so a redraw before the beat does not show the new one early.
    if (!layout_.picture.empty() && !connection_->lost()) finished(staged_);
    report_loss();
    return Showing::on_the_beat;
}

void HackDevice::show_staged() {
    shown_ = staged_;
    draw();
    report_loss();
}

// Shows the page at once, without a beat, and leaves staged_ as it was.
void HackDevice::show_pixels(const Page& page) {
    shown_ = page;
    draw();
    report_loss();
}

void HackDevice::handle_events(Deadline, EventScope, KeyboardBuffer*) {
    // Nothing here is input, and a window gone must be answered at once:
    // every scope is handled alike.
    connection_->read_incoming();
    Display* const display = connection_->display();
    // gone() is asked before each event, so reading stops at the window's DestroyNotify and Xlib
    // is not asked about a lost connection.
    while (!gone() && XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
            case ConfigureNotify:
                if (event.xconfigure.window != window_) break;
                width_ = event.xconfigure.width;
                height_ = event.xconfigure.height;
                // Only noted here: a window being dragged larger sends many of these, and one
                // draw() at the last size answers all that were queued.
                redraw_needed_ = true;
                break;
            case Expose:
                // The count tells how many Expose events of the same series still follow; the last
                // one, with 0, stands for them all.
                if (event.xexpose.window != window_ || event.xexpose.count != 0) break;
                // The layout has not changed, so follow_size() would not ask for the bars by
                // itself.
                bars_needed_ = true;
                redraw_needed_ = true;
                break;
            case DestroyNotify:
                if (event.xdestroywindow.window == window_) destroyed_ = true;
                break;
            default:
                break;
        }
    }
    report_loss();
    if (redraw_needed_) {
        redraw_needed_ = false;
        draw();
        report_loss();
    }
}

EventWait HackDevice::wait_for_events(Deadline now, Deadline until, EventScope) {
    if (gone()) return EventWait::display_gone;
    Display* const display = connection_->display();
    // Events already read sit in Xlib's queue, where the socket shows none.
    if (XQLength(display) > 0) return EventWait::looked;
    // Requests still in Xlib's buffer would otherwise sit there for the whole sleep, and their
    // answers could not wake it.
    XFlush(display);
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    const timespec wait = timespec_of(until - now);
    // An event, the time running out and a signal all end the wait alike; handle_events() then
    // finds out what there is.
    ppoll(&connection, 1, &wait, nullptr);
    return EventWait::looked;
}

std::variant<std::unique_ptr<DisplayDevice>, std::string> open_hack_device(
    const HackWindow& window) {
    HackDevice::Opening opening = HackDevice::open(window);
    if (auto* why = std::get_if<std::string>(&opening)) return std::move(*why);
    // The caller's variant holds a pointer to the base class, so the device is taken out of one
    // variant and moved into the other.
    return std::move(std::get<std::unique_ptr<HackDevice>>(opening));
}

}  // namespace screensaver
