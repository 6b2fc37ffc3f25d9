"""The real program in an X window, on a private Xvfb: driven with xdotool,
its screenshots held against the page the same input gives in memory, its
frames timed by the server's reports of its drawing."""

import os
import re
import subprocess
import time

import pytest
from Xlib import display as xdisplay

from harness import (DOT, DRAWING_BYTES, EXIT_FATAL, EXIT_OK, FATAL_LINES, FILLER, LIGHT_BLUE,
                     NO_DISPLAY_LINE, PAGE_HEIGHT, PAGE_WIDTH, WINDOW_TITLE, TimedOut,
                     slow_playback_with_left_arrows, wait_until, without_display)
from window_draws import WindowDraws
from window_run import INTO_PLAYBACK, TO_A_STILL_PAGE, start_in_window
from x_session import XSession

OPENING_SIZE = (960, 720)


# Looking at the window ------------------------------------------------------

def picture_rect(width, height):
    """Where the 4:3 picture lies in a window of this size."""
    if width * 3 >= height * 4:
        w, h = max(1, height * 4 // 3), height
    else:
        w, h = width, max(1, width * 3 // 4)
    return (width - w) // 2, (height - h) // 2, w, h


def is_light_blue(colour, exact):
    if exact:
        return all(abs(c - e) <= 6 for c, e in zip(colour, LIGHT_BLUE))
    return colour[2] >= 128 and colour[0] < 128 and colour[1] < 128


def shows(colour, dot, exact):
    """Whether a place of the window shows a page pixel: light blue for a
    dot, black for none. Below the opening size a pixel may blend with its
    neighbours, but stays nearer its own colour."""
    if dot:
        return is_light_blue(colour, exact)
    return max(colour) <= 6 if exact else colour[2] < 128


def mismatches(picture, page):
    """Places where the window does not show the page: a dot missing, a dot
    where the page has none, or light in the bars around the picture."""
    x0, y0, w, h = picture_rect(picture.width, picture.height)
    exact = (w, h) == OPENING_SIZE  # crisp at the opening size
    wrong = []
    compared = 0
    for row in range(PAGE_HEIGHT):
        y = y0 + int((row + 0.5) * h / PAGE_HEIGHT)
        for column in range(PAGE_WIDTH):
            x = x0 + int((column + 0.5) * w / PAGE_WIDTH)
            colour = picture.at(x, y)
            if colour is None:
                continue
            compared += 1
            dot = page[row * PAGE_WIDTH + column] == DOT
            if not shows(colour, dot, exact):
                wrong.append((column, row, colour, dot))
    # A window mostly off the screen would show nothing wrong.
    if compared < PAGE_WIDTH * PAGE_HEIGHT // 2:
        wrong.append(("only", compared, "page pixels on the screen"))
    bars = []
    if x0 > 0:
        bars += [(x0 // 2, y) for y in range(0, picture.height, 7)]
        bars += [(x0 + w + (picture.width - x0 - w) // 2, y) for y in range(0, picture.height, 7)]
    if y0 > 0:
        bars += [(x, y0 // 2) for x in range(0, picture.width, 7)]
        bars += [(x, y0 + h + (picture.height - y0 - h) // 2) for x in range(0, picture.width, 7)]
    for x, y in bars:
        colour = picture.at(x, y)
        if colour is not None and colour != (0, 0, 0):
            wrong.append(("bar", x, y, colour))
    return wrong


def light_blue_pixels(picture):
    count = 0
    for y in range(0, picture.height, 2):
        for x in range(0, picture.width, 2):
            colour = picture.at(x, y)
            if colour is not None and is_light_blue(colour, False):
                count += 1
    return count


def wait_for_page(x, window, page, timeout, what, program=None):
    last = []

    def shows_page():
        nonlocal last
        last = mismatches(x.window_picture(window), page)
        return not last
    try:
        wait_until(what, shows_page, timeout, interval=0.2)
    except TimedOut:
        running = "" if program is None else f"; program running: {program.running()}"
        raise AssertionError(f"{what}: {len(last)} places differ, first {last[:5]}; "
                             f"{x.describe(window)}{running}") from None


def wait_for_drawn_dots(x, window):
    """Until the drawing has put dots on every page (a few seconds)."""
    wait_until("dots of the drawing", lambda: light_blue_pixels(x.window_picture(window)) >= 100,
               30, interval=0.2)
    time.sleep(0.3)


def distinct_pictures(x, window, count, pause=0.03):
    seen = set()
    for _ in range(count):
        seen.add(x.window_picture(window).key())
        time.sleep(pause)
    return seen


def press_until_end(x, window, program, key, tries=80):
    """Keys act only at one of a frame's two polls, so a key is pressed
    until the program takes it at the right one."""
    for _ in range(tries):
        if not program.running():
            return program.wait(1)
        x.key(window, key)
        time.sleep(0.12)
    return program.wait(5)


# Opening and closing ----------------------------------------------------------

def test_window_appears_and_closes(x_session, start_spindles):
    # Closed during the drawing, while page steps are being presented.
    x = x_session
    program, window = start_in_window(x, start_spindles)
    assert x.window_name(window) == WINDOW_TITLE, "window title"
    width, height = x.geometry(window)[2:]
    assert (width, height) == OPENING_SIZE, f"opening size {width}x{height}"
    x.request_close(window)
    status = program.wait(10)
    assert status == EXIT_OK, f"closing the window ended with status {status}"


def frame_extents(x, window):
    """(left, right, top, bottom) of the window manager's frame; none
    without one."""
    out = x.run("xprop", "-id", window, "_NET_FRAME_EXTENTS", check_status=False)
    match = re.search(r"= (\d+), (\d+), (\d+), (\d+)", out)
    return tuple(int(side) for side in match.groups()) if match else (0, 0, 0, 0)


@pytest.mark.parametrize("screen, manager, opening", [
    pytest.param((1280, 1024), False, OPENING_SIZE, id="room_to_spare"),
    # A netbook's screen, and one as small as the page: the largest 4:3
    # window that fits, where before it opened at 960 x 720, partly off it.
    pytest.param((1024, 600), False, (800, 600), id="netbook"),
    pytest.param((320, 200), False, (266, 200), id="the_page_size"),
    # With a window manager its frame must fit too: as large as that leaves.
    pytest.param((1024, 600), True, None, id="netbook_with_a_window_manager"),
])
def test_window_opens_within_the_screen(work_dir, start_spindles, screen, manager, opening):
    session = XSession(work_dir, window_manager=manager, screen_size=screen)
    try:
        program, window = start_in_window(session, start_spindles)
        screen_width, screen_height = screen

        def within_the_screen():
            x, y, width, height = session.geometry(window)
            left, right, top, bottom = frame_extents(session, window)
            on_screen = (x - left >= 0 and y - top >= 0 and x + width + right <= screen_width
                         and y + height + bottom <= screen_height)
            if opening is not None:
                return on_screen and (width, height) == opening
            # 4:3, and as large as the screen leaves beside the frame.
            largest = (height == screen_height - top - bottom
                       or width == screen_width - left - right)
            return on_screen and abs(3 * width - 4 * height) <= 4 and largest
        try:
            wait_until("the window within the screen", within_the_screen, 5, interval=0.05)
        except TimedOut:
            raise AssertionError(f"{session.describe(window)}, frame "
                                 f"{frame_extents(session, window)}, on a "
                                 f"{screen_width}x{screen_height} screen") from None
        wait_until("dots of the drawing",
                   lambda: light_blue_pixels(session.window_picture(window)) >= 20, 30,
                   interval=0.2)
        session.request_close(window)
        assert program.wait(10) == EXIT_OK
    finally:
        session.close()


def test_close_while_waiting_for_input(x_session, start_spindles):
    # A poll waiting for its byte keeps the window answering.
    x = x_session
    program, window = start_in_window(x, start_spindles, feed=FILLER * 10 + b"\r")
    time.sleep(1)
    assert program.running(), "the program ended before its input did"
    x.request_close(window)
    status = program.wait(10)
    assert status == EXIT_OK, f"closing the window ended with status {status}"


# Keys -------------------------------------------------------------------------

def test_host_keys_never_reach_the_program(x_session_with_openbox, start_spindles):
    # In playback an Enter taken by the frame's second poll ends the run; an
    # Alt+Enter that leaked through as Enter would do so within a few presses.
    x = x_session_with_openbox
    program, window = start_in_window(x, start_spindles)
    x.key(window, "Return")  # ends the drawing
    time.sleep(0.5)
    for press in range(16):
        x.key(window, "alt+Return" if press % 2 == 0 else "F11")
        time.sleep(0.3)
        assert program.running(), f"a host key ended the program (press {press + 1})"
    status = press_until_end(x, window, program, "Escape")
    assert status == EXIT_OK, f"status {status}"


@pytest.mark.parametrize("key", ["Escape", "Return"], ids=["escape", "enter"])
def test_key_ends_playback(x_session, start_spindles, key):
    x = x_session
    program, window = start_in_window(x, start_spindles)
    wait_for_drawn_dots(x, window)
    x.key(window, "Return")  # ends the drawing
    time.sleep(0.5)
    assert program.running(), "Enter during the drawing ended the program"
    seen = distinct_pictures(x, window, 40)
    assert 2 <= len(seen) <= 6, f"playback showed {len(seen)} different pictures, not up to six"
    status = press_until_end(x, window, program, key)
    assert status == EXIT_OK, f"{key} ended with status {status}"


# The pace of playback ---------------------------------------------------------

@pytest.mark.timed
def test_left_arrows_slow_playback_by_whole_refreshes(x_session, start_spindles):
    # Once the count-down outlasts a refresh, each frame waits for the next
    # beat: 30, 20, 12 frames a second, never 50. The wait comes before the
    # frame's first look at the keyboard, so Lefts keep acting.
    x = x_session
    program, window = start_in_window(x, start_spindles)
    x.key(window, "Return")  # ends the drawing
    with WindowDraws(x.display, window) as draws:
        time.sleep(1.0)
        pressed, n = slow_playback_with_left_arrows(lambda: x.key(window, "Left"), draws.times,
                                                    program.running)
    print(f"after {pressed} Left arrows: {60 / n:.1f} frames a second, {n} refreshes each")
    status = press_until_end(x, window, program, "Escape")
    assert status == EXIT_OK, f"status {status}"


# Scripted input ---------------------------------------------------------------

def scripted_run_shows(x, start_spindles, expected_page, playback_bytes):
    """One run on DRAWING_BYTES bytes, Enter and `playback_bytes` bytes,
    which must show the page the run in memory shows, then end at the end of
    its input with status 0. Gives what the window showed."""
    page = expected_page(DRAWING_BYTES, playback_bytes)
    assert page.count(DOT) > 0, "the expected picture has no dots"
    program, window = start_in_window(x, start_spindles,
                                      feed=TO_A_STILL_PAGE + FILLER * playback_bytes)
    wait_for_page(x, window, page, DRAWING_BYTES / 60 + 30, "the picture of the scripted run",
                  program)
    picture = x.window_picture(window).key()
    program.close_input()
    status = program.wait(10)
    assert status == EXIT_OK, f"end of input gave status {status}"
    assert program.stderr() == "", f"unexpected messages: {program.stderr()!r}"
    return picture


def test_scripted_input_shows_the_drawn_page(x_session, start_spindles, expected_page):
    # Enter during the drawing: playback's first frame is page 1.
    first = scripted_run_shows(x_session, start_spindles, expected_page, 0)
    again = scripted_run_shows(x_session, start_spindles, expected_page, 0)
    assert first == again, "the same input gave two different pictures"


def test_scripted_input_into_playback(x_session, start_spindles, expected_page):
    # Seven bytes into playback: frames 1 to 4 shown, waiting at the fourth's
    # second poll.
    scripted_run_shows(x_session, start_spindles, expected_page, 7)


def test_scripted_input_ends_at_its_end(x_session, start_spindles):
    for _ in range(2):
        program = start_spindles(x_session.env, stdin="pipe")
        program.write(FILLER * 120 + b"\r" + FILLER * 40)
        program.close_input()
        status = program.wait(60)
        elapsed = time.monotonic() - program.started
        assert status == EXIT_OK, f"status {status}"
        # 121 page steps of the drawing and 20 frames, each shown for a
        # refresh: the input was read to its end, not cut short.
        assert elapsed >= 141 / 60 * 0.8, f"ended after {elapsed:.2f} s, before its input"


# No window to be had ----------------------------------------------------------

@pytest.mark.parametrize("driver", [
    # Standard output is a file, so there is no terminal to fall back on.
    pytest.param(None, id="no_display"),
    # With a display there, SDL still obeys a request for its offscreen or
    # dummy driver, and reports success: that must not count as a window.
    pytest.param("offscreen", id="offscreen_driver"),
    pytest.param("dummy", id="dummy_driver"),
])
def test_fatal_path_without_a_window(request, start_spindles, driver):
    if driver is None:
        env = without_display(os.environ)
    else:
        env = dict(request.getfixturevalue("x_session").env, SDL_VIDEODRIVER=driver)
    program = start_spindles(env, stdin="null")
    status = program.wait(20)
    message = program.stderr()
    assert status == EXIT_FATAL, f"status {status}, not {EXIT_FATAL}"
    for line in (FATAL_LINES[0], NO_DISPLAY_LINE, FATAL_LINES[1]):
        assert line in message, f"{line!r} missing from {message!r}"


@pytest.mark.parametrize("stdin", [
    pytest.param("pipe", id="while_waiting_for_input"),
    pytest.param("pty", id="during_playback"),
])
def test_display_lost(x_session, start_spindles, stdin):
    x = x_session
    # Piped, the program then waits for more, in playback.
    program, window = start_in_window(x, start_spindles,
                                      feed=INTO_PLAYBACK if stdin == "pipe" else None)
    if stdin == "pty":
        x.key(window, "Return")  # playback, presenting frame after frame
    time.sleep(1)
    x.kill_server()
    wait_until("the fatal path's message", lambda: FATAL_LINES[1] in program.stderr(), 15,
               interval=0.05)
    message = program.stderr()
    for line in (FATAL_LINES[0], f"the X display {x.display} went away"):
        assert line in message, f"{line!r} missing from {message!r}"
    if stdin == "pty":
        program.type_on_terminal(b"k")
    else:
        program.close_input()
    status = program.wait(10)
    assert status == EXIT_FATAL, f"status {status}, not {EXIT_FATAL}"


# The window changing under a still picture ------------------------------------

class StillPage:
    """The program showing page 1 of a cut-short drawing and waiting for
    input, so that the picture holds still while the window changes."""

    def __init__(self, x, start_spindles, expected_page):
        self.x = x
        self.page = expected_page(DRAWING_BYTES, 0)
        self.program, self.window = start_in_window(x, start_spindles, feed=TO_A_STILL_PAGE)
        wait_for_page(x, self.window, self.page, DRAWING_BYTES / 60 + 30, "the opening picture",
                      self.program)

    def step(self, what, action, compare=True):
        """Does `action`; the program must still run and, with `compare`,
        show the page again."""
        action()
        time.sleep(0.4)
        assert self.program.running(), f"the program ended after {what}"
        if compare:
            wait_for_page(self.x, self.window, self.page, 10, f"the picture after {what}",
                          self.program)

    def end(self):
        self.program.close_input()
        status = self.program.wait(10)
        assert status == EXIT_OK, f"status {status}"


def test_resizes_keep_the_picture(x_session, start_spindles, expected_page):
    x = x_session
    still = StillPage(x, start_spindles, expected_page)
    window = still.window
    still.step("a resize to 1x1", lambda: x.resize(window, 1, 1), compare=False)
    still.step("a resize far beyond the screen", lambda: x.resize(window, 9000, 7000),
               compare=False)
    still.step("a resize to 1000x500", lambda: x.resize(window, 1000, 500))
    still.step("a resize to 700x1000", lambda: x.resize(window, 700, 1000))
    still.step("hiding the window", lambda: x.unmap(window), compare=False)
    still.step("showing it again", lambda: x.map(window))
    still.end()


def differences_from(picture, x0, y0, width, height, rgb):
    """Where the window's rectangle differs from `rgb` (a picture of that
    size's own bytes): (count, the first few as (x, y, shown, expected))."""
    count, first = 0, []
    for y in range(height):
        start = 3 * ((picture.y + y0 + y) * picture.screen_width + picture.x + x0)
        row = picture.rgb[start:start + 3 * width]
        expected_row = rgb[3 * width * y:3 * width * (y + 1)]
        if row == expected_row:
            continue
        for x in range(width):
            shown, expected = row[3 * x:3 * x + 3], expected_row[3 * x:3 * x + 3]
            if shown != expected:
                count += 1
                if len(first) < 5:
                    first.append((x, y, tuple(shown), tuple(expected)))
    return count, first


def shared_segment_sizes(program):
    """The sizes of the System V shared memory the program has attached."""
    sizes = []
    with open(f"/proc/{program.process.pid}/maps") as f:
        for line in f:
            fields = line.split()
            if len(fields) >= 6 and fields[5].startswith("/SYSV"):
                start, end = (int(value, 16) for value in fields[0].split("-"))
                sizes.append(end - start)
    return sizes


@pytest.mark.parametrize("render_driver", [
    # SDL's software renderer: the pages kept in images shared with the X
    # server, which shows them itself.
    pytest.param(None, id="shared_images"),
    # OpenGL (Mesa's software rasteriser here): the pages kept in SDL's
    # textures.
    pytest.param("opengl", id="textures"),
])
@pytest.mark.parametrize("window_size", [(1040, 750), (700, 600)],
                         ids=["between_factors_bars_beside", "between_factors_bars_above"])
def test_the_window_shows_the_cores_enlargement_pixel_for_pixel(x_session, start_spindles,
                                                                expected_page, enlarged_picture,
                                                                render_driver, window_size):
    # A picture of 1000 x 750 (3.125 page pixels across, 3.75 down) and of
    # 700 x 525 (2.19, 2.63): the window shows the pixels every browser
    # engine shows at the same size, the core's enlargement, where it lies.
    x = x_session
    env = dict(x.env)
    if render_driver:
        env["SDL_RENDER_DRIVER"] = render_driver
    page = expected_page(DRAWING_BYTES, 0)
    program, window = start_in_window(x, start_spindles, feed=TO_A_STILL_PAGE, env=env)
    wait_for_page(x, window, page, DRAWING_BYTES / 60 + 30, "the still page", program)
    x.resize(window, *window_size)
    x0, y0, w, h = picture_rect(*window_size)
    rgb = enlarged_picture(page, w, h)
    nearest = None

    def shows_the_enlargement():
        nonlocal nearest
        picture = x.window_picture(window)
        if (picture.width, picture.height) != window_size:
            return False
        nearest = differences_from(picture, x0, y0, w, h, rgb)
        bars = [(bx, by) for bx in range(0, picture.width, 3) for by in range(0, picture.height, 3)
                if not (x0 <= bx < x0 + w and y0 <= by < y0 + h)]
        return nearest[0] == 0 and all(picture.at(bx, by) == (0, 0, 0) for bx, by in bars)
    try:
        wait_until("the enlarged picture", shows_the_enlargement, 15, interval=0.3)
    except TimedOut:
        raise AssertionError(f"the window differs from the core's enlargement at {nearest}; "
                             f"{x.describe(window)}") from None
    assert opengl_loaded(program) == (render_driver == "opengl")
    if render_driver is None:
        # A page kept in an image of the picture's size, whole pages of
        # memory.
        assert -(-w * h * 4 // 4096) * 4096 in shared_segment_sizes(program), \
            "no image of the picture's size is shared with the server"
    program.close_input()
    assert program.wait(10) == EXIT_OK


def test_fullscreen_and_minimise_keep_the_picture(x_session_with_openbox, start_spindles,
                                                  expected_page):
    x = x_session_with_openbox
    still = StillPage(x, start_spindles, expected_page)
    window = still.window
    screen = (x.screen_width, x.screen_height)

    def size_is(expected_fullscreen, what):
        wait_until(what, lambda: (x.geometry(window)[2:] == screen) == expected_fullscreen, 5,
                   interval=0.05)

    # Host keys work while keys come from standard input.
    still.step("F11", lambda: x.key(window, "F11"))
    size_is(True, "fullscreen after F11")
    still.step("F11 again", lambda: x.key(window, "F11"))
    size_is(False, "a window again after F11")
    still.step("Alt+Enter", lambda: x.key(window, "alt+Return"))
    size_is(True, "fullscreen after Alt+Enter")
    still.step("Alt+Enter again", lambda: x.key(window, "alt+Return"))
    size_is(False, "a window again after Alt+Enter")
    still.step("minimising", lambda: x.minimise(window), compare=False)
    still.step("restoring", lambda: x.activate(window))
    still.end()


# The least window whose picture stays legible: the page at 320 x 240.
LEAST_SIZE = (320, 240)


def test_window_manager_keeps_the_least_legible_size(x_session_with_openbox, start_spindles,
                                                     expected_page):
    # Before, the window could be shrunk to 1 x 1, its picture gone.
    x = x_session_with_openbox
    still = StillPage(x, start_spindles, expected_page)
    window = still.window
    hints = x.run("xprop", "-id", window, "WM_NORMAL_HINTS")
    least = "program specified minimum size: {} by {}".format(*LEAST_SIZE)
    assert least in hints, f"{least!r} missing from {hints!r}"
    for asked in [(100, 80), (1, 1), (319, 500), (900, 239)]:
        expected = tuple(max(a, m) for a, m in zip(asked, LEAST_SIZE))
        still.step(f"a resize to {asked[0]}x{asked[1]}",
                   lambda asked=asked: x.resize(window, *asked))
        size = x.geometry(window)[2:]
        assert size == expected, f"asked for {asked}, the window is {size}, not {expected}"
    still.end()


def test_minimised_window_does_not_spin(x_session_with_openbox, start_spindles):
    x = x_session_with_openbox
    program, window = start_in_window(x, start_spindles)
    wait_for_drawn_dots(x, window)
    x.key(window, "Return")
    time.sleep(0.3)
    x.minimise(window)
    wait_until("the window to be minimised", lambda: not x.is_viewable(window), 5, interval=0.05)
    time.sleep(0.3)
    before, start = program.cpu_seconds(), time.monotonic()
    time.sleep(2)
    share = (program.cpu_seconds() - before) / (time.monotonic() - start)
    # Spinning takes a whole core; the paced playback a few per cent.
    print(f"minimised: {share:.1%} of a core")
    assert share < 0.5, f"minimised, playback took {share:.0%} of a core"
    assert program.running(), "the program ended while minimised"
    x.activate(window)
    time.sleep(0.3)
    assert len(distinct_pictures(x, window, 30)) >= 2, "playback stopped after restoring"
    status = press_until_end(x, window, program, "Escape")
    assert status == EXIT_OK, f"status {status}"


# The pointer ------------------------------------------------------------------

def pointer_shows(x):
    """Whether the pointer's current image has any pixel that is not fully
    transparent."""
    connection = xdisplay.Display(x.display)
    try:
        connection.xfixes_query_version()
        image = connection.xfixes_get_cursor_image(None)
        return any(pixel >> 24 for pixel in image.cursor_image)
    finally:
        connection.close()


def test_pointer_hides_when_still_and_in_fullscreen(x_session_with_openbox, start_spindles):
    x = x_session_with_openbox
    program, window = start_in_window(x, start_spindles, feed=INTO_PLAYBACK)
    x.run("xdotool", "mousemove", "--window", window, "100", "100")
    wait_until("the pointer moved over the window", lambda: pointer_shows(x), 5, interval=0.05)
    wait_until("the still pointer to go", lambda: not pointer_shows(x), 5, interval=0.05)
    x.run("xdotool", "mousemove_relative", "5", "5")
    wait_until("the pointer to come back as it moves", lambda: pointer_shows(x), 5,
               interval=0.05)
    x.key(window, "F11")
    wait_until("fullscreen", lambda: x.geometry(window)[2:] == (x.screen_width, x.screen_height),
               5, interval=0.05)
    wait_until("the pointer to go in fullscreen", lambda: not pointer_shows(x), 5,
               interval=0.05)
    for step in range(10):
        x.run("xdotool", "mousemove_relative", "--", "7" if step % 2 else "-7", "3")
        time.sleep(0.1)
        assert not pointer_shows(x), f"the pointer showed in fullscreen as it moved ({step})"
    program.close_input()
    assert program.wait(10) == EXIT_OK


# What the window draws with ---------------------------------------------------

def opengl_loaded(program):
    """Whether the program has mapped OpenGL's libraries."""
    with open(f"/proc/{program.process.pid}/maps") as f:
        names = {os.path.basename(line.split()[-1]) for line in f if "/" in line}
    return any(name.startswith(("libGLX", "libEGL")) or name.endswith("_dri.so")
               for name in names)


@pytest.mark.parametrize("render_driver, loaded", [
    # Xvfb's OpenGL is Mesa's software rasteriser: not worth loading.
    pytest.param(None, False, id="software_opengl_not_loaded"),
    # A renderer the user names is taken as named.
    pytest.param("opengl", True, id="opengl_named"),
    pytest.param("software", False, id="software_named"),
])
def test_renderer_follows_the_opengl_found(x_session, start_spindles, expected_page,
                                           render_driver, loaded):
    env = dict(x_session.env)
    if render_driver:
        env["SDL_RENDER_DRIVER"] = render_driver
    page = expected_page(DRAWING_BYTES, 0)
    program, window = start_in_window(x_session, start_spindles, feed=TO_A_STILL_PAGE, env=env)
    wait_for_page(x_session, window, page, DRAWING_BYTES / 60 + 30, "the picture", program)
    assert opengl_loaded(program) == loaded, f"OpenGL loaded: {opengl_loaded(program)}"
    program.close_input()
    assert program.wait(10) == EXIT_OK


def files_under(*folders):
    return [os.path.join(root, name) for folder in folders
            for root, _, names in os.walk(folder) for name in names]


@pytest.mark.parametrize("render_driver", [
    # The renderer's probe, a child, makes an OpenGL context to ask it.
    pytest.param(None, id="renderer_probed"),
    pytest.param("opengl", id="opengl_named"),
])
@pytest.mark.parametrize("cache", ["empty_folder", "under_a_file"])
def test_writes_no_file_and_nothing_about_one(x_session, start_spindles, work_dir, render_driver,
                                              cache):
    # Mesa's shader cache went under the user's cache folder (1.3 MB), where
    # the window writes no file; a full disk under it crashed OpenGL's
    # renderer, and a cache folder that cannot be made had Mesa print a line.
    home = os.path.join(work_dir, "home")
    os.mkdir(home)
    if cache == "empty_folder":
        cache_home = os.path.join(work_dir, "cache")
        os.mkdir(cache_home)
    else:
        cache_home = os.path.join(home, "a-file", "cache")
        with open(os.path.join(home, "a-file"), "w"):
            pass
    env = {k: v for k, v in x_session.env.items() if k != "MESA_SHADER_CACHE_DISABLE"}
    env.update(HOME=home, XDG_CACHE_HOME=cache_home)
    if render_driver:
        env["SDL_RENDER_DRIVER"] = render_driver
    program, window = start_in_window(x_session, start_spindles, feed=TO_A_STILL_PAGE, env=env)
    wait_until("dots of the drawing",
               lambda: light_blue_pixels(x_session.window_picture(window)) >= 20, 30,
               interval=0.2)
    program.close_input()
    assert program.wait(10) == EXIT_OK
    assert program.stderr() == "", f"the window wrote {program.stderr()!r}"
    written = [path for path in files_under(home, work_dir + "/cache")
               if not path.endswith("a-file")]
    assert not written, f"files written: {written}"


@pytest.mark.parametrize("runtime_dir", [None, "run/user/0"], ids=["unset", "not_from_the_root"])
def test_a_wayland_name_that_cannot_be_found_says_nothing(x_session, start_spindles, runtime_dir):
    # A Wayland display named where no runtime folder says where it is: the
    # window opens on X11, and Wayland's library, asked about it before,
    # printed "XDG_RUNTIME_DIR is invalid or not set".
    env = {k: v for k, v in x_session.env.items() if k != "XDG_RUNTIME_DIR"}
    env["WAYLAND_DISPLAY"] = "wayland-0"
    if runtime_dir:
        env["XDG_RUNTIME_DIR"] = runtime_dir
    program, _ = start_in_window(x_session, start_spindles, feed=INTO_PLAYBACK, env=env)
    time.sleep(0.5)
    program.close_input()
    assert program.wait(10) == EXIT_OK
    assert program.stderr() == "", f"the window wrote {program.stderr()!r}"


def unserved_display():
    """A display number no X server has: not the number of one just killed,
    which a test beside this one may take for its own server at once."""
    number = 5000
    while os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock"):
        number += 1
    return f":{number}"


def test_opengl_renderer_is_found_before_the_window_opens(x_session, gl_probe):
    # What decides the renderer: Xvfb's OpenGL names Mesa's llvmpipe. With
    # no server there is no answer, and no wait for one.
    def probe(env):
        return subprocess.run([gl_probe], env=env, capture_output=True, text=True, timeout=30)
    found = probe(x_session.env)
    print(f"answered in {found.stderr.strip()}: {found.stdout.strip()}")
    assert found.returncode == 0, f"no answer: {found.stderr!r}"
    assert "llvmpipe" in found.stdout, f"renderer {found.stdout!r}"
    gone = probe({**x_session.env, "DISPLAY": unserved_display()})
    assert gone.returncode == 1 and gone.stdout == "", f"{gone.stdout!r} {gone.stderr!r}"
