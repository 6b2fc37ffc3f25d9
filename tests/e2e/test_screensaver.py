"""The program as an XScreenSaver hack: run by Debian's daemon on a private
Xvfb of two screens, one hack a screen, each screen's pictures held against
the pages the in-memory run shows with no keys (the drawing, then playback);
and run by hand into a window, as a daemon would, for how it ends."""

import os
import signal
import subprocess
import time

import pytest

from harness import EXIT_FATAL, WINDOW_TITLE, die_with_parent, wait_until
from screensaver_session import (ScreensaverDaemon, picture_rect, place_in, processes_of,
                                 root_children, segments_made_by, shown_page)
from test_window import light_blue_pixels
from wayland_session import NOBODY, Sway
from x_session import XSession

HERE = os.path.dirname(os.path.abspath(__file__))
# One page step a refresh of 60 Hz: the whole drawing.
DRAWING_SECONDS = 2472 / 60
# A netbook's screen beside a 4:3 one: the picture fills one and is centred
# between black bars on the other.
SCREENS = [(640, 480), (1024, 600)]


def pages_on(x, screen, pages, start=0):
    """The place in the run's pages of what X screen `screen` shows, at or
    after `start`; a failed check when it shows none of them."""
    width, height, rgb = x.screenshot(screen)
    digest, why = shown_page(width, height, rgb)
    assert digest is not None, f"screen {screen} shows no page of the program: {why}"
    place = place_in(pages, digest, start)
    assert place is not None, \
        f"screen {screen} shows a page the run never shows at or after page change {start}"
    return place


@pytest.fixture
def two_screens(work_dir):
    session = XSession(work_dir, screen_size=SCREENS[0], more_screens=SCREENS[1:])
    yield session
    session.close()


def test_the_daemon_shows_the_drawing_then_playback_on_each_screen(
        two_screens, work_dir, spindles, shown_pages):
    x = two_screens
    # Written as the daemon's own programs are; it passes --root on.
    daemon = ScreensaverDaemon(x, work_dir, f"{spindles} -root")
    try:
        # The playback's six pages come after the drawing's.
        pages = shown_pages(12)
        drawing_end = len(pages) - 12
        playback = set(pages[drawing_end:])
        assert len(playback) == 6
        windows_before = [root_children(x, screen) for screen in range(len(SCREENS))]

        daemon.command("-activate")
        hacks = wait_until("a hack on each screen",
                           lambda: (lambda found: found if len(found) == 2 else None)(
                               processes_of(spindles, x.display)), 15, interval=0.1)
        started = time.monotonic()

        # The drawing, page by page, in order on each screen.
        seen = [0] * len(SCREENS)
        while time.monotonic() - started < DRAWING_SECONDS - 3:
            for screen in range(len(SCREENS)):
                seen[screen] = pages_on(x, screen, pages, seen[screen])
            time.sleep(1.5)
        for screen in range(len(SCREENS)):
            assert 1500 < seen[screen] < drawing_end, \
                f"screen {screen} is at page change {seen[screen]} after the drawing's time"

        # Then playback for ever, with no key to end it: from the drawing's
        # end on (a busy machine draws a little late), only its six pages,
        # which are also the drawing's last six.
        time.sleep(max(0.0, started + DRAWING_SECONDS - time.monotonic()))
        for screen in range(len(SCREENS)):
            wait_until(f"playback on screen {screen}",
                       lambda: shown_page(*x.screenshot(screen))[0] in playback, 20,
                       interval=0.2)
            shown = set()
            for _ in range(8):
                width, height, rgb = x.screenshot(screen)
                digest, why = shown_page(width, height, rgb)
                assert digest in playback, f"screen {screen} in playback: {why or 'another page'}"
                shown.add(digest)
            assert len(shown) >= 2, f"screen {screen} holds one page in playback"
        assert len(processes_of(spindles, x.display)) == 2

        # Deactivated: nothing of the hacks is left, not a window, not a
        # process, not a shared segment; and they said nothing.
        daemon.command("-deactivate")
        wait_until("the hacks' end", lambda: not processes_of(spindles, x.display), 10,
                   interval=0.05)
        wait_until("the hacks' shared memory gone", lambda: not segments_made_by(hacks), 5,
                   interval=0.05)
        wait_until("the daemon's windows gone",
                   lambda: [root_children(x, s) for s in range(len(SCREENS))] == windows_before,
                   10, interval=0.1)
        assert "spindles:" not in daemon.log()
    finally:
        for pid in processes_of(spindles, x.display):
            os.kill(pid, signal.SIGKILL)
        daemon.close()


def hack_command_lines(spindles, display):
    """The command lines of the hacks running on `display`."""
    lines = []
    for pid in processes_of(spindles, display):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                lines.append(f.read().decode().split("\0")[1:-1])
        except OSError:
            pass
    return lines


def test_the_settings_dialog_previews_it_in_its_window(x_session, work_dir, spindles):
    x = x_session
    daemon = ScreensaverDaemon(x, work_dir, f"{spindles} --root")
    settings = None
    try:
        with open(os.path.join(work_dir, "settings.log"), "w") as log:
            settings = subprocess.Popen(daemon.as_user(["xscreensaver-settings"]),
                                        env=daemon.env, stdin=subprocess.DEVNULL, stdout=log,
                                        stderr=log, start_new_session=True,
                                        preexec_fn=die_with_parent)
        lines = wait_until("the preview's hack",
                           lambda: hack_command_lines(spindles, x.display), 20, interval=0.1)
        assert lines == [["--root", "--window-id", lines[0][2]]]
        preview = lines[0][2]
        left, top, width, height = x.geometry(preview)
        assert width < x.screen_width and height < x.screen_height, \
            f"a preview of {width}x{height}"
        wait_until(f"the picture in the {width}x{height} preview",
                   lambda: shows_a_picture(x, (width, height), (left, top)), 30, interval=0.3)
        settings.send_signal(signal.SIGTERM)
        settings.wait(10)
        wait_until("the preview's end", lambda: not processes_of(spindles, x.display), 10,
                   interval=0.05)
    finally:
        if settings is not None and settings.poll() is None:
            os.killpg(settings.pid, signal.SIGKILL)
            settings.wait()
        for pid in processes_of(spindles, x.display):
            os.kill(pid, signal.SIGKILL)
        daemon.close()


# By hand, as a daemon runs it ------------------------------------------------

class ForeignWindow:
    """A window of the test's own on `x`, as a daemon's or a settings
    dialog's is: the program draws into it, the test resizes or destroys
    it."""

    def __init__(self, x, width, height):
        from Xlib import X
        from Xlib import display as xdisplay
        self.connection = xdisplay.Display(x.display)
        screen = self.connection.screen()
        self.window = screen.root.create_window(
            0, 0, width, height, 0, screen.root_depth, X.InputOutput, X.CopyFromParent,
            background_pixel=screen.white_pixel)
        self.window.map()
        self.connection.sync()
        self.id = self.window.id

    def resize(self, width, height):
        self.window.configure(width=width, height=height)
        self.connection.sync()

    def destroy(self):
        self.window.destroy()
        self.connection.sync()

    def close(self):
        try:
            self.connection.close()
        except Exception:  # noqa: BLE001 (a server the test killed)
            pass


@pytest.fixture
def foreign_window(x_session):
    windows = []

    def make(width, height):
        window = ForeignWindow(x_session, width, height)
        windows.append(window)
        return window
    yield make
    for window in windows:
        window.close()


def start_hack(start_spindles, x, window, stdin="null", named_by="the_daemon"):
    """The program as a daemon starts it: --root, its window named by
    XSCREENSAVER_WINDOW; or as the settings dialog's preview does, the
    window named by --window-id beside --root (the variable naming the
    daemon's own), or by --window-id alone."""
    env = dict(x.env, XSCREENSAVER_WINDOW=hex(window.id))
    args = ["--root"]
    if named_by == "the_preview":
        env["XSCREENSAVER_WINDOW"] = "0x1fffffff"
        args = ["--root", "--window-id", hex(window.id)]
    elif named_by == "the_option_alone":
        del env["XSCREENSAVER_WINDOW"]
        args = ["--window-id", str(window.id)]
    return start_spindles(env, stdin=stdin, args=args)


def no_segment_left(program):
    """The program's shared memory goes once the server has let go of it,
    which it does when it sees the connection closed."""
    pid = program.process.pid
    wait_until("the shared memory gone", lambda: not segments_made_by([pid]), 5, interval=0.05)


def shows_a_picture(x, size, at=(0, 0)):
    """Whether a window of `size` at `at` on screen 0 shows dots of light
    blue within the picture's place and black around it."""
    width, height, rgb = x.screenshot()
    x0, y0, w, h = picture_rect(*size)
    lit = 0
    for y in range(0, size[1]):
        for x_ in range(0, size[0]):
            i = 3 * ((at[1] + y) * width + at[0] + x_)
            red, green, blue = rgb[i:i + 3]
            inside = x0 <= x_ < x0 + w and y0 <= y < y0 + h
            if not inside and (red, green, blue) != (0, 0, 0):
                return False
            if inside and blue > red and blue > green:
                lit += 1
            elif inside and not red == green <= blue:
                return False
    return lit >= 20


def drawn_on(x, window_area, pages, start=0):
    """The place in the run's pages of what the area of screen 0 shows, once
    it shows one with dots; at or after `start`."""
    blank = pages[0]

    def drawn():
        width, height, rgb = x.screenshot()
        digest, _ = shown_page(width, height, rgb, window_area)
        if digest is None or digest == blank:
            return None
        return place_in(pages, digest, start)
    return wait_until("a page of the drawing in the window", drawn, 20, interval=0.2)


@pytest.mark.parametrize("named_by", ["the_daemon", "the_preview", "the_option_alone"])
def test_the_picture_follows_the_window_through_resizes(
        x_session, foreign_window, start_spindles, shown_pages, named_by):
    # From a full size down to a settings dialog's small preview and back.
    pages = shown_pages(0)
    window = foreign_window(640, 480)
    program = start_hack(start_spindles, x_session, window, named_by=named_by)
    place = drawn_on(x_session, (0, 0, 640, 480), pages)
    # Too small for every page pixel to show alone: the picture, in its
    # place, the rest black.
    window.resize(213, 160)
    wait_until("the picture in the preview", lambda: shows_a_picture(x_session, (213, 160)), 10,
               interval=0.2)
    # Twice the page or more each way: every page pixel shows, in order.
    for width, height in [(700, 600), (1100, 500)]:
        window.resize(width, height)
        place = drawn_on(x_session, (0, 0, width, height), pages, place)
    assert program.running(), program.stderr()


@pytest.mark.parametrize("moment", [0.0, 0.01, 0.05, 3.0])
def test_sigterm_ends_it_at_once_by_the_signal_leaving_nothing(
        x_session, foreign_window, start_spindles, moment):
    # 0 to 50 ms: while it opens its window and shares its memory; 3 s: in
    # the drawing.
    window = foreign_window(320, 240)
    program = start_hack(start_spindles, x_session, window)
    time.sleep(moment)
    program.process.send_signal(signal.SIGTERM)
    assert program.wait(2) == -signal.SIGTERM
    assert program.stderr() == ""
    no_segment_left(program)


def test_the_window_destroyed_ends_it_with_one_line(x_session, foreign_window, start_spindles):
    window = foreign_window(320, 240)
    program = start_hack(start_spindles, x_session, window)
    time.sleep(1.0)
    window.destroy()
    assert program.wait(2) == EXIT_FATAL
    assert program.stderr() == \
        f"spindles: in the screensaver: the screensaver's window {hex(window.id)} went away\n"
    no_segment_left(program)


def test_the_display_gone_ends_it_with_one_line(x_session, foreign_window, start_spindles):
    window = foreign_window(320, 240)
    program = start_hack(start_spindles, x_session, window)
    time.sleep(1.0)
    x_session.kill_server()
    assert program.wait(2) == EXIT_FATAL
    assert program.stderr() == \
        f"spindles: in the screensaver: the display {x_session.display} went away\n"


def test_keys_on_standard_input_are_not_read(x_session, foreign_window, start_spindles,
                                            shown_pages):
    # Enter would end the drawing and Esc playback; the input's end, the
    # program. None of them is read.
    pages = shown_pages(0)
    window = foreign_window(640, 480)
    program = start_hack(start_spindles, x_session, window, stdin="pipe")
    program.write(b"\r\x1b\r\x1b")
    program.close_input()
    first = drawn_on(x_session, (0, 0, 640, 480), pages)
    time.sleep(1.0)
    later = drawn_on(x_session, (0, 0, 640, 480), pages, first + 1)
    assert later < len(pages) - 1, "the drawing was cut short"
    assert program.running()
    assert program.stderr() == ""


# The program's own window and the desktop's screensaver ---------------------

class SessionBus:
    """A session bus of the test's own (dbus-daemon on a private address),
    with a stand-in for the desktop's screensaver on it whose calls are
    noted (screensaver_service.py)."""

    def __init__(self, work_dir):
        self.daemon = None
        self.service = None
        self.calls_path = os.path.join(work_dir, "screensaver-calls")
        socket = os.path.join(work_dir, "bus")
        self.address = f"unix:path={socket}"
        try:
            self.daemon = subprocess.Popen(
                ["dbus-daemon", "--session", "--nofork", f"--address={self.address}"],
                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                start_new_session=True, preexec_fn=die_with_parent)
            wait_until("the session bus", lambda: os.path.exists(socket), 10, interval=0.05)
            env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.address)
            with open(self.calls_path, "w") as calls:
                self.service = subprocess.Popen(
                    ["/usr/bin/python3", "-B", os.path.join(HERE, "screensaver_service.py")],
                    env=env, stdin=subprocess.DEVNULL, stdout=calls, stderr=calls,
                    start_new_session=True, preexec_fn=die_with_parent)
            wait_until("the screensaver's stand-in", lambda: "ready" in self.calls(), 10,
                       interval=0.05)
        except BaseException:
            self.close()
            raise

    def calls(self):
        with open(self.calls_path) as calls:
            return calls.read().split("\n")

    def held(self):
        """The inhibitions in force: made, neither undone nor gone with
        their caller."""
        held = {}
        for line in self.calls():
            words = line.split()
            if words[:1] == ["inhibit"]:
                held[words[1]] = words[2]
            elif words[:1] == ["uninhibit"]:
                held.pop(words[1], None)
            elif words[:1] == ["gone"]:
                held = {c: s for c, s in held.items() if s != words[1]}
        return held

    def close(self):
        for process in (self.service, self.daemon):
            if process is not None and process.poll() is None:
                process.kill()
                process.wait()


@pytest.fixture
def session_bus(work_dir):
    bus = SessionBus(work_dir)
    yield bus
    bus.close()


def test_the_window_holds_off_the_screensaver_only_in_fullscreen(
        x_session_with_openbox, session_bus, start_spindles):
    x = x_session_with_openbox
    program = start_spindles(dict(x.env, DBUS_SESSION_BUS_ADDRESS=session_bus.address),
                             stdin="pty")
    window = x.find_window(WINDOW_TITLE)
    time.sleep(1.0)
    assert session_bus.held() == {}, "held off in a window"
    for turn in range(2):
        x.key(window, "F11")
        wait_until(f"fullscreen {turn + 1} holding it off", session_bus.held, 10, interval=0.05)
        x.key(window, "F11")
        wait_until(f"the window {turn + 1} letting it be", lambda: not session_bus.held(), 10,
                   interval=0.05)
    # Ended in fullscreen: nothing holds it off after the end.
    x.key(window, "F11")
    wait_until("fullscreen holding it off", session_bus.held, 10, interval=0.05)
    x.request_close(window)
    assert program.wait(10) == 0
    wait_until("nothing held once the program ended", lambda: not session_bus.held(), 5,
               interval=0.05)


# Wayland: no screensaver protocol, but an idle daemon ------------------------

def processes_in(program, runtime_dir):
    """The running `program` processes whose runtime folder is `runtime_dir`
    (a compositor's clients)."""
    found = []
    wanted = f"XDG_RUNTIME_DIR={runtime_dir}".encode()
    for entry in os.listdir("/proc"):
        try:
            if entry.isdigit() and os.readlink(f"/proc/{entry}/exe") == program:
                with open(f"/proc/{entry}/environ", "rb") as f:
                    if wanted in f.read().split(b"\0"):
                        found.append(int(entry))
        except OSError:
            continue
    return found


def test_swayidle_starts_it_fullscreen_once_sway_is_idle(work_dir, spindles):
    # As a sway configuration's `exec swayidle` runs it: standard input
    # /dev/null, so the keys are the window's.
    sway = Sway(work_dir)
    idle = None
    try:
        command = ["swayidle", "-w", "timeout", "1",
                   f"{spindles} --window --window-keys --fullscreen"]
        if os.geteuid() == 0:
            command = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups",
                       *command]
        with open(os.path.join(work_dir, "swayidle.log"), "w") as log:
            idle = subprocess.Popen(command, env=sway.env, stdin=subprocess.DEVNULL, stdout=log,
                                    stderr=log, start_new_session=True,
                                    preexec_fn=die_with_parent)
        node = sway.wait_for_window()
        wait_until("the window fullscreen",
                   lambda: (sway.window() or {}).get("fullscreen_mode") == 1, 10, interval=0.1)
        wait_until("dots of the drawing", lambda: light_blue_pixels(sway.picture()) >= 100, 30,
                   interval=0.3)
        assert node["rect"]["width"] > 0
    finally:
        if idle is not None and idle.poll() is None:
            os.killpg(idle.pid, signal.SIGKILL)
            idle.wait()
        for pid in processes_in(spindles, sway.runtime_dir):
            os.kill(pid, signal.SIGKILL)
        sway.close()


def test_without_its_option_the_daemons_window_is_not_looked_at(
        x_session, foreign_window, start_spindles):
    # A variable left in the environment changes nothing: the program opens
    # its own window, as ever, and the named one stays as it was.
    window = foreign_window(320, 240)
    program = start_spindles(dict(x_session.env, XSCREENSAVER_WINDOW=hex(window.id)),
                             stdin="pty")
    own = x_session.find_window(WINDOW_TITLE)
    wait_until("dots in the program's own window",
               lambda: light_blue_pixels(x_session.window_picture(own)) >= 20, 30, interval=0.2)
    width, height, rgb = x_session.screenshot()
    assert rgb[:3] == b"\xff\xff\xff", "the named window was drawn into"
    assert program.running()
