#include "platform/screensaver/x_connection.h"

namespace screensaver {

namespace {

// Xlib's handlers take no context: the connection they report on.
XConnection* current = nullptr;

constexpr std::size_t REFUSALS_KEPT = 64;

}  // namespace

std::unique_ptr<XConnection> XConnection::open() {
    Display* const display = XOpenDisplay(nullptr);
    if (display == nullptr) return nullptr;
    auto connection =
        std::unique_ptr<XConnection>(new XConnection(display, DisplayString(display)));
    current = connection.get();
    XSetErrorHandler(note_error);
    XSetIOErrorHandler(note_broken);
    XSetIOErrorExitHandler(display, keep_running, connection.get());
    return connection;
}

XConnection::XConnection(Display* display, std::string name)
    : display_(display), name_(std::move(name)) {}

XConnection::~XConnection() {
    if (!lost_) XCloseDisplay(display_);
    if (current == this) current = nullptr;
}

int XConnection::note_error(Display* display, XErrorEvent* error) {
    if (current == nullptr || current->display_ != display) return 0;
    auto& refusals = current->refusals_;
    if (refusals.size() == REFUSALS_KEPT) refusals.pop_front();
    refusals.push_back({error->serial, error->resourceid, error->error_code});
    return 0;
}

// Xlib's default prints a line and exits; returning hands over to the exit
// handler below.
int XConnection::note_broken(Display*) {
    return 0;
}

// Xlib's default exits; returning keeps the process going, and Xlib then
// neither sends nor reads on the connection.
void XConnection::keep_running(Display*, void* connection) {
    static_cast<XConnection*>(connection)->lost_ = true;
}

void XConnection::read_incoming() {
    if (!lost_) XEventsQueued(display_, QueuedAfterReading);
}

void XConnection::sync() {
    if (!lost_) XSync(display_, False);
}

unsigned long XConnection::next_request() const {
    return NextRequest(display_);
}

bool XConnection::refused_since(unsigned long serial) const {
    for (const Refusal& refusal : refusals_) {
        if (refusal.serial >= serial) return true;
    }
    return false;
}

bool XConnection::refused_as_gone(XID resource) const {
    for (const Refusal& refusal : refusals_) {
        if (refusal.resource == resource &&
            (refusal.error_code == BadWindow || refusal.error_code == BadDrawable)) {
            return true;
        }
    }
    return false;
}

}  // namespace screensaver
