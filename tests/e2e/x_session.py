"""A private X server for the tests to open the program's window on: an Xvfb
of its own, with openbox when a test needs a window manager, the windows on
it as xdotool and xwininfo see them, and screenshots of them.

The server and the window manager run in sessions of their own and die with
the test process even when it is killed; a session that fails halfway
through its start stops what it did start."""

import os
import re
import signal
import subprocess

from Xlib import X
from Xlib import display as xdisplay
from Xlib.protocol import event as xevent

from harness import die_with_parent, wait_until


class XSession:
    """An Xvfb of its own, on a display number the server picks itself
    (-displayfd), so that tests side by side never share one. With
    `window_manager`, openbox too, for what only a window manager does
    (fullscreen, minimising). `screen_size` (width, height) for a screen
    other than 1280 x 1024, and `more_screens` [(width, height), ...] for
    X screens 1, 2, ... beside it. Logs go to `log_dir`."""

    screen_width = 1280
    screen_height = 1024

    def __init__(self, log_dir, window_manager=False, screen_size=None, more_screens=()):
        if screen_size is not None:
            self.screen_width, self.screen_height = screen_size
        self.more_screens = list(more_screens)
        self.log_dir = log_dir
        self.server = None
        self.manager = None
        try:
            self.display = self.start_server()
            self.env = dict(os.environ, DISPLAY=self.display)
            self.env.pop("WAYLAND_DISPLAY", None)
            self.env.pop("SDL_VIDEODRIVER", None)
            if window_manager:
                self.start_window_manager()
        except BaseException:
            self.close()
            raise

    def start_server(self):
        """Starts Xvfb and gives the display it took."""
        read_end, write_end = os.pipe()
        with os.fdopen(read_end, "rb") as numbers:
            with open(os.path.join(self.log_dir, "xvfb.log"), "w") as log:
                try:
                    screens = []
                    sizes = [(self.screen_width, self.screen_height), *self.more_screens]
                    for number, (width, height) in enumerate(sizes):
                        screens += ["-screen", str(number), f"{width}x{height}x24"]
                    self.server = subprocess.Popen(
                        ["Xvfb", "-displayfd", str(write_end), *screens,
                         "-nolisten", "tcp", "-noreset"],
                        pass_fds=(write_end,), stdin=subprocess.DEVNULL,
                        stdout=subprocess.DEVNULL, stderr=log,
                        start_new_session=True, preexec_fn=die_with_parent)
                finally:
                    os.close(write_end)
            number = b""
            while not number.endswith(b"\n"):
                chunk = numbers.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip():
            raise RuntimeError("Xvfb did not start: " + self.log("xvfb.log"))
        return ":" + number.decode().strip()

    def start_window_manager(self):
        with open(os.path.join(self.log_dir, "openbox.log"), "w") as log:
            self.manager = subprocess.Popen(
                ["openbox", "--sm-disable"], env=self.env, stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL, stderr=log,
                start_new_session=True, preexec_fn=die_with_parent)

        def running():
            # The check window is set as it takes the screen; the client list
            # once it has taken in the windows already there.
            out = self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", "_NET_CLIENT_LIST",
                           check_status=False)
            return "window id" in out and "not found" not in out
        wait_until("the window manager", running, 15, interval=0.05)

    def log(self, name):
        try:
            with open(os.path.join(self.log_dir, name), errors="replace") as log:
                return log.read()[-500:]
        except FileNotFoundError:
            return ""

    def describe(self, window):
        """What a failure message needs to know about the window."""
        try:
            x, y, width, height = self.geometry(window)
            text = f"window {width}x{height} at {x},{y}, viewable: {self.is_viewable(window)}"
        except AssertionError as failure:
            text = f"window gone ({failure})"
        if self.manager is not None:
            text += f"; openbox said: {self.log('openbox.log')!r}"
        return text

    def close(self):
        if self.manager is not None and self.manager.poll() is None:
            self.manager.kill()
            self.manager.wait()
        if self.server is not None and self.server.poll() is None:
            self.server.terminate()
            try:
                self.server.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.server.kill()
                self.server.wait()

    def kill_server(self, wait=True):
        """SIGKILL to the server; without `wait`, returns as soon as it is
        sent, the server maybe not yet gone."""
        self.server.send_signal(signal.SIGKILL)
        if wait:
            self.server.wait()

    def run(self, *args, check_status=True):
        result = subprocess.run(list(args), env=self.env, capture_output=True, timeout=30)
        assert not check_status or result.returncode == 0, \
            f"{args[0]} failed: {result.stderr.decode(errors='replace')}"
        return result.stdout.decode(errors="replace")

    # Windows ---------------------------------------------------------------

    def find_window(self, title, timeout=15):
        def search():
            out = self.run("xdotool", "search", "--name", f"^{title}$", check_status=False)
            ids = out.split()
            return ids[0] if ids else None
        return wait_until(f"a window titled {title!r}", search, timeout, interval=0.05)

    def window_name(self, window):
        return self.run("xdotool", "getwindowname", window).strip()

    def geometry(self, window):
        """(x, y, width, height) of the window on the screen."""
        out = self.run("xwininfo", "-id", window)
        values = []
        for label in ["Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"]:
            match = re.search(rf"{label}:\s+(-?\d+)", out)
            assert match, f"xwininfo gave no {label}"
            values.append(int(match.group(1)))
        return tuple(values)

    def is_viewable(self, window):
        return "IsViewable" in self.run("xwininfo", "-id", window)

    def resize(self, window, width, height):
        self.run("xdotool", "windowsize", window, str(width), str(height))

    def unmap(self, window):
        self.run("xdotool", "windowunmap", window)

    def map(self, window):
        self.run("xdotool", "windowmap", window)

    def minimise(self, window):
        self.run("xdotool", "windowminimize", window)

    def activate(self, window):
        self.run("xdotool", "windowactivate", window, check_status=False)

    def focus(self, window):
        self.run("xdotool", "mousemove", "--window", window, "20", "20")
        self.run("xdotool", "windowfocus", window, check_status=False)

    def key(self, window, name):
        self.focus(window)
        self.run("xdotool", "key", "--clearmodifiers", name)

    def request_close(self, window):
        """What a window manager's close button does: WM_DELETE_WINDOW."""
        connection = xdisplay.Display(self.display)
        try:
            target = connection.create_resource_object("window", int(window))
            message = xevent.ClientMessage(
                window=target, client_type=connection.intern_atom("WM_PROTOCOLS"),
                data=(32, [connection.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
            target.send_event(message, event_mask=X.NoEventMask)
            # A round trip, as XCloseDisplay makes: closing straight after a
            # flush lost the event about one time in ten.
            connection.sync()
        finally:
            connection.close()

    # Pictures --------------------------------------------------------------

    def screenshot(self, screen=0):
        """The whole of X screen `screen` as (width, height, rgb bytes)."""
        env = dict(self.env, DISPLAY=f"{self.display}.{screen}")
        data = subprocess.run(["import", "-silent", "-window", "root", "-depth", "8", "ppm:-"],
                              env=env, capture_output=True, timeout=30).stdout
        return parse_ppm(data)

    def window_picture(self, window):
        """The window's pixels, as far as they are on the screen."""
        x, y, width, height = self.geometry(window)
        screen_width, screen_height, rgb = self.screenshot()
        return Picture(screen_width, screen_height, rgb, x, y, width, height)


class Picture:
    def __init__(self, screen_width, screen_height, rgb, x, y, width, height):
        self.screen_width = screen_width
        self.screen_height = screen_height
        self.rgb = rgb
        self.x, self.y, self.width, self.height = x, y, width, height

    def at(self, x, y):
        """The colour at (x, y) in window coordinates; None off the screen."""
        sx, sy = self.x + x, self.y + y
        if not (0 <= sx < self.screen_width and 0 <= sy < self.screen_height):
            return None
        i = 3 * (sy * self.screen_width + sx)
        return self.rgb[i], self.rgb[i + 1], self.rgb[i + 2]

    def key(self):
        """Something to tell two pictures apart by."""
        rows = []
        for sy in range(max(0, self.y), min(self.screen_height, self.y + self.height)):
            start = 3 * (sy * self.screen_width + max(0, self.x))
            end = 3 * (sy * self.screen_width + min(self.screen_width, self.x + self.width))
            rows.append(self.rgb[start:end])
        return hash(b"".join(rows))


def parse_ppm(data):
    match = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
    assert match, "import gave no PPM picture"
    width, height, maxval = (int(g) for g in match.groups())
    assert maxval == 255, f"PPM with maximum {maxval}"
    return width, height, data[match.end():match.end() + 3 * width * height]
