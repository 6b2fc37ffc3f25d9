"""The start every window test makes: the program started on an X session,
fed its input, and its window found."""

from harness import DRAWING_BYTES, FILLER, WINDOW_TITLE

# The drawing cut short by Enter after a few page steps: playback, which
# then waits for more input, its window answering meanwhile.
INTO_PLAYBACK = FILLER * 30 + b"\r"
# The drawing fed until page 1 holds some ninety dots, then Enter: playback
# shows page 1 and waits for more, the picture holding still.
TO_A_STILL_PAGE = FILLER * DRAWING_BYTES + b"\r"


def start_in_window(x, start_spindles, feed=None, env=None, args=()):
    """Starts the program on the X session `x` (in `env`, else the
    session's) and finds its window. With `feed` (bytes), standard input is
    a pipe that is given them and left open; without, a pseudo-terminal, so
    that keys typed in the window count. Gives (program, window)."""
    program = start_spindles(x.env if env is None else env,
                             stdin="pty" if feed is None else "pipe", args=args)
    if feed is not None:
        program.write(feed)
    return program, x.find_window(WINDOW_TITLE)
