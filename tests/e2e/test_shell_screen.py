"""The screen of the terminal the program is started from belongs to the
user's shell. With the picture in a window nothing is written to it; with
the picture in the terminal, the picture lives on the alternate screen and
the shell's screen comes back exactly as it was; the fatal path writes its
lines below what was there."""

import os
import shlex
import signal
import time

import pytest

from harness import (EXIT_FATAL, EXIT_OK, FATAL_LINES, WINDOW_TITLE, exit_after_signal,
                     wait_until)

# What the shell showed before the run, the cursor on the line below.
SHELL_TEXT = ["$ ls", "notes.txt  photos  spindles", "$ spindles"]


def run_after_shell_text(pane, environment="", arguments="", messages="2> stderr"):
    """Writes the shell's text to the pane, then runs the program there;
    `messages` redirects its standard error (to `stderr` unless told)."""
    text = shlex.quote("".join(line + "\n" for line in SHELL_TEXT))
    command = f"echo $$ > pid; {environment} exec {shlex.quote(pane.spindles)} {arguments}"
    pane.run_noting(f"bash -c {shlex.quote(command)} {messages}", first=f"printf %s {text}")


def shows_shell_text(pane, below=()):
    """Whether the pane shows the shell's text, then the lines `below`, and
    nothing else."""
    expected = SHELL_TEXT + list(below)
    lines = pane.lines()
    return lines[:len(expected)] == expected and not any(lines[len(expected):])


def assert_shell_screen_back(pane, status, expected_status, shell_notice=()):
    """`shell_notice`: the lines the shell itself writes below after the run
    (bash's "Terminated" for a child a signal ended)."""
    assert status == expected_status, \
        f"exit status {status}, expected {expected_status}: {pane.read('stderr')!r}"
    wait_until("the line settings after the run", lambda: pane.read("after"))
    assert pane.read("before") == pane.read("after"), "the line settings changed"
    # tmux may show the program's last bytes after its status is written.
    wait_until("the main screen", lambda: pane.flag("alternate_on") == "0", 5, interval=0.05)
    assert shows_shell_text(pane, below=shell_notice), \
        f"the shell's screen is not as it was: {pane.lines()}"
    assert pane.flag("cursor_y") == str(len(SHELL_TEXT) + len(shell_notice)), "the cursor moved"


def test_window_leaves_the_terminal_untouched(x_session, pane):
    run_after_shell_text(pane, environment=f"DISPLAY={x_session.display}")
    window = x_session.find_window(WINDOW_TITLE)
    # Once the window is there the start-up is over; the drawing goes on.
    time.sleep(0.5)
    assert pane.read("status") is None, f"the program ended: {pane.read('stderr')!r}"
    assert shows_shell_text(pane), f"the terminal was written to: {pane.lines()}"
    assert pane.flag("alternate_on") == "0", "the terminal went to its alternate screen"
    x_session.request_close(window)
    assert_shell_screen_back(pane, pane.status(), EXIT_OK)


# A signal ends the program by itself, so the shell that ran it says so.
@pytest.mark.parametrize("ending, expected_status, shell_notice", [
    pytest.param("Escape", EXIT_OK, (), id="escape"),
    pytest.param(signal.SIGTERM, exit_after_signal(signal.SIGTERM), ("Terminated",),
                 id="sigterm"),
])
def test_terminal_picture_gives_the_shells_screen_back(pane, ending, expected_status,
                                                        shell_notice):
    run_after_shell_text(pane)
    pane.wait_for_braille()
    if ending == "Escape":
        pane.keys("Enter")
        pane.press_until_ended("Escape")
    else:
        os.kill(pane.pid(), ending)
    assert_shell_screen_back(pane, pane.status(), expected_status, shell_notice)


def test_fatal_path_writes_below_the_shells_text(open_pane):
    # No display for --window: the message goes to standard error, the pane,
    # wide enough for its place on one line.
    pane = open_pane(width=100)
    run_after_shell_text(pane, arguments="--window", messages="")
    message = [FATAL_LINES[0], "in select_screen: no window: no display "
               "(neither DISPLAY nor WAYLAND_DISPLAY is set)", FATAL_LINES[1]]
    wait_until("the message below the shell's text",
               lambda: shows_shell_text(pane, below=message))
    pane.keys("k")
    assert pane.status() == EXIT_FATAL
    wait_until("the line settings after the run", lambda: pane.read("after"))
    assert pane.read("before") == pane.read("after"), "the line settings changed"
    assert shows_shell_text(pane, below=message), f"the pane shows {pane.lines()}"
