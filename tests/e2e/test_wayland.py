"""The real program in a window on Wayland compositors of the tests' own:
sway headless (window commands, virtual keys, screenshots) and weston on
its X11 back end inside a private Xvfb (keys typed on that X server); and
weston's headless back end, whose missing seat must count as no window."""

import os
import signal
import time

import pytest

from harness import (DRAWING_BYTES, EXIT_FATAL, EXIT_OK, FATAL_LINES, FILLER, NO_DISPLAY_LINE,
                     TimedOut, wait_until)
from test_window import light_blue_pixels, mismatches
from wayland_session import Sway, Weston


@pytest.fixture
def sway(work_dir):
    compositor = Sway(work_dir)
    yield compositor
    compositor.close()


@pytest.fixture
def weston(x_session, work_dir):
    compositor = Weston(work_dir, x_session)
    yield compositor
    compositor.close()


@pytest.fixture
def seatless_weston(work_dir):
    compositor = Weston(work_dir)
    yield compositor
    compositor.close()


def wait_for_picture(take, page, timeout, what, program):
    """Until the picture `take()` gives shows `page`."""
    last = []

    def shows_page():
        nonlocal last
        last = mismatches(take(), page)
        return not last
    try:
        wait_until(what, shows_page, timeout, interval=0.3)
    except TimedOut:
        raise AssertionError(f"{what}: {len(last)} places differ, first {last[:5]}; "
                             f"program running: {program.running()}; "
                             f"its messages: {program.stderr()!r}") from None


def wait_for_drawn_dots(compositor):
    """Until the drawing has put dots on the screen: keys typed during the
    black first seconds are not the drawing's."""
    wait_until("dots of the drawing", lambda: light_blue_pixels(compositor.picture()) >= 100, 30,
               interval=0.2)


def start_still_page(start_spindles, expected_page, compositor):
    """The program showing page 1 of a cut-short drawing and waiting for
    more input, and the page it must show."""
    page = expected_page(DRAWING_BYTES, 0)
    program = start_spindles(compositor.env, stdin="pipe")
    program.write(FILLER * DRAWING_BYTES + b"\r")
    return program, page


def end_with_input(program):
    program.close_input()
    status = program.wait(10)
    assert status == EXIT_OK, f"the end of input gave status {status}"
    assert program.stderr() == "", f"unexpected messages: {program.stderr()!r}"


# The picture, resizes, fullscreen, close --------------------------------------

def test_sway_shows_the_page_through_resizes_and_fullscreen(sway, start_spindles,
                                                            expected_page):
    program, page = start_still_page(start_spindles, expected_page, sway)
    wait_for_picture(sway.picture, page, DRAWING_BYTES / 60 + 30,
                     "the picture at the opening size", program)
    node = sway.window()
    assert (node["rect"]["width"], node["rect"]["height"]) == (960, 720), f"{node['rect']}"
    for width, height in [(800, 500), (500, 900), (1200, 1000)]:
        sway.command(f'[title="^Spindles$"] resize set width {width} px height {height} px')
        wait_for_picture(sway.picture, page, 10, f"the picture at {width}x{height}",
                         program)
    # F11 is the window's own key: it works while the program's keys come
    # from standard input.
    for fullscreen in (True, False):
        sway.key("F11")
        wait_until("the fullscreen state", lambda: bool(sway.window()["fullscreen_mode"]) ==
                   fullscreen, 10, interval=0.1)
        wait_for_picture(sway.picture, page, 10,
                         "the picture in fullscreen" if fullscreen else "the picture after it",
                         program)
    assert program.running(), "the program ended"
    end_with_input(program)


def test_sway_keeps_the_least_legible_size(sway, start_spindles, expected_page):
    # The window asks the compositor for a least size, 320 x 240, which
    # sway keeps to as it resizes.
    program, page = start_still_page(start_spindles, expected_page, sway)
    wait_for_picture(sway.picture, page, DRAWING_BYTES / 60 + 30, "the opening picture", program)
    for asked, kept in [((100, 80), (320, 240)), ((319, 500), (320, 500))]:
        sway.command('[title="^Spindles$"] resize set width {} px height {} px'.format(*asked))
        wait_until(f"the window at {kept} after asking for {asked}",
                   lambda kept=kept: (sway.window()["rect"]["width"],
                                      sway.window()["rect"]["height"]) == kept, 10,
                   interval=0.1)
        wait_for_picture(sway.picture, page, 10, f"the picture at {kept}", program)
    end_with_input(program)


def test_sway_close_ends_with_status_0(sway, start_spindles):
    program = start_spindles(sway.env, stdin="pipe")
    program.write(FILLER * 30 + b"\r")
    sway.wait_for_window()
    sway.command('[title="^Spindles$"] kill')
    status = program.wait(10)
    assert status == EXIT_OK, f"closing the window ended with status {status}"


def test_weston_shows_the_page_in_fullscreen(weston, start_spindles, expected_page):
    # With weston's own title bar drawn by libdecor's plugin, which must
    # say nothing on the way.
    program, page = start_still_page(start_spindles, expected_page, weston)
    wait_for_drawn_dots(weston)
    weston.key("F11")
    wait_for_picture(weston.picture, page, DRAWING_BYTES / 60 + 30,
                     "the picture filling the output", program)
    end_with_input(program)


def test_no_decoration_plugin_is_no_message(weston, start_spindles, work_dir):
    # Without a plugin libdecor would say so over the terminal: the window
    # asks the compositor for its title bar instead.
    empty = os.path.join(work_dir, "no-plugins")
    os.mkdir(empty)
    program = start_spindles(dict(weston.env, LIBDECOR_PLUGIN_DIR=empty), stdin="pipe")
    program.write(FILLER * 60 + b"\r")
    time.sleep(2)
    assert program.running(), f"the program ended: {program.stderr()!r}"
    end_with_input(program)


# Keys -------------------------------------------------------------------------

@pytest.mark.parametrize("compositor", ["sway", "weston"])
def test_keys_end_the_drawing_then_playback(request, start_spindles, compositor):
    # Keys from the compositor's seat: Enter ends the drawing, Esc playback.
    session = request.getfixturevalue(compositor)
    program = start_spindles(session.env, stdin="pty")
    wait_for_drawn_dots(session)
    session.key("Return")
    time.sleep(0.5)
    assert program.running(), "Enter during the drawing ended the program"
    for _ in range(40):
        if not program.running():
            break
        session.key("Escape")
    status = program.wait(10)
    assert status == EXIT_OK, f"Esc in playback ended with status {status}"


# The compositor going away ----------------------------------------------------

@pytest.mark.parametrize("compositor, moment, number", [
    pytest.param("weston", "drawing", signal.SIGKILL, id="weston_killed_drawing"),
    pytest.param("weston", "playback", signal.SIGTERM, id="weston_terminated_playback"),
    pytest.param("sway", "drawing", signal.SIGTERM, id="sway_terminated_drawing"),
    pytest.param("sway", "playback", signal.SIGKILL, id="sway_killed_playback"),
])
def test_compositor_lost(request, start_spindles, compositor, moment, number):
    # SDL reports a lost connection as a request to quit: it must end on the
    # fatal path, status 1, not as a close with status 0.
    session = request.getfixturevalue(compositor)
    program = start_spindles(session.env, stdin="pipe")
    # Playback reads two bytes a frame: these keep it presenting frame
    # after frame for longer than the test lasts; the drawing reads one a
    # page step.
    program.write(FILLER * 30 + b"\r" + FILLER * 4000 if moment == "playback"
                  else FILLER * 4000)
    time.sleep(2)
    assert program.running(), f"the program ended early: {program.stderr()!r}"
    display = session.env["WAYLAND_DISPLAY"]
    session.kill(number)
    status = program.wait(15)
    message = program.stderr()
    assert status == EXIT_FATAL, f"status {status}, not {EXIT_FATAL}; {message!r}"
    for line in (*FATAL_LINES, f"the Wayland display {display} went away"):
        assert line in message, f"{line!r} missing from {message!r}"


# How many runs each case of a loss at the end makes: the loss and the end
# meet at a moment that differs from run to run; and within how long the
# program must have ended.
RUNS_AT_THE_END = 3
ENDED_WITHIN = 10


@pytest.mark.parametrize("compositor", ["sway", "weston"])
def test_compositor_lost_as_the_input_ends(request, work_dir, start_spindles, compositor):
    # The end of the input is a normal end only with the display still
    # there: before, the compositor killed as the input ended gave status 0
    # and nothing said, every time, since SDL had not yet read the hang-up.
    for run in range(RUNS_AT_THE_END):
        session = (Sway(work_dir) if compositor == "sway"
                   else Weston(work_dir, request.getfixturevalue("x_session")))
        try:
            program = start_spindles(session.env, stdin="pipe")
            program.write(FILLER * 30 + b"\r")
            session.wait_for_window()
            time.sleep(1)
            display = session.env["WAYLAND_DISPLAY"]
            session.kill(signal.SIGKILL, wait=False)
            program.close_input()
            status = program.wait(ENDED_WITHIN)
        finally:
            session.close()
        message = program.stderr()
        assert status == EXIT_FATAL, f"run {run + 1}: status {status}; {message!r}"
        for line in (*FATAL_LINES, f"in the window: the Wayland display {display} went away"):
            assert line in message, f"run {run + 1}: {line!r} missing from {message!r}"


# A compositor without a seat ---------------------------------------------------

@pytest.mark.parametrize("driver", [None, "wayland"], ids=["any_driver", "wayland_named"])
def test_seatless_compositor_is_no_window(seatless_weston, start_spindles, driver):
    # SDL's video start crashes on it; with no terminal to fall back on, the
    # fatal path, also when the user names the Wayland driver.
    env = dict(seatless_weston.env)
    if driver:
        env["SDL_VIDEODRIVER"] = driver
    program = start_spindles(env, stdin="null")
    status = program.wait(20)
    message = program.stderr()
    assert status == EXIT_FATAL, f"status {status}, not {EXIT_FATAL}; {message!r}"
    for line in (*FATAL_LINES, NO_DISPLAY_LINE):
        assert line in message, f"{line!r} missing from {message!r}"


def test_seatless_compositor_leaves_the_terminal(seatless_weston, pane):
    env = seatless_weston.env
    pane.run_spindles(extra_env=f"XDG_RUNTIME_DIR={env['XDG_RUNTIME_DIR']} "
                                f"WAYLAND_DISPLAY={env['WAYLAND_DISPLAY']}")
    pane.wait_for_braille()
    pane.keys("Enter")
    time.sleep(0.3)
    for _ in range(40):
        if pane.read("status") is not None:
            break
        pane.keys("Escape")
        time.sleep(0.15)
    assert pane.status() == EXIT_OK


@pytest.mark.parametrize("delay", [0.02, 0.05, 0.08, 0.12, 0.2, 0.4],
                         ids=lambda d: f"{int(d * 1000)}ms")
def test_compositor_lost_during_start(work_dir, x_session, start_spindles, delay):
    # Status 1 every time: on the fatal path, or, where SDL waits for the
    # compositor's first answer to its new window in a loop that never
    # ends once the compositor is gone, with no message.
    endings = []
    for run in range(2):
        compositor = Weston(work_dir, x_session)
        try:
            program = start_spindles(compositor.env, stdin="pipe")
            program.write(FILLER * 4000)
            time.sleep(max(0.0, program.started + delay - time.monotonic()))
            compositor.kill(signal.SIGKILL if run % 2 else signal.SIGTERM)
            status = program.wait(15)
        finally:
            compositor.close()
        message = program.stderr()
        endings.append("fatal path" if message else "no message")
        assert status == EXIT_FATAL, f"status {status} after {delay} s; {message!r}"
        if message:
            for line in FATAL_LINES:
                assert line in message, f"{line!r} missing from {message!r}"
    print(f"{delay} s: {endings}")
