"""What the end-to-end tests know about spindles, for the window and the
terminal alike, and the one way they wait for something to happen."""

import ctypes
import ctypes.util
import os
import signal
import time

# The page the program draws on, and what window_expected_picture prints for
# it: one colour attribute a pixel, row by row from the top.
PAGE_WIDTH = 320
PAGE_HEIGHT = 200
# The dots are light blue: attribute 9, drawn in the window as this RGB.
DOT = 9
LIGHT_BLUE = (85, 85, 255)

# Bytes of redirected input that feed the drawing until page 1 holds some
# ninety dots (the first spindle comes in from beyond the left edge); after
# them the program waits for more and the picture holds still. The filler is
# neither Enter nor Esc, so it polls like no key at all.
DRAWING_BYTES = 360
FILLER = b"x"

WINDOW_TITLE = "Spindles"

# The terminal draws the picture in braille: a cell with any of its dots lit.
BRAILLE_DOTS = frozenset(chr(c) for c in range(0x2801, 0x2900))


def braille_cells(lines):
    """(row, column) of every cell of a terminal's text that shows dots."""
    return [(row, col) for row, line in enumerate(lines)
            for col, ch in enumerate(line) if ch in BRAILLE_DOTS]

# Exit statuses: a normal end, the fatal path, and the end a signal brings.
EXIT_OK = 0
EXIT_FATAL = 1


def exit_after_signal(number):
    return 128 + number


# What the fatal path writes, wherever it runs.
FATAL_LINES = ("Illegal function call", "Hit any key to return to system")
NO_DISPLAY_LINE = "in select_screen: no display"


def without_display(env):
    """The environment with no display to open a window on."""
    return {k: v for k, v in env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}


class TimedOut(AssertionError):
    pass


def wait_until(what, predicate, timeout=30.0, interval=0.1):
    """The first true value of `predicate`, asked every `interval` seconds;
    a failed check once `timeout` seconds have gone by without one."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise TimedOut(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


def die_with_parent():
    """For a child's preexec_fn: killed when the test process dies, so that
    a test killed from outside leaves no server behind."""
    libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
    PR_SET_PDEATHSIG = 1
    libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)


def session_processes(session):
    """The pids of every process in a session."""
    pids = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                if os.getsid(int(entry)) == session:
                    pids.append(int(entry))
            except (ProcessLookupError, PermissionError):
                pass
    return pids
