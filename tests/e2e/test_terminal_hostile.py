"""The real program in a tmux pane, under what a hostile host does to it:
every signal that ends a process, signals while the fatal path waits for a
key, closed standard streams, and a storm of size changes. Whatever ends it
must leave the pane as it was found (test_terminal.assert_restored) and the
status must tell what ended it."""

import os
import signal
import time

import pytest

from harness import (DRAWING_BYTES, EXIT_FATAL, EXIT_OK, FATAL_LINES, FILLER, braille_cells,
                     exit_after_signal, wait_until)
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


def signal_rows(names):
    return [pytest.param(name, id=name.lower()) for name in names]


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

@pytest.mark.parametrize("name", signal_rows(ENDING_SIGNALS))
def test_ending_signal_during_the_drawing_restores(pane, name):
    start_drawing(pane)
    os.kill(pane.pid(), number_of(name))
    assert_restored(pane, pane.status(timeout=10), exit_after_signal(number_of(name)))


@pytest.mark.parametrize("name", signal_rows(("SIGQUIT", "SIGPIPE", "SIGUSR1", "SIGSEGV",
                                              "SIGABRT", "SIGRTMIN")))
def test_ending_signal_during_playback_restores(pane, name):
    start_playback(pane)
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
