"""The real program in an X window while the host works against it: closed
standard streams, other clients taking its window or its connection away,
the X server ending during start-up, huge windows, resize storms, a close
in the middle of a long count-down or of the fatal path's wait, and helper
processes that would outlive it."""

import contextlib
import os
import resource
import signal
import subprocess
import time

import pytest
from Xlib import X
from Xlib import display as xdisplay

from harness import (DRAWING_BYTES, EXIT_FATAL, EXIT_OK, FATAL_LINES, FILLER, WINDOW_TITLE,
                     TimedOut, die_with_parent, exit_after_signal, wait_until)
from test_terminal import assert_restored
from test_window import StillPage, wait_for_drawn_dots, wait_for_page
from window_run import INTO_PLAYBACK, start_in_window
from x_session import XSession

# What Xlib prints when it ends the process itself (its warnings, such as
# the garbage a dying connection delivers, are harmless).
XLIB_OWN_MESSAGES = ("X Error of failed request", "XIO:")
# A close must end the program this soon.
CLOSE_ANSWERED_WITHIN = 0.1


def assert_fatal_path(message):
    for line in FATAL_LINES:
        assert line in message, f"{line!r} missing from {message!r}"
    for own in XLIB_OWN_MESSAGES:
        assert own not in message, f"Xlib spoke itself: {message!r}"


def end_fatal_wait(program, stdin):
    """The key the fatal path waits for: a byte, or the end of the input."""
    if stdin == "pty":
        program.type_on_terminal(b"k")
    else:
        program.close_input()


# Closed standard streams -------------------------------------------------------

@pytest.fixture
def start_with_closed(spindles, work_dir):
    """start_with_closed(env, fd) starts the program with `fd` (0, 1 or 2)
    closed, its input a pipe and its output files otherwise."""
    processes = []

    def start(env, fd):
        def close_it():
            die_with_parent()
            os.close(fd)
        with open(os.path.join(work_dir, "out"), "wb") as out, \
                open(os.path.join(work_dir, "err"), "wb") as err:
            process = subprocess.Popen([spindles], stdin=subprocess.PIPE, stdout=out,
                                       stderr=err, env=env, start_new_session=True,
                                       preexec_fn=close_it)
        processes.append(process)
        return process
    yield start
    for process in processes:
        if process.poll() is None:
            process.kill()
            process.wait()
        process.stdin.close()


@pytest.mark.parametrize("fd", [0, 1, 2], ids=["stdin", "stdout", "stderr"])
def test_closed_standard_stream(x_session, start_with_closed, fd):
    # A closed input counts as an empty one; a closed output changes
    # nothing. Before, the X connection took the free number, and the
    # program read its protocol bytes as keys for ever.
    process = start_with_closed(x_session.env, fd)
    if fd != 0:
        x_session.find_window(WINDOW_TITLE)
        process.stdin.write(FILLER * 20)
        process.stdin.close()
    try:
        status = process.wait(20)
    except subprocess.TimeoutExpired:
        pytest.fail(f"with fd {fd} closed the program was still running after 20 s")
    assert status == EXIT_OK, f"with fd {fd} closed: status {status}"


# A limit of open files too low for a window ---------------------------------------

@pytest.mark.parametrize("limit, failure", [
    # No room for SDL's second connection to the X server: before, the place
    # said "no display" while a display was there.
    pytest.param(4, "the display could not be opened", id="no_room_for_the_connections"),
    # Room for the connections, none for the locale's tables that the title
    # goes through: before, the window opened without its title.
    pytest.param(5, "the window could not be given its title", id="no_room_for_the_title"),
])
def test_too_many_open_files_says_so(x_session, spindles, work_dir, limit, failure):
    def limited():
        die_with_parent()
        resource.setrlimit(resource.RLIMIT_NOFILE, (limit, limit))
    with open(os.path.join(work_dir, "err"), "wb") as err:
        process = subprocess.Popen([spindles], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                   stderr=err, env=x_session.env, start_new_session=True,
                                   preexec_fn=limited)
    try:
        def message():
            with open(os.path.join(work_dir, "err")) as f:
                return f.read()
        wait_until("the fatal path's message", lambda: FATAL_LINES[1] in message(), 15,
                   interval=0.05)
        place = f"in select_screen: no display: {failure}: too many open files"
        assert place in message(), f"{place!r} missing from {message()!r}"
        assert_fatal_path(message())
        process.stdin.close()
        status = process.wait(10)
        assert status == EXIT_FATAL, f"status {status}, not {EXIT_FATAL}"
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        process.stdin.close()


@pytest.mark.parametrize("path, flags, error", [
    pytest.param("/", os.O_RDONLY, "Is a directory", id="a_folder"),
    pytest.param("/dev/null", os.O_WRONLY, "Bad file descriptor", id="open_for_writing_only"),
])
def test_unreadable_input_takes_the_fatal_path(x_session, start_spindles, path, flags, error):
    # No end of input, as it was taken for before (status 0, nothing said).
    fd = os.open(path, flags | os.O_CLOEXEC)
    try:
        program = start_spindles(x_session.env, stdin=fd)
        status = program.wait(20)
    finally:
        os.close(fd)
    assert status == EXIT_FATAL, f"status {status}, not {EXIT_FATAL}"
    message = program.stderr()
    assert_fatal_path(message)
    place = f"in poll_key: standard input cannot be read: {error}"
    assert place in message, f"{place!r} missing from {message!r}"


# Another client taking the window away -------------------------------------------

# A window manager changes what SDL's teardown waits for: under one, SDL
# waited for ever for a window destroyed by another client to be unmapped,
# most of all in fullscreen.
WINDOW_MANAGERS = [
    pytest.param(False, (), id="no_window_manager"),
    pytest.param(True, (), id="openbox"),
    pytest.param(True, ("--fullscreen",), id="openbox_fullscreen"),
]


@pytest.mark.parametrize("manager, args", WINDOW_MANAGERS)
@pytest.mark.parametrize("moment", ["drawing", "playback", "waiting_for_input"])
@pytest.mark.parametrize("action", ["windowclose", "windowkill"])
def test_window_taken_away(work_dir, start_spindles, action, moment, manager, args):
    # windowclose destroys the window (its requests are refused from then
    # on), windowkill cuts the connection: either way the display failed,
    # and the program says so on the fatal path instead of Xlib exiting,
    # then ends after the key without waiting on the window that is gone.
    x = XSession(work_dir, window_manager=manager)
    try:
        window_taken_away(x, start_spindles, action, moment, args)
    finally:
        x.close()


def window_taken_away(x, start_spindles, action, moment, args):
    stdin = "pipe" if moment == "waiting_for_input" else "pty"
    program, window = start_in_window(x, start_spindles,
                                      feed=INTO_PLAYBACK if stdin == "pipe" else None, args=args)
    # Found as soon as it is made: opening is over once it shows, and the
    # drawing has begun. (A loss while SDL shows it ends the process
    # without a word.)
    wait_until("the window shown", lambda: x.is_viewable(window), 15, interval=0.05)
    time.sleep(0.5)
    if moment == "playback":
        x.key(window, "Return")
        time.sleep(0.5)
    elif moment == "waiting_for_input":
        time.sleep(0.5)
    x.run("xdotool", action, window, check_status=False)
    wait_until("the fatal path's message",
               lambda: FATAL_LINES[1] in program.stderr() or not program.running(), 15,
               interval=0.05)
    assert_fatal_path(program.stderr())
    assert program.running(), "the program did not wait for a key"
    end_fatal_wait(program, stdin)
    status = program.wait(10)
    assert status == EXIT_FATAL, f"status {status}, not {EXIT_FATAL}"


# The display lost as the program ends --------------------------------------------

# How many runs each case makes: the loss and the end meet at a moment
# that differs from run to run.
RUNS_AT_THE_END = 3
# Within this, the program must have ended: never a wait on what is gone.
ENDED_WITHIN = 10


@pytest.mark.parametrize("manager", [False, True], ids=["no_window_manager", "openbox"])
def test_display_lost_as_the_input_ends(work_dir, start_spindles, manager):
    # The end of the input is a normal end only with the display still
    # there: before, the X server killed as the input ended left the program
    # spinning for ever in SDL's teardown about one run in two, and the other
    # runs ended with status 1 and nothing said.
    for run in range(RUNS_AT_THE_END):
        x = XSession(work_dir, window_manager=manager)
        try:
            program, _ = start_in_window(x, start_spindles, feed=INTO_PLAYBACK)
            time.sleep(1)
            x.kill_server(wait=False)
            program.close_input()
            try:
                status = program.wait(ENDED_WITHIN)
            except TimedOut:
                pytest.fail(f"run {run + 1}: still running {ENDED_WITHIN} s after the end "
                            f"of its input, {program.cpu_seconds():.1f} s of CPU")
        finally:
            x.close()
        message = program.stderr()
        assert status == EXIT_FATAL, f"run {run + 1}: status {status}; {message!r}"
        assert_fatal_path(message)
        gone = f"in the window: the X display {x.display} went away"
        assert gone in message, f"run {run + 1}: {gone!r} missing from {message!r}"


# A window manager that never shows the window -------------------------------------

# How long the program waits for its window to be shown.
MAP_WAIT_SECONDS = 5
NOT_SHOWN_PLACE = ("in select_screen: no display: the window manager did not show the window "
                   f"within {MAP_WAIT_SECONDS} s")


@contextlib.contextmanager
def window_manager_that_never_shows(work_dir, kind):
    """An X session whose window manager takes every request to map a
    window and never does: a client holding the root window's
    SubstructureRedirect that ignores them, or openbox stopped."""
    session = XSession(work_dir, window_manager=kind == "stopped_openbox")
    connection = None
    try:
        if kind == "stopped_openbox":
            session.manager.send_signal(signal.SIGSTOP)
        else:
            connection = xdisplay.Display(session.display)
            connection.screen().root.change_attributes(event_mask=X.SubstructureRedirectMask)
            connection.sync()
        yield session
    finally:
        if connection is not None:
            connection.close()
        session.close()


NEVER_SHOWING = [pytest.param(kind, id=kind) for kind in ("ignores_map_requests",
                                                          "stopped_openbox")]


@pytest.mark.parametrize("manager", NEVER_SHOWING)
def test_a_window_never_shown_counts_as_none(work_dir, start_spindles, manager):
    # Before, the program waited inside SDL for the map for ever, silently;
    # not even the end of its input ended it.
    with window_manager_that_never_shows(work_dir, manager) as x:
        program = start_spindles(x.env, stdin="pipe")
        wait_until("the fatal path's message", lambda: FATAL_LINES[1] in program.stderr(),
                   MAP_WAIT_SECONDS + 10, interval=0.05)
        took = time.monotonic() - program.started
        message = program.stderr()
        assert_fatal_path(message)
        assert NOT_SHOWN_PLACE in message, f"{NOT_SHOWN_PLACE!r} missing from {message!r}"
        assert took >= MAP_WAIT_SECONDS - 0.5, f"given up after {took:.1f} s"
        windows = x.run("xdotool", "search", "--name", f"^{WINDOW_TITLE}$", check_status=False)
        assert windows.strip() == "", "the window that was not shown is still there"
        program.close_input()
        status = program.wait(10)
        assert status == EXIT_FATAL, f"status {status}, not {EXIT_FATAL}"


@pytest.mark.parametrize("manager", NEVER_SHOWING)
def test_a_window_never_shown_leaves_the_picture_to_the_terminal(work_dir, pane, manager):
    with window_manager_that_never_shows(work_dir, manager) as x:
        pane.run_spindles(extra_env=f"DISPLAY={x.display}")
        pane.wait_for_full_screen()
        pane.wait_for_braille(timeout=MAP_WAIT_SECONDS + 10)
        pane.keys("C-c")
        assert_restored(pane, pane.status(timeout=10), exit_after_signal(signal.SIGINT))


# The X server ending during start-up ----------------------------------------------

RUNS_PER_DELAY = 3


@pytest.mark.parametrize("delay", [0.02, 0.04, 0.06, 0.08, 0.1, 0.12, 0.15, 0.2, 0.3, 0.4],
                         ids=lambda d: f"{int(d * 1000)}ms")
@pytest.mark.parametrize("renderer", [None, "opengl"], ids=["software", "opengl"])
def test_server_killed_during_start(start_spindles, work_dir, delay, renderer):
    # Before, the OpenGL libraries crashed on the dead connection (SIGSEGV,
    # an xcb assertion) and Xlib exited. Each run must end with status 1.
    # It does so on the fatal path, except when the server ends inside SDL's
    # own start, before the window exists, or while SDL waits for it to be
    # mapped: there Xlib's exit is kept (status 1, nothing printed), since
    # SDL cannot survive a dead connection there. Later, SDL's calls that
    # meet the dead connection (its event pump goes on with the empty
    # replies and crashes; a write to it raises SIGPIPE) are guarded, and
    # end on the fatal path too. OpenGL, which a real GPU gets and which is
    # forced here, crashes and aborts on it in its own ways, before Xlib has
    # noticed anything: guarded the same.
    endings = []
    for _ in range(RUNS_PER_DELAY):
        session = XSession(work_dir)
        try:
            env = dict(session.env, SDL_RENDER_DRIVER=renderer) if renderer else session.env
            program = start_spindles(env, stdin="pipe")
            time.sleep(max(0.0, program.started + delay - time.monotonic()))
            session.kill_server()
            wait_until("the fatal path or the end",
                       lambda: FATAL_LINES[1] in program.stderr() or not program.running(), 15,
                       interval=0.02)
            program.close_input()
            status = program.wait(10)
        finally:
            session.close()
        message = program.stderr()
        endings.append("fatal path" if message else "Xlib's exit in SDL's start")
        assert status == EXIT_FATAL, f"status {status} after {delay} s; {message!r}"
        if message:
            assert_fatal_path(message)
    print(f"{delay} s: {endings}")


# Memory -----------------------------------------------------------------------

def peak_rss_mib(program):
    with open(f"/proc/{program.process.pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    raise AssertionError("no VmHWM")


def test_huge_window_keeps_memory_bounded(x_session, start_spindles, expected_page):
    # A 16384x16384 window took over 2 GB: the window's pixels and the
    # picture kept at that size.
    x = x_session
    still = StillPage(x, start_spindles, expected_page)
    before = peak_rss_mib(still.program)
    still.step("a resize to 16384x16384", lambda: x.resize(still.window, 16384, 16384),
               compare=False)
    time.sleep(1.5)
    grown = peak_rss_mib(still.program) - before
    assert grown < 64, f"a huge window added {grown:.0f} MiB"
    wait_for_page(x, still.window, still.page, 10, "the picture in the shrunk window",
                  still.program)
    still.end()


# A storm of resizes ---------------------------------------------------------------

def test_resize_storm(x_session, start_spindles, expected_page):
    # Hundreds of resizes in a second while playback shows frame after
    # frame: the program keeps going, shows every frame in order (the page
    # it ends on depends on how many it showed) and the picture is right.
    x = x_session
    playback_bytes = 60
    page = expected_page(DRAWING_BYTES, playback_bytes)
    still = StillPage(x, start_spindles, expected_page)
    connection = xdisplay.Display(x.display)
    try:
        target = connection.create_resource_object("window", int(still.window))
        sizes = [(1, 1), (16384, 16384), (200, 900), (1280, 1024), (333, 77), (960, 720)]
        start = time.monotonic()
        for n in range(300):
            width, height = sizes[n % len(sizes)]
            target.configure(width=width + n % 7, height=height + n % 5)
            connection.flush()
            if n % 5 == 0:
                still.program.write(FILLER)
            time.sleep(0.002)
        storm = time.monotonic() - start
        target.configure(width=1000, height=500)
        connection.sync()
    finally:
        connection.close()
    print(f"300 resizes in {storm:.2f} s")
    assert still.program.running(), "the program ended during the storm"
    wait_for_page(x, still.window, page, 20, "the picture after the storm", still.program)
    still.end()


# A close while the program is busy elsewhere ---------------------------------------

def picture_holds_still(x, window, seconds):
    first = x.window_picture(window).key()
    time.sleep(seconds)
    return x.window_picture(window).key() == first


def close_and_time(x, window, program):
    x.request_close(window)
    closed = time.monotonic()
    status = program.wait(10)
    return status, time.monotonic() - closed


def test_close_during_a_long_count_down(x_session, start_spindles):
    x = x_session
    program, window = start_in_window(x, start_spindles)
    wait_for_drawn_dots(x, window)
    x.key(window, "Return")
    time.sleep(0.3)
    # Left arrows count at a frame's first poll only. Typed in a burst they
    # wait in the keyboard buffer and polls take them one each, so every
    # other one doubles the count-down: a burst of 15 makes a frame last
    # over a second, a second burst minutes.
    x.focus(window)
    for _ in range(3):
        x.run("xdotool", "key", "--clearmodifiers", *["Left"] * 15)
        time.sleep(2)
        if picture_holds_still(x, window, 1.0):
            break
    else:
        pytest.fail("the frames never grew long")
    status, took = close_and_time(x, window, program)
    assert status == EXIT_OK, f"status {status}"
    assert took < CLOSE_ANSWERED_WITHIN, f"the program ended {took * 1000:.0f} ms after the close"


def free_graphics_contexts(x, window):
    """Frees, from another connection, the graphics contexts of the client
    that owns `window`: its next drawing is refused (BadGC) while the window
    stays, as a hostile client can do to any other."""
    connection = xdisplay.Display(x.display)
    try:
        connection.set_error_handler(lambda *args: None)
        owner = int(window) & ~0x1FFFFF
        for resource in range(owner + 1, owner + 0x200):
            if resource != int(window):
                connection.create_resource_object("gc", resource).free()
        connection.sync()
    finally:
        connection.close()


def test_close_during_the_fatal_wait(x_session, start_spindles):
    # The display refused a request while the window stays: the fatal path
    # waits for its key, and a close still ends the program, as a failure.
    x = x_session
    program, window = start_in_window(x, start_spindles, feed=INTO_PLAYBACK)
    time.sleep(0.5)
    free_graphics_contexts(x, window)
    # Drawing again after a resize meets the refusal.
    x.resize(window, 800, 600)
    wait_until("the fatal path's message", lambda: FATAL_LINES[1] in program.stderr(), 15,
               interval=0.05)
    assert_fatal_path(program.stderr())
    time.sleep(0.5)
    assert program.running(), "the program did not wait for a key"
    status, took = close_and_time(x, window, program)
    assert status == EXIT_FATAL, f"status {status}, not {EXIT_FATAL}"
    assert took < CLOSE_ANSWERED_WITHIN, f"the program ended {took * 1000:.0f} ms after the close"


# Nothing left behind ------------------------------------------------------------

def processes_marked(marker):
    """Processes whose environment carries `marker`: everything the program
    started, and what those started in turn."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == os.getpid():
            continue
        try:
            with open(f"/proc/{entry}/environ", "rb") as f:
                if marker in f.read().split(b"\0"):
                    found.append(int(entry))
        except OSError:
            pass
    return found


def test_no_process_outlives_the_program(x_session, start_spindles, work_dir):
    # Where no session bus is known, SDL's message-bus client starts
    # `dbus-launch --autolaunch`, whose daemon stays with the X display. A
    # stand-in for it on PATH (where the real one is missing) does the same.
    marker_value = f"{os.getpid()}-{time.monotonic_ns()}"
    marker = f"SPINDLES_E2E_RUN={marker_value}".encode()
    helpers = os.path.join(work_dir, "bin")
    os.mkdir(helpers)
    launcher = os.path.join(helpers, "dbus-launch")
    with open(launcher, "w") as f:
        f.write("#!/bin/sh\nsetsid sleep 120 </dev/null >/dev/null 2>&1 &\nexit 1\n")
    os.chmod(launcher, 0o755)
    env = dict(x_session.env, SPINDLES_E2E_RUN=marker_value,
               PATH=helpers + os.pathsep + x_session.env.get("PATH", ""))
    for name in ("DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"):
        env.pop(name, None)
    try:
        program = start_spindles(env, stdin="pipe")
        x_session.find_window(WINDOW_TITLE)
        program.write(FILLER * 20)
        program.close_input()
        status = program.wait(20)
        assert status == EXIT_OK, f"status {status}"
        time.sleep(0.5)
        left = processes_marked(marker)
        commands = []
        for pid in left:
            try:
                with open(f"/proc/{pid}/cmdline", "rb") as f:
                    commands.append(f.read().replace(b"\0", b" ").decode(errors="replace"))
            except OSError:
                pass
        assert not left, f"left running after the program: {commands}"
    finally:
        for pid in processes_marked(marker):
            try:
                os.kill(pid, 9)
            except ProcessLookupError:
                pass
