"""A private X server for one test, and the tools to look at and drive it.

Each session starts its own Xvfb on a display number the server picks itself
(-displayfd), so that tests running side by side never share one, and removes
everything it made when it ends.
"""

import ctypes
import ctypes.util
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

SCREEN_WIDTH = 1280
SCREEN_HEIGHT = 1024


class TestFailure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise TestFailure(message)


def wait_until(predicate, timeout, interval=0.05, what="condition"):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise TestFailure(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


def die_with_parent():
    """For a child's preexec_fn: killed when the test that started it dies,
    so that a test stopped by a time-out leaves no server behind."""
    libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
    PR_SET_PDEATHSIG = 1
    libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)


class XSession:
    """`window_manager`: run openbox too, for what only a window manager does
    (fullscreen, minimising)."""

    def __init__(self, window_manager=False):
        self.manager = None
        self.temp_dir = tempfile.mkdtemp(prefix="spindles-window-e2e-")
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
             f"{SCREEN_WIDTH}x{SCREEN_HEIGHT}x24", "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=open(os.path.join(self.temp_dir, "xvfb.log"), "w"),
            start_new_session=True, preexec_fn=die_with_parent)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as numbers:
            while not number.endswith(b"\n"):
                chunk = numbers.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip():
            self.close()
            raise TestFailure("Xvfb did not start")
        self.display = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.display)
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env.pop("SDL_VIDEODRIVER", None)
        if window_manager:
            try:
                self.start_window_manager()
            except BaseException:
                self.close()
                raise

    def start_window_manager(self):
        self.manager_log = os.path.join(self.temp_dir, "openbox.log")
        self.manager = subprocess.Popen(
            ["openbox", "--sm-disable"], env=self.env, stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=open(self.manager_log, "w"),
            start_new_session=True, preexec_fn=die_with_parent)

        def running():
            # The check window is set as it takes the screen; the client list
            # once it has taken in the windows already there.
            out = self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", "_NET_CLIENT_LIST",
                           check_status=False)
            return "window id" in out and "not found" not in out
        wait_until(running, 15, what="the window manager")

    def describe(self, window):
        """What a failure message needs to know about the window."""
        try:
            x, y, width, height = self.geometry(window)
            text = f"window {width}x{height} at {x},{y}, viewable: {self.is_viewable(window)}"
        except TestFailure as failure:
            text = f"window gone ({failure})"
        if self.manager is not None:
            with open(self.manager_log, errors="replace") as log:
                text += f"; openbox said: {log.read()[-500:]!r}"
        return text

    def close(self):
        if self.manager is not None and self.manager.poll() is None:
            self.manager.kill()
            self.manager.wait()
        if self.server.poll() is None:
            self.server.terminate()
            try:
                self.server.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.server.kill()
                self.server.wait()
        shutil.rmtree(self.temp_dir, ignore_errors=True)

    def kill_server(self):
        self.server.send_signal(signal.SIGKILL)
        self.server.wait()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def run(self, *args, check_status=True):
        result = subprocess.run(list(args), env=self.env, capture_output=True, timeout=30)
        if check_status and result.returncode != 0:
            raise TestFailure(f"{args[0]} failed: {result.stderr.decode(errors='replace')}")
        return result.stdout.decode(errors="replace")

    # Windows ---------------------------------------------------------------

    def find_window(self, title, timeout=15):
        def search():
            out = self.run("xdotool", "search", "--name", f"^{title}$", check_status=False)
            ids = [line for line in out.split() if line.strip()]
            return ids[0] if ids else None
        return wait_until(search, timeout, what=f"a window titled {title!r}")

    def window_name(self, window):
        return self.run("xdotool", "getwindowname", window).strip()

    def geometry(self, window):
        """(x, y, width, height) of the window on the screen."""
        out = self.run("xwininfo", "-id", window)
        values = {}
        for key, label in [("x", "Absolute upper-left X"), ("y", "Absolute upper-left Y"),
                           ("width", "Width"), ("height", "Height")]:
            match = re.search(rf"{label}:\s+(-?\d+)", out)
            check(match, f"xwininfo gave no {label}")
            values[key] = int(match.group(1))
        return values["x"], values["y"], values["width"], values["height"]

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
        send_delete_window(self.display, int(window))

    # Pictures --------------------------------------------------------------

    def screenshot(self):
        """The whole screen as (width, height, rgb bytes)."""
        data = subprocess.run(["import", "-silent", "-window", "root", "-depth", "8", "ppm:-"],
                              env=self.env, capture_output=True, timeout=30).stdout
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
        """The colour at (x, y) in window coordinates."""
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
    check(match, "import gave no PPM picture")
    width, height, maxval = (int(g) for g in match.groups())
    check(maxval == 255, f"PPM with maximum {maxval}")
    return width, height, data[match.end():match.end() + 3 * width * height]


def send_delete_window(display_name, window):
    """Sends WM_DELETE_WINDOW to the window, through libX11."""
    path = ctypes.util.find_library("X11")
    check(path, "libX11 not found")
    x11 = ctypes.CDLL(path)
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                    ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                    ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("message", ClientMessage), ("pad", ctypes.c_long * 24)]

    display = x11.XOpenDisplay(display_name.encode())
    check(display, f"cannot open {display_name}")
    try:
        event = Event()
        event.message.type = 33  # ClientMessage
        event.message.window = window
        event.message.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.message.format = 32
        event.message.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        event.message.data[1] = 0  # CurrentTime
        x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
        x11.XFlush(display)
    finally:
        x11.XCloseDisplay(display)
