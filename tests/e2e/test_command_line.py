"""The command line end to end: what --help, --version and a refused
command line print and the status they give (a refusal leaving the terminal
untouched), and where --window, --terminal, --fullscreen and --window-keys
put the picture and take the keys from."""

import os
import re
import shlex
import subprocess
import time
import zlib

import pytest
from Xlib import X
from Xlib import display as xdisplay

from conftest import SOURCE_ROOT
from harness import (EXIT_FATAL, EXIT_OK, FATAL_LINES, WINDOW_TITLE, braille_cells, die_with_parent,
                     wait_until, without_display)

EXIT_BAD_COMMAND_LINE = 2
USAGE_START = "Usage: spindles "


def project_version():
    with open(os.path.join(SOURCE_ROOT, "CMakeLists.txt")) as f:
        match = re.search(r"project\(spindles VERSION (\S+)", f.read())
    assert match, "no project(spindles VERSION ...) in CMakeLists.txt"
    return match.group(1)


class Run:
    """The program started with arguments, standard input /dev/null ("null")
    or a pseudo-terminal ("pty", so that keys typed in the window count),
    its output in files."""

    def __init__(self, spindles, args, env, work_dir, stdin):
        self.master = None
        self.stdout_path = os.path.join(work_dir, f"stdout-{time.monotonic_ns()}")
        self.stderr_path = self.stdout_path.replace("stdout", "stderr")
        source = subprocess.DEVNULL
        if stdin == "pty":
            self.master, source = os.openpty()
        with open(self.stdout_path, "wb") as stdout, open(self.stderr_path, "wb") as stderr:
            try:
                self.process = subprocess.Popen(
                    [spindles, *args], stdin=source, stdout=stdout, stderr=stderr, env=env,
                    start_new_session=True, preexec_fn=die_with_parent)
            finally:
                if stdin == "pty":
                    os.close(source)

    def wait(self, timeout):
        return self.process.wait(timeout=timeout)

    def running(self):
        return self.process.poll() is None

    def output(self, path):
        with open(path, "rb") as f:
            return f.read().decode(errors="replace")

    def stdout(self):
        return self.output(self.stdout_path)

    def stderr(self):
        return self.output(self.stderr_path)

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        if self.master is not None:
            os.close(self.master)
            self.master = None


@pytest.fixture
def start_run(spindles, work_dir):
    """start_run(args, env, stdin="null") gives a Run; whatever still runs
    is killed when the test ends."""
    runs = []

    def start(args, env, stdin="null"):
        run = Run(spindles, args, env, work_dir, stdin)
        runs.append(run)
        return run
    yield start
    for run in runs:
        run.stop()


# Describing the program and refusing a command line ---------------------------

TRY_HELP = "Try 'spindles --help' for more information."


@pytest.mark.parametrize("args", [
    pytest.param(["--help"], id="help"),
    pytest.param(["-h"], id="short_help"),
])
def test_help(start_run, args):
    run = start_run(args, without_display(os.environ))
    assert run.wait(20) == EXIT_OK
    stdout = run.stdout()
    assert run.stderr() == ""
    assert stdout.startswith(USAGE_START), f"stdout {stdout!r}"
    for option in ("--window", "--terminal", "--fullscreen", "-h, --help", "--version"):
        assert option in stdout, f"{option} missing from the usage"


def test_version(start_run):
    run = start_run(["--version"], without_display(os.environ))
    assert run.wait(20) == EXIT_OK
    assert run.stderr() == ""
    assert run.stdout() == f"spindles {project_version()}\n"


@pytest.mark.parametrize("args, fault", [
    pytest.param(["--bogus"], "unknown option '--bogus'", id="unknown_option"),
    pytest.param(["-x"], "unknown option '-x'", id="short_option"),
    pytest.param(["--window=yes"], "option '--window' takes no value", id="option_with_a_value"),
    pytest.param(["fast"], "unexpected argument 'fast'", id="argument"),
    pytest.param(["--window", "--terminal"], "--window and --terminal exclude each other",
                 id="window_and_terminal"),
    pytest.param(["--help", "--bogus"], "unknown option '--bogus'", id="help_and_a_bad_option"),
])
def test_refuses_in_two_lines(start_run, args, fault):
    """The line naming the fault, the line saying where to read more, on
    standard error; nothing else, and status 2."""
    run = start_run(args, without_display(os.environ))
    assert run.wait(20) == EXIT_BAD_COMMAND_LINE
    assert run.stdout() == ""
    assert run.stderr() == f"spindles: {fault}\n{TRY_HELP}\n"


def start_in_pane(pane, command):
    """Runs `command` in the pane's shell after a line of its own (see
    `Pane.run_noting`)."""
    pane.run_noting(command, first="printf 'before the run\\n'")


def test_refusal_leaves_the_terminal_alone(pane):
    start_in_pane(pane, f"{shlex.quote(pane.spindles)} --bogus 2> stderr")
    assert pane.status() == EXIT_BAD_COMMAND_LINE
    wait_until("the line settings after the run", lambda: pane.read("after"))
    assert pane.read("before") == pane.read("after")
    # Not cleared, not drawn on: the line before the run is still there, the
    # cursor just below it, on the main screen.
    assert pane.lines()[0] == "before the run"
    assert all(line == "" for line in pane.lines()[1:]), pane.lines()
    assert pane.flag("cursor_y") == "1"
    assert pane.flag("alternate_on") == "0"
    assert pane.flag("cursor_flag") == "1"
    assert pane.read("stderr").startswith("spindles: unknown option '--bogus'")


# Only one back end --------------------------------------------------------------

def assert_fatal(stderr, place):
    for line in (FATAL_LINES[0], place, FATAL_LINES[1]):
        assert line in stderr, f"{line!r} missing from {stderr!r}"


def test_window_without_a_display_does_not_fall_back_to_the_terminal(pane):
    """With a terminal there to fall back on, --window still takes the fatal
    path, which waits for a key from the terminal."""
    start_in_pane(pane, f"{shlex.quote(pane.spindles)} --window 2> stderr")
    wait_until("the fatal path's message", lambda: FATAL_LINES[1] in (pane.read("stderr") or ""))
    assert not braille_cells(pane.lines()), "the picture went to the terminal"
    assert pane.flag("alternate_on") == "0"
    pane.keys("k")
    assert pane.status() == EXIT_FATAL
    assert_fatal(pane.read("stderr"),
                 "in select_screen: no window: no display "
                 "(neither DISPLAY nor WAYLAND_DISPLAY is set)")
    wait_until("the line settings after the run", lambda: pane.read("after"))
    assert pane.read("before") == pane.read("after")


def test_window_on_a_display_without_a_real_driver(x_session, start_run):
    run = start_run(["--window"], dict(x_session.env, SDL_VIDEODRIVER="dummy"))
    assert run.wait(20) == EXIT_FATAL
    assert_fatal(run.stderr(), "in select_screen: no window: the display cannot be opened")


def test_terminal_when_standard_output_is_none(x_session, start_run):
    """A display is there, but --terminal does not take it."""
    run = start_run(["--terminal"], x_session.env)
    assert run.wait(20) == EXIT_FATAL
    assert_fatal(run.stderr(), "in select_screen: no terminal: standard output is not one")


def test_terminal_with_a_display_there(x_session, pane):
    """--terminal plays in the terminal although a window could open."""
    start_in_pane(pane, f"DISPLAY={x_session.display} {shlex.quote(pane.spindles)} --terminal")
    pane.wait_for_braille()
    windows = x_session.run("xdotool", "search", "--name", f"^{WINDOW_TITLE}$",
                            check_status=False)
    assert windows.strip() == "", "a window opened"
    pane.keys("Enter")
    pane.press_until_ended("Escape")
    assert pane.status() == EXIT_OK
    wait_until("the line settings after the run", lambda: pane.read("after"))
    assert pane.read("before") == pane.read("after")
    assert pane.flag("alternate_on") == "0"


# The window's options -------------------------------------------------------------

def test_fullscreen_from_the_start(x_session_with_openbox, start_run):
    x = x_session_with_openbox
    run = start_run(["--fullscreen"], x.env, stdin="pty")
    window = x.find_window(WINDOW_TITLE)
    screen = (x.screen_width, x.screen_height)
    wait_until("the window fullscreen", lambda: x.geometry(window)[2:] == screen, 10,
               interval=0.05)
    # F11 knows it started fullscreen: one press makes it a window.
    x.key(window, "F11")
    wait_until("a window after F11", lambda: x.geometry(window)[2:] != screen, 5, interval=0.05)
    assert run.running()


def keys_end_the_window(x, window, run):
    """Enter ends the drawing, then Esc the playback; each acts only at one
    poll of a frame, so it is pressed until taken."""
    x.key(window, "Return")
    deadline = time.monotonic() + 20
    while run.running():
        assert time.monotonic() <= deadline, "Esc did not end the program"
        x.key(window, "Escape")
        time.sleep(0.12)
    return run.wait(5)


@pytest.mark.parametrize("window_keys", [
    # As a desktop launcher starts it: standard input is /dev/null.
    pytest.param(True, id="window_keys"),
    # Without the option, that input's end ends the program at once.
    pytest.param(False, id="input_ends_it"),
])
def test_window_keys_with_input_from_dev_null(x_session, start_run, window_keys):
    x = x_session
    args = ["--window", "--window-keys"] if window_keys else ["--window"]
    run = start_run(args, x.env)
    if not window_keys:
        assert run.wait(20) == EXIT_OK
        return
    window = x.find_window(WINDOW_TITLE)
    time.sleep(1)
    assert run.running(), f"ended with {run.process.returncode}: {run.stderr()!r}"
    assert keys_end_the_window(x, window, run) == EXIT_OK


def read_png_rgba(path):
    """(width, height, rgba bytes) of an 8-bit RGBA PNG whose rows are not
    filtered, as the build writes its icons."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, idat, width, height = 8, b"", 0, 0
    while at < len(data):
        length = int.from_bytes(data[at:at + 4], "big")
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height = int.from_bytes(body[0:4], "big"), int.from_bytes(body[4:8], "big")
            assert body[8:10] == b"\x08\x06", "not 8-bit RGBA"
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    rows = zlib.decompress(idat)
    stride = 4 * width + 1
    assert all(rows[r * stride] == 0 for r in range(height)), "a filtered row"
    return width, height, b"".join(rows[r * stride + 1:(r + 1) * stride] for r in range(height))


def test_window_shows_the_icon(x_session, start_run, spindles):
    """The window's icon (_NET_WM_ICON) is the installed icon of its size."""
    x = x_session
    start_run([], x.env, stdin="pty")
    window = x.find_window(WINDOW_TITLE)
    connection = xdisplay.Display(x.display)
    try:
        target = connection.create_resource_object("window", int(window))
        icon = target.get_full_property(connection.intern_atom("_NET_WM_ICON"),
                                        X.AnyPropertyType)
    finally:
        connection.close()
    assert icon is not None, "the window has no icon"
    width, height, argb = icon.value[0], icon.value[1], icon.value[2:]
    png = os.path.join(os.path.dirname(spindles), "app", "icons", f"{width}x{height}", "apps",
                       "spindles.png")
    if not os.path.exists(png):
        pytest.skip(f"no icon of the window's size {width}x{height} beside the program")
    png_width, png_height, rgba = read_png_rgba(png)
    assert (png_width, png_height) == (width, height)
    assert len(argb) == width * height
    wrong = [i for i in range(width * height)
             if argb[i] & 0xFFFFFFFF != (rgba[4 * i + 3] << 24 | rgba[4 * i] << 16 |
                                         rgba[4 * i + 1] << 8 | rgba[4 * i + 2])]
    assert not wrong, f"{len(wrong)} icon pixels differ, first at {wrong[:5]}"
