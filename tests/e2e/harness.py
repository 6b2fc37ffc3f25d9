"""What the end-to-end tests know about spindles, for the window and the
terminal alike, and the one way they wait for something to happen."""

import ctypes
import ctypes.util
import os
import random
import signal
import statistics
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


# The pace of playback ---------------------------------------------------------

# The beat of the window on a display that reports no rate (Xvfb's), and of
# the terminal.
REFRESH_MS = 1000 / 60
# How far from a whole number of refreshes an interval may be and still count
# as one: times are taken in whole milliseconds or by a test process that
# reads late, and a busy machine wakes the program a little late.
ON_THE_GRID_MS = 2.5


def pause_off_the_beat(around, spread=REFRESH_MS / 1000):
    """A pause of about `around` seconds between two presses that is no whole
    number of refreshes: presses exactly 0.3 s (18 refreshes) apart would all
    fall at the same moment of a frame, and so all be taken by the same of
    its two looks at the keyboard. `spread` is how much later than `around`
    it may be; where a press itself moves the program's frames, it must cover
    a whole frame, or the presses can keep falling in the same part of one."""
    return around + random.uniform(0, spread)


def intervals(times):
    return [b - a for a, b in zip(times, times[1:])]


def refreshes_per_frame(times):
    """The frames' length in refreshes, by their median interval."""
    gaps = intervals(times)
    return statistics.median(gaps) / REFRESH_MS if gaps else 0.0


def off_the_grid(times):
    """The moments of `times` (in milliseconds) that fall off one grid of
    refreshes. The grid's phase is the one most moments are on: a moment
    taken late (a busy machine wakes the test that notes it late) only ever
    moves later, and moves its own two intervals, not the grid."""
    residues = [t % REFRESH_MS for t in times]

    def on(residue, phase):
        return (residue - phase) % REFRESH_MS <= ON_THE_GRID_MS

    phase = max(residues, key=lambda p: sum(on(r, p) for r in residues))
    return [round((r - phase) % REFRESH_MS, 1) for r in residues if not on(r, phase)]


def whole_refreshes_per_frame(times, what):
    """n, where most of `times` (in milliseconds) are on one grid of
    refreshes and the rate is 60 / n; a failed check otherwise."""
    gaps = intervals(times)
    assert len(gaps) >= 10, f"{what}: only {len(gaps)} frames"
    n = round(refreshes_per_frame(times))
    off = off_the_grid(times)
    assert len(off) <= len(times) // 5, \
        f"{what}: {len(off)} of {len(times)} frames between refreshes, e.g. " \
        f"{off[:8]} ms after one"
    rate = 1000 * len(gaps) / (times[-1] - times[0])
    assert abs(rate - 60 / n) <= 0.1 * 60 / n, \
        f"{what}: {rate:.1f} frames a second, not 60 / {n}"
    return n


def slow_playback_with_left_arrows(press_left, frame_times, running, refreshes=3, presses=40):
    """From playback at the start speed, which must show 60 frames a second:
    Left pressed, pauses off the beat apart, until the frames last about
    `refreshes` refreshes; then the frames, over 3 s, must last a whole
    number of refreshes, at least `refreshes`. `frame_times()` gives the
    moment of each frame so far, in milliseconds. Gives the presses made and
    the refreshes a frame."""
    def since(start):
        return [t for t in frame_times() if t >= start]

    start = frame_times()[-1]
    time.sleep(1.5)
    n = whole_refreshes_per_frame(since(start), "at the start speed")
    assert n == 1, f"playback starts at {60 / n:.0f} frames a second"
    pressed = 0
    while pressed < presses:
        press_left()
        pressed += 1
        time.sleep(pause_off_the_beat(0.35))
        if refreshes_per_frame(since(frame_times()[-1] - 300)) > refreshes - 0.5:
            break
    assert running(), "Left arrows ended the program"
    time.sleep(0.3)
    start = frame_times()[-1]
    time.sleep(3.0)
    n = whole_refreshes_per_frame(since(start), f"after {pressed} Left arrows")
    assert n >= refreshes, f"after {pressed} Left arrows, still {60 / n:.0f} frames a second"
    return pressed, n
