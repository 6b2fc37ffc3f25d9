"""The real program in an X window, on a private Xvfb: driven with xdotool,
its screenshots held against the page the same input gives in memory, its
frames timed by the server's reports of its drawing."""

import os
import time

import pytest

from harness import (DOT, DRAWING_BYTES, EXIT_FATAL, EXIT_OK, FATAL_LINES, FILLER, LIGHT_BLUE,
                     NO_DISPLAY_LINE, PAGE_HEIGHT, PAGE_WIDTH, WINDOW_TITLE, TimedOut,
                     slow_playback_with_left_arrows, wait_until, without_display)
from window_draws import WindowDraws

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
    program = start_spindles(x.env, stdin="pty")
    window = x.find_window(WINDOW_TITLE)
    assert x.window_name(window) == WINDOW_TITLE, "window title"
    width, height = x.geometry(window)[2:]
    assert (width, height) == OPENING_SIZE, f"opening size {width}x{height}"
    x.request_close(window)
    status = program.wait(10)
    assert status == EXIT_OK, f"closing the window ended with status {status}"


def test_close_while_waiting_for_input(x_session, start_spindles):
    # A poll waiting for its byte keeps the window answering.
    x = x_session
    program = start_spindles(x.env, stdin="pipe")
    program.write(FILLER * 10 + b"\r")
    window = x.find_window(WINDOW_TITLE)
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
    program = start_spindles(x.env, stdin="pty")
    window = x.find_window(WINDOW_TITLE)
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
    program = start_spindles(x.env, stdin="pty")
    window = x.find_window(WINDOW_TITLE)
    wait_for_drawn_dots(x, window)
    x.key(window, "Return")  # ends the drawing
    time.sleep(0.5)
    assert program.running(), "Enter during the drawing ended the program"
    seen = distinct_pictures(x, window, 40)
    assert 2 <= len(seen) <= 6, f"playback showed {len(seen)} different pictures, not up to six"
    status = press_until_end(x, window, program, key)
    assert status == EXIT_OK, f"{key} ended with status {status}"


# The pace of playback ---------------------------------------------------------

def test_left_arrows_slow_playback_by_whole_refreshes(x_session, start_spindles):
    # Once the count-down outlasts a refresh, each frame waits for the next
    # beat: 30, 20, 12 frames a second, never 50. The wait comes before the
    # frame's first look at the keyboard, so Lefts keep acting.
    x = x_session
    program = start_spindles(x.env, stdin="pty")
    window = x.find_window(WINDOW_TITLE)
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
    program = start_spindles(x.env, stdin="pipe")
    program.write(FILLER * DRAWING_BYTES + b"\r" + FILLER * playback_bytes)
    window = x.find_window(WINDOW_TITLE)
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
    program = start_spindles(x.env, stdin=stdin)
    if stdin == "pipe":
        program.write(FILLER * 30 + b"\r")  # then waits for more, in playback
    window = x.find_window(WINDOW_TITLE)
    if stdin == "pty":
        x.key(window, "Return")  # playback, presenting frame after frame
    time.sleep(1)
    x.kill_server()
    wait_until("the fatal path's message", lambda: FATAL_LINES[1] in program.stderr(), 15,
               interval=0.05)
    message = program.stderr()
    assert FATAL_LINES[0] in message, f"message {message!r}"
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
        self.program = start_spindles(x.env, stdin="pipe")
        self.program.write(FILLER * DRAWING_BYTES + b"\r")
        self.window = x.find_window(WINDOW_TITLE)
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


def test_minimised_window_does_not_spin(x_session_with_openbox, start_spindles):
    x = x_session_with_openbox
    program = start_spindles(x.env, stdin="pty")
    window = x.find_window(WINDOW_TITLE)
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
