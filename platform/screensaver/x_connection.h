#pragma once

#include <X11/Xlib.h>

#include <deque>
#include <memory>
#include <string>

namespace screensaver {

// The one connection to the X server, with what Xlib would end the process
// for noted instead: the connection breaking (the server gone), and the
// errors the server answers requests with (a window another client
// destroyed). Xlib's handlers belong to the process, so there is one such
// connection at a time.
class XConnection {
  public:
    // To the display DISPLAY names; null when it cannot be opened.
    static std::unique_ptr<XConnection> open();
    // Closes the connection, unless it broke: nothing is sent on a dead one.
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    Display* display() const { return display_; }
    // The display's name as it was reached (":1.0"), for messages.
    const std::string& name() const { return name_; }

    // The connection broke: nothing may be sent or read on it any more.
    bool lost() const { return lost_; }
    // Reads whatever the server has sent: a connection it closed is found
    // broken here.
    void read_incoming();
    // Sends every request and waits for the server to have answered them,
    // so that their errors are in; nothing when the connection broke.
    void sync();

    // The serial number the next request gets.
    unsigned long next_request() const;
    // Whether the server refused a request made since `serial` was next.
    bool refused_since(unsigned long serial) const;
    // Whether the server refused a request on `resource` as not there, or
    // not a drawable: it was destroyed.
    bool refused_as_gone(XID resource) const;

  private:
    XConnection(Display* display, std::string name);
    static int note_error(Display* display, XErrorEvent* error);
    static int note_broken(Display* display);
    static void keep_running(Display* display, void* connection);

    struct Refusal {
        unsigned long serial;
        XID resource;
        unsigned char error_code;
    };

    Display* display_;
    std::string name_;
    bool lost_ = false;
    // The latest errors the server sent: a destroyed window refuses every
    // later request, and one is enough to know.
    std::deque<Refusal> refusals_;
};

}  // namespace screensaver
