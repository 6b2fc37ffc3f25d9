"""The real program in a tmux pane, under what a hostile host does to it:
every signal that ends a process, signals while the fatal path waits for a
key, closed standard streams, and a storm of size changes. Whatever ends it
must leave the pane as it was found (test_terminal.assert_restored) and the
status must tell what ended it."""

import os
import shlex
import signal
import subprocess
import threading
import time

import pytest

from harness import (DRAWING_BYTES, EXIT_FATAL, EXIT_OK, FATAL_LINES, FILLER, WINDOW_TITLE,
                     braille_cells, exit_after_signal, wait_until)
from test_terminal import assert_restored

# Signals the program ends its own way: the loop leaves the full screen.
LOOP_SIGNALS = ("SIGINT", "SIGTERM", "SIGHUP")
# Every other signal whose default action ends a process, the crashes among
# them: a handler restores the terminal, then the signal ends the process.
CRASH_SIGNALS = ("SIGSEGV", "SIGBUS", "SIGFPE", "SIGILL", "SIGABRT")
OTHER_SIGNALS = ("SIGQUIT", "SIGPIPE", "SIGUSR1", "SIGUSR2", "SIGALRM", "SIGVTALRM", "SIGPROF",
                 "SIGXCPU", "SIGXFSZ", "SIGIO", "SIGPWR", "SIGSYS", "SIGTRAP", "SIGSTKFLT",
                 "SIGRTMIN", "SIGRTMAX")
ENDING_SIGNALS = LOOP_SIGNALS + CRASH_SIGNALS + OTHER_SIGNALS


def number_of(name):
    return int(getattr(signal, name))


def start_drawing(pane, **run):
    pane.run_spindles(**run)
    pane.wait_for_full_screen()
    pane.wait_for_braille()


def start_playback(pane):
    start_drawing(pane)
    pane.keys("Enter")  # ends the drawing; playback shows the pages drawn
    time.sleep(0.5)
    assert pane.read("status") is None, "Enter during the drawing ended the program"


# Signals during the full screen ---------------------------------------------------

# When the signal comes, with the signals tried then: every one during the
# drawing, a few of each kind in playback.
SIGNAL_MOMENTS = [
    ("drawing", start_drawing, ENDING_SIGNALS),
    ("playback", start_playback, ("SIGQUIT", "SIGPIPE", "SIGUSR1", "SIGSEGV", "SIGABRT",
                                  "SIGRTMIN")),
]


@pytest.mark.parametrize("start, name", [
    pytest.param(start, name, id=f"{moment}-{name.lower()}")
    for moment, start, names in SIGNAL_MOMENTS for name in names])
def test_ending_signal_restores(pane, start, name):
    start(pane)
    os.kill(pane.pid(), number_of(name))
    assert_restored(pane, pane.status(timeout=10), exit_after_signal(number_of(name)))


def test_typed_quit_restores(pane):
    # Ctrl+\ is the terminal's own SIGQUIT, which ncurses' cbreak mode keeps.
    start_drawing(pane)
    pane.keys("C-\\")
    assert_restored(pane, pane.status(timeout=10), exit_after_signal(signal.SIGQUIT))


def test_signal_ignored_at_start_stays_ignored(pane):
    # A job started with SIGPIPE or SIGUSR1 ignored keeps them ignored.
    start_drawing(pane, extra_env="trap '' PIPE USR1;")
    for name in ("SIGPIPE", "SIGUSR1"):
        os.kill(pane.pid(), number_of(name))
    time.sleep(0.5)
    assert pane.read("status") is None, "an ignored signal ended the program"
    assert pane.flag("alternate_on") == "1", "an ignored signal left the full screen"
    os.kill(pane.pid(), signal.SIGTERM)
    assert_restored(pane, pane.status(timeout=10), exit_after_signal(signal.SIGTERM))


# Signals during the fatal path's wait for a key --------------------------------------

def pane_line_settings(pane):
    """The pane terminal's line settings now, read from outside."""
    tty = pane.flag("pane_tty")
    return subprocess.run(["stty", "-g", "-F", tty], capture_output=True, text=True,
                          check=True, timeout=10).stdout.strip()


def wait_for_the_fatal_wait(pane):
    wait_until("the fatal message",
               lambda: any(FATAL_LINES[1] in line for line in pane.lines()))
    # The wait takes a raw key: the line settings are changed while it lasts.
    before = wait_until("the line settings before the run", lambda: pane.read("before"))
    wait_until("the raw line of the wait", lambda: pane_line_settings(pane) != before,
               timeout=5)


# Where the fatal path comes from: a terminal that cannot show the picture, a
# standard output that is no terminal, or a window whose display dies under
# it (the wait then takes its raw key from the terminal the program was
# started from). Each starts the program in the pane, noting how it ends.
def start_on_a_dumb_terminal(pane, _request):
    pane.run_spindles(extra_env="TERM=dumb", report_ending=True)


def start_with_output_to_a_file(pane, _request):
    pane.run_spindles(redirections="> output", report_ending=True)


def start_then_lose_the_display(pane, request):
    x_session = request.getfixturevalue("x_session")
    pane.run_spindles(extra_env=f"DISPLAY={x_session.display}", report_ending=True)
    x_session.find_window(WINDOW_TITLE)
    time.sleep(0.5)
    x_session.kill_server()


# A key the pane types for the signal, or None to send it.
FATAL_WAIT_SIGNALS = [("SIGINT", "C-c"), ("SIGQUIT", "C-\\"), ("SIGTERM", None),
                      ("SIGHUP", None), ("SIGPIPE", None), ("SIGUSR1", None), ("SIGSEGV", None)]
# Each setup with the signals it is tried with: a display costs an X server,
# so the lost one takes the three that come by key or by the loop's own way.
FATAL_WAIT_CASES = [
    ("dumb_terminal", start_on_a_dumb_terminal, FATAL_WAIT_SIGNALS),
    ("output_to_a_file", start_with_output_to_a_file, FATAL_WAIT_SIGNALS),
    ("lost_display", start_then_lose_the_display, FATAL_WAIT_SIGNALS[:3]),
]


@pytest.mark.parametrize("start, name, key", [
    pytest.param(start, name, key, id=f"{setup}-{name.lower()}")
    for setup, start, signals in FATAL_WAIT_CASES for name, key in signals])
def test_signal_during_the_fatal_wait_restores_the_line(pane, request, start, name, key):
    start(pane, request)
    wait_for_the_fatal_wait(pane)
    if key:
        pane.keys(key)
    else:
        os.kill(pane.pid(), number_of(name))
    assert_restored(pane, pane.status(timeout=10), exit_after_signal(number_of(name)))
    assert pane.read("ending") == f"signal {number_of(name)}"


def test_key_ends_the_fatal_wait_with_the_line_restored(pane):
    # The way out the wait is for, for comparison with the signals above.
    pane.run_spindles(redirections="> output")
    wait_for_the_fatal_wait(pane)
    pane.keys("x")
    assert_restored(pane, pane.status(timeout=10), EXIT_FATAL)


# Stopped from outside and continued -----------------------------------------------

# In an interactive shell with job control, as a user has: when a job stops,
# it puts its own line settings back, and `fg` leaves them so.

def start_job(pane, extra_env=""):
    """The program as the shell's foreground job, its pid noted in `pid`."""
    run = f"echo $$ > pid; {extra_env} exec {shlex.quote(pane.spindles)}"
    pane.keys(f"bash -c {shlex.quote(run)}", "Enter")


def stop_and_bring_back(pane, stop):
    """Stops the job (SIGSTOP from outside, or Ctrl+Z typed), then brings it
    back with `fg`."""
    if stop == "sigstop":
        os.kill(pane.pid(), signal.SIGSTOP)
    else:
        pane.keys("C-z")
    wait_until("the job to stop", lambda: any("Stopped" in line for line in pane.lines()))
    pane.keys("fg", "Enter")


def end_job_noting_the_status(pane, pid, key):
    """Presses `key` until the job ends, then has the shell note its status
    and the line settings."""
    deadline = time.monotonic() + 20
    while os.path.exists(f"/proc/{pid}"):
        assert time.monotonic() <= deadline, f"{key} did not end the program"
        pane.keys(key)
        time.sleep(0.15)
    wait_until("the prompt after the run", lambda: pane.flag("alternate_on") == "0")
    pane.keys("echo $? > status; stty -g > after", "Enter")
    return pane.status()


@pytest.mark.parametrize("stop", ["sigstop", "ctrl_z"])
@pytest.mark.parametrize("moment", ["drawing", "playback"])
def test_continued_after_a_stop_takes_keys_again(pane, moment, stop):
    # Before, a SIGSTOP left the shell's settings in force after `fg`: keys
    # echoed over the picture, Enter came as a line feed and Esc waited in
    # the line buffer, so no key ended the program.
    pane.start_shell()
    start_job(pane)
    pane.wait_for_full_screen()
    pane.wait_for_braille()
    if moment == "playback":
        pane.keys("Enter")
        time.sleep(0.5)
    own_settings = pane_line_settings(pane)
    assert own_settings != pane.read("before"), "the program left the line as it found it"
    stop_and_bring_back(pane, stop)
    wait_until("the program's line settings again",
               lambda: pane_line_settings(pane) == own_settings, timeout=5)
    pane.wait_for_full_screen()
    wait_until("the picture redrawn", lambda: braille_cells(pane.lines()), timeout=5)
    pid = pane.pid()
    if moment == "drawing":
        pane.keys("Enter")
        time.sleep(0.5)
        assert os.path.exists(f"/proc/{pid}"), "Enter during the drawing ended the program"
    assert_restored(pane, end_job_noting_the_status(pane, pid, "Escape"), EXIT_OK)


@pytest.mark.parametrize("stop", ["sigstop", "ctrl_z"])
def test_continued_at_the_fatal_wait_takes_a_raw_key(pane, stop):
    pane.start_shell()
    start_job(pane, extra_env="TERM=dumb")
    wait_for_the_fatal_wait(pane)
    raw = pane_line_settings(pane)
    stop_and_bring_back(pane, stop)
    wait_until("the raw line of the wait again", lambda: pane_line_settings(pane) == raw,
               timeout=5)
    # One key, no Enter.
    assert_restored(pane, end_job_noting_the_status(pane, pane.pid(), "x"), EXIT_FATAL)


# Closed standard streams ----------------------------------------------------------

# Standard input closed is the end of input at the first poll, not a wait for
# ever on whatever file took its number. With standard output closed too
# there is nowhere to draw, and the fatal path's wait for a key finds the
# input at its end.
@pytest.mark.parametrize("redirections, status", [
    pytest.param("<&-", EXIT_OK, id="input"),
    pytest.param("<&- 2>&-", EXIT_OK, id="input_and_error"),
    pytest.param("<&- >&- 2>&-", EXIT_FATAL, id="every_stream"),
])
def test_closed_streams_end_at_once(pane, redirections, status):
    pane.run_spindles(redirections=redirections)
    assert_restored(pane, pane.status(timeout=10), status)


# Standard input that cannot be read is no end of input: before, it ended the
# program with status 0 at the first poll, silently.
UNREADABLE_INPUTS = [
    pytest.param("< /", "Is a directory", id="a_folder"),
    pytest.param("0> /dev/null", "Bad file descriptor", id="open_for_writing_only"),
]


@pytest.mark.parametrize("redirections, error", UNREADABLE_INPUTS)
def test_unreadable_input_takes_the_fatal_path(pane, redirections, error):
    pane.run_spindles(redirections=f"{redirections} 2> stderr")
    assert_restored(pane, pane.status(timeout=10), EXIT_FATAL)
    message = pane.read("stderr")
    for line in (FATAL_LINES[0], f"in poll_key: standard input cannot be read: {error}",
                 FATAL_LINES[1]):
        assert line in message, f"{line!r} missing from {message!r}"


def test_closed_output_takes_the_fatal_path(pane):
    # No terminal to draw on: the fatal message on standard error, a raw key
    # from the terminal on standard input.
    pane.run_spindles(redirections=">&-")
    wait_for_the_fatal_wait(pane)
    assert any(FATAL_LINES[0] in line for line in pane.lines()), \
        f"no {FATAL_LINES[0]!r} on the pane"
    pane.keys("x")
    assert_restored(pane, pane.status(timeout=10), EXIT_FATAL)


def test_closed_error_still_shows_the_picture(pane):
    pane.run_spindles(redirections="2>&-")
    pane.wait_for_full_screen()
    pane.wait_for_braille()
    pane.keys("C-c")
    assert_restored(pane, pane.status(timeout=10), exit_after_signal(signal.SIGINT))


# A storm of size changes ----------------------------------------------------------

def still_drawing_input(seconds):
    """Redirected input that feeds the drawing, then holds the picture still."""
    return (f"{{ head -c {DRAWING_BYTES} /dev/zero | tr '\\0' {FILLER.decode()}; "
            f"sleep {seconds}; }}")


def signal_storm(pid, count, seconds):
    """`count` SIGWINCH spread over `seconds`, from a thread of its own."""
    def send():
        for _ in range(count):
            try:
                os.kill(pid, signal.SIGWINCH)
            except ProcessLookupError:
                return
            time.sleep(seconds / count)
    thread = threading.Thread(target=send)
    thread.start()
    return thread


def same_picture(pane, twin, timeout=10):
    """Waits until the pane shows its twin's picture, still; gives both."""
    def settled():
        mine, theirs = braille_cells(pane.lines()), braille_cells(twin.lines())
        time.sleep(0.2)
        if mine and mine == theirs == braille_cells(pane.lines()) == braille_cells(twin.lines()):
            return True
        return None
    try:
        wait_until("the pane's picture to be its twin's", settled, timeout)
    except AssertionError:
        assert braille_cells(pane.lines()) == braille_cells(twin.lines()), \
            "the picture after the storm differs from the same run without it"
        raise


def test_signal_storm_keeps_the_picture(open_pane):
    # Hundreds of SIGWINCH in a second, the size unchanged: each one redraws,
    # none ends the program or consumes its input, and the picture is the one
    # a calm run shows.
    pane, twin = open_pane(), open_pane()
    for each in (pane, twin):
        each.run_spindles(input_source=still_drawing_input(60))
    twin.wait_for_still_picture()
    pane.wait_for_still_picture()
    signal_storm(pane.pid(), 500, 1.0).join()
    assert pane.read("status") is None, "the storm ended the program"
    same_picture(pane, twin)
    os.kill(pane.pid(), signal.SIGTERM)
    assert_restored(pane, pane.status(timeout=10), exit_after_signal(signal.SIGTERM))


# Sizes a storm goes through, the smallest a terminal can have among them.
STORM_SIZES = [(100, 30), (1, 1), (200, 60), (2, 1), (40, 12), (81, 25), (1, 40), (160, 2)]


def test_resize_storm_ends_with_the_picture_of_the_last_size(open_pane):
    pane, twin = open_pane(), open_pane(width=120, height=40)
    for each in (pane, twin):
        each.run_spindles(input_source=still_drawing_input(60))
    twin.wait_for_still_picture()
    pane.wait_for_still_picture()
    # Some 300 resizes in about a second: each tmux call makes a batch of them.
    deadline = time.monotonic() + 1.0
    while time.monotonic() < deadline:
        commands = []
        for width, height in STORM_SIZES * 4:
            commands += ["resize-window", "-t", "e2e", "-x", str(width), "-y", str(height), ";"]
        pane.tmux(*commands[:-1])
    pane.resize(120, 40)
    assert pane.read("status") is None, "the storm ended the program"
    same_picture(pane, twin)
    os.kill(pane.pid(), signal.SIGTERM)
    assert_restored(pane, pane.status(timeout=10), exit_after_signal(signal.SIGTERM))


def test_signal_storm_during_playback_keeps_the_frames_in_order(open_pane):
    # Playback one frame at a time (a frame's two polls take two bytes), a
    # storm of SIGWINCH during each step: every step ends on the page a calm
    # run shows, so no frame is lost, repeated or out of order.
    pane, twin = open_pane(), open_pane()
    writers = []
    for each in (pane, twin):
        fifo = each.path("keys")
        os.mkfifo(fifo)
        each.run_spindles(input_source=f"exec cat {fifo}")
        writers.append(os.open(fifo, os.O_WRONLY))
    try:
        drawing = FILLER * DRAWING_BYTES + b"\r"  # Enter at a drawing poll: playback
        for writer in writers:
            os.write(writer, drawing)
        same_picture(pane, twin)
        pictures = []
        for step in range(14):
            storm = signal_storm(pane.pid(), 100, 0.3)
            for writer in writers:
                os.write(writer, FILLER * 2)
            storm.join()
            assert pane.read("status") is None, f"the storm ended the program at step {step}"
            same_picture(pane, twin)
            pictures.append(tuple(braille_cells(pane.lines())))
    finally:
        for writer in writers:
            os.close(writer)
    assert_restored(pane, pane.status(timeout=10), EXIT_OK)
    # Playback cycles through the six pages, each a picture of its own.
    assert len(set(pictures)) == 6 and pictures[6:] == pictures[:8], \
        f"the steps showed {len(set(pictures))} pictures, not the six pages in turn"


# A terminal that goes away --------------------------------------------------------

# The pane's terminal hangs up under the program (its tmux server killed, as a
# closed terminal window does). Before, with SIGHUP ignored, every frame's
# write failed with EIO and the program lived on for ever. Now it ends with
# status 1 and a line on standard error, having restored what it could: no
# one is left at that terminal to read the fatal path's message or press its
# key. The kernel sends SIGHUP only to the pane's first process (the
# script's shell, which takes it), so only the hang-up tells the program, at
# its next frame or wait.
GONE_LINE = "spindles: the terminal went away"


NO_INPUT_YET = "exec sleep 60"


def start_before_the_dots(pane, **run):
    pane.run_spindles(**run)
    pane.wait_for_full_screen()


def start_at_the_fatal_wait(pane, **run):
    """With the fatal path's message going to the file `stderr`."""
    pane.run_spindles(**run)
    wait_until("the fatal message", lambda: FATAL_LINES[1] in (pane.read("stderr") or ""))
    before = wait_until("the line settings before the run", lambda: pane.read("before"))
    wait_until("the raw line of the wait", lambda: pane_line_settings(pane) != before,
               timeout=5)


GONE_CASES = [
    # Nothing is written in the drawing's first seconds: only the wait sees it.
    pytest.param(start_before_the_dots, dict(extra_env="trap '' HUP;"), GONE_LINE,
                 id="sighup_ignored_before_the_dots"),
    # Each step writes its frame.
    pytest.param(start_drawing, dict(extra_env="trap '' HUP;"), GONE_LINE,
                 id="sighup_ignored_while_drawing"),
    # A key poll waits for a byte of the input, and nothing is drawn.
    pytest.param(start_before_the_dots, dict(extra_env="trap '' HUP;", input_source=NO_INPUT_YET),
                 GONE_LINE, id="sighup_ignored_waiting_for_input"),
    pytest.param(start_drawing, {}, GONE_LINE, id="no_sighup_sent"),
    # The fatal path's wait for a key finds the terminal's input at its end.
    pytest.param(start_at_the_fatal_wait, dict(extra_env="trap '' HUP; TERM=dumb"),
                 FATAL_LINES[0],
                 id="sighup_ignored_at_the_fatal_wait"),
]


@pytest.mark.parametrize("start, run, message", GONE_CASES)
def test_terminal_gone_ends_the_program(pane, start, run, message):
    start(pane, redirections="2> stderr", **run)
    pid = pane.pid()
    pane.hang_up()
    assert pane.status(timeout=10) == EXIT_FATAL, "the program did not end with status 1"
    wait_until("the program to be gone", lambda: not os.path.exists(f"/proc/{pid}"), timeout=5)
    assert message in (pane.read("stderr") or ""), \
        f"{message!r} missing from {pane.read('stderr')!r}"
