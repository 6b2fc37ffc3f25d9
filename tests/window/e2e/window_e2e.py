"""End-to-end tests of the spindles window, each on an X server of its own.

    window_e2e.py --spindles PATH --expected PATH CASE

CASE is one of the names in CASES. Exits 0 when the case passes, 1 when it
fails (with the reason on standard error).
"""

import argparse
import hashlib
import os
import subprocess
import sys
import tempfile
import time

from x_session import (SCREEN_HEIGHT, SCREEN_WIDTH, TestFailure, XSession, check,
                       die_with_parent, wait_until)

PAGE_WIDTH = 320
PAGE_HEIGHT = 200
DOT = 9
LIGHT_BLUE = (85, 85, 255)
# Page steps of the drawing before page 1 holds a few dozen dots: the first
# spindle comes in from beyond the left edge.
DRAWING_BYTES = 330
FILLER = b"x"


class Program:
    """The real binary with its standard input on a pipe, a file, /dev/null or
    a pseudo-terminal (so that keys typed in the window count)."""

    def __init__(self, path, env, work_dir, stdin="pipe", stdin_path=None):
        self.master = None
        self.stdout_path = os.path.join(work_dir, f"stdout-{time.monotonic_ns()}")
        self.stderr_path = self.stdout_path.replace("stdout", "stderr")
        stdout = open(self.stdout_path, "wb")
        stderr = open(self.stderr_path, "wb")
        if stdin == "pty":
            self.master, slave = os.openpty()
            source = slave
        elif stdin == "pipe":
            source = subprocess.PIPE
        elif stdin == "file":
            source = open(stdin_path, "rb")
        else:
            source = subprocess.DEVNULL
        self.started = time.monotonic()
        self.process = subprocess.Popen([path], stdin=source, stdout=stdout, stderr=stderr,
                                        env=env, start_new_session=True,
                                        preexec_fn=die_with_parent)
        if stdin == "pty":
            os.close(slave)
        elif stdin == "file":
            source.close()
        stdout.close()
        stderr.close()

    def write(self, data):
        self.process.stdin.write(data)
        self.process.stdin.flush()

    def close_input(self):
        self.process.stdin.close()

    def type_on_terminal(self, data):
        os.write(self.master, data)

    def wait(self, timeout):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise TestFailure(f"the program did not end within {timeout} s")

    def running(self):
        return self.process.poll() is None

    def stderr(self):
        with open(self.stderr_path, "rb") as f:
            return f.read().decode(errors="replace")

    def cpu_seconds(self):
        with open(f"/proc/{self.process.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        if self.process.stdin:
            try:
                self.process.stdin.close()
            except OSError:
                pass
        if self.master is not None:
            os.close(self.master)
            self.master = None


class Harness:
    def __init__(self, spindles, expected_tool):
        self.spindles = spindles
        self.expected_tool = expected_tool
        self.programs = []

    def start(self, session_or_env, work_dir, **kwargs):
        env = session_or_env.env if isinstance(session_or_env, XSession) else session_or_env
        program = Program(self.spindles, env, work_dir, **kwargs)
        self.programs.append(program)
        return program

    def expected_page(self, drawing_bytes, playback_bytes):
        out = subprocess.run([self.expected_tool, str(drawing_bytes), str(playback_bytes)],
                             capture_output=True, check=True, timeout=60).stdout
        check(len(out) == PAGE_WIDTH * PAGE_HEIGHT, "the expected picture has the wrong size")
        return out

    def stop_all(self):
        for program in self.programs:
            program.stop()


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
    exact = w == 960 and h == 720  # crisp at the opening size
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
        wait_until(shows_page, timeout, interval=0.2, what=what)
    except TestFailure:
        running = "" if program is None else f"; program running: {program.running()}"
        raise TestFailure(f"{what}: {len(last)} places differ, first {last[:5]}; "
                          f"{x.describe(window)}{running}")


def wait_for_drawn_dots(x, window):
    """Until the drawing has put dots on every page (a few seconds)."""
    wait_until(lambda: light_blue_pixels(x.window_picture(window)) >= 100, 30, interval=0.2,
               what="dots of the drawing")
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


# The cases -------------------------------------------------------------------

def case_window_appears_and_closes(h):
    # Closed during the drawing, while page steps are being presented.
    with XSession() as x:
        program = h.start(x, x.temp_dir, stdin="pty")
        window = x.find_window("Spindles")
        check(x.window_name(window) == "Spindles", "window title")
        _, _, width, height = x.geometry(window)
        check((width, height) == (960, 720), f"opening size {width}x{height}")
        x.request_close(window)
        status = program.wait(10)
        check(status == 0, f"closing the window ended with status {status}")


def case_close_while_waiting_for_input(h):
    # A poll waiting for its byte keeps the window answering.
    with XSession() as x:
        program = h.start(x, x.temp_dir, stdin="pipe")
        program.write(FILLER * 10 + b"\r")
        window = x.find_window("Spindles")
        time.sleep(1)
        check(program.running(), "the program ended before its input did")
        x.request_close(window)
        status = program.wait(10)
        check(status == 0, f"closing the window ended with status {status}")


def case_host_keys_never_reach_the_program(h):
    # In playback an Enter taken by the frame's second poll ends the run; an
    # Alt+Enter that leaked through as Enter would do so within a few presses.
    with XSession(window_manager=True) as x:
        program = h.start(x, x.temp_dir, stdin="pty")
        window = x.find_window("Spindles")
        x.key(window, "Return")  # ends the drawing
        time.sleep(0.5)
        for press in range(16):
            x.key(window, "alt+Return" if press % 2 == 0 else "F11")
            time.sleep(0.3)
            check(program.running(), f"a host key ended the program (press {press + 1})")
        status = press_until_end(x, window, program, "Escape")
        check(status == 0, f"status {status}")


def scripted_run_shows(h, x, playback_bytes):
    """One run on `DRAWING_BYTES` bytes, Enter and `playback_bytes` bytes,
    which must show the page the run in memory shows, then end at the end of
    its input with status 0."""
    page = h.expected_page(DRAWING_BYTES, playback_bytes)
    check(page.count(DOT) > 0, "the expected picture has no dots")
    program = h.start(x, x.temp_dir, stdin="pipe")
    program.write(FILLER * DRAWING_BYTES + b"\r" + FILLER * playback_bytes)
    window = x.find_window("Spindles")
    wait_for_page(x, window, page, DRAWING_BYTES / 60 + 30, "the picture of the scripted run",
                  program)
    picture = x.window_picture(window).key()
    program.close_input()
    status = program.wait(10)
    check(status == 0, f"end of input gave status {status}")
    check(program.stderr() == "", f"unexpected messages: {program.stderr()!r}")
    return picture


def case_scripted_input_shows_the_drawn_page(h):
    # Enter during the drawing: playback's first frame is page 1.
    with XSession() as x:
        first = scripted_run_shows(h, x, 0)
        again = scripted_run_shows(h, x, 0)
        check(first == again, "the same input gave two different pictures")


def case_scripted_input_into_playback(h):
    # Seven bytes into playback: frames 1 to 4 shown, waiting at the fourth's
    # second poll.
    with XSession() as x:
        scripted_run_shows(h, x, 7)


def case_scripted_input_ends_at_its_end(h):
    with XSession() as x:
        for _ in range(2):
            program = h.start(x, x.temp_dir, stdin="pipe")
            program.write(FILLER * 120 + b"\r" + FILLER * 40)
            program.close_input()
            status = program.wait(60)
            elapsed = time.monotonic() - program.started
            check(status == 0, f"status {status}")
            # 121 page steps of the drawing and 20 frames, each shown for a
            # refresh: the input was read to its end, not cut short.
            check(elapsed >= 141 / 60 * 0.8, f"ended after {elapsed:.2f} s, before its input")


def keys_end_playback(h, key):
    with XSession() as x:
        program = h.start(x, x.temp_dir, stdin="pty")
        window = x.find_window("Spindles")
        wait_for_drawn_dots(x, window)
        x.key(window, "Return")  # ends the drawing
        time.sleep(0.5)
        check(program.running(), "Enter during the drawing ended the program")
        seen = distinct_pictures(x, window, 40)
        check(2 <= len(seen) <= 6, f"playback showed {len(seen)} different pictures, not up to six")
        status = press_until_end(x, window, program, key)
        check(status == 0, f"{key} ended with status {status}")


def case_escape_ends_playback(h):
    keys_end_playback(h, "Escape")


def case_enter_ends_playback(h):
    keys_end_playback(h, "Return")


def fatal_path_without_window(h, env, work_dir):
    program = h.start(env, work_dir, stdin="null")
    status = program.wait(20)
    message = program.stderr()
    check(status == 1, f"status {status}, not 1")
    for line in ["Illegal function call", "in select_screen: no display",
                 "Hit any key to return to system"]:
        check(line in message, f"{line!r} missing from {message!r}")


def case_no_display_takes_the_fatal_path(h):
    # Standard output is a file, so there is no terminal to fall back on.
    with tempfile.TemporaryDirectory(prefix="spindles-window-e2e-") as work_dir:
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        fatal_path_without_window(h, env, work_dir)


def case_offscreen_driver_is_no_window(h):
    # With a display there, SDL still obeys a request for its offscreen or
    # dummy driver, and reports success: that must not count as a window.
    with XSession() as x:
        for driver in ["offscreen", "dummy"]:
            fatal_path_without_window(h, dict(x.env, SDL_VIDEODRIVER=driver), x.temp_dir)


def hostile_input(h, data):
    with XSession() as x:
        path = os.path.join(x.temp_dir, "input")
        with open(path, "wb") as f:
            f.write(data)
        program = h.start(x, x.temp_dir, stdin="file", stdin_path=path)
        status = program.wait(90)
        check(status == 0, f"status {status}; messages {program.stderr()!r}")


def case_nul_and_ff_bytes(h):
    hostile_input(h, b"\x00\xff" * 60)


def case_every_byte_value(h):
    hostile_input(h, bytes(range(256)))


def case_a_megabyte_of_bytes(h):
    # Arbitrary bytes, the same every run; an Enter or Esc among them, at a
    # poll that acts on it, ends the run early.
    hostile_input(h, hashlib.shake_256(b"spindles window").digest(1 << 20))


def showing_the_drawn_page(h, x):
    """The program shown page 1 of a cut-short drawing and waiting for input,
    so that the picture holds still while the window changes."""
    page = h.expected_page(DRAWING_BYTES, 0)
    program = h.start(x, x.temp_dir, stdin="pipe")
    program.write(FILLER * DRAWING_BYTES + b"\r")
    window = x.find_window("Spindles")
    wait_for_page(x, window, page, DRAWING_BYTES / 60 + 30, "the opening picture", program)

    def step(what, action, compare=True):
        action()
        time.sleep(0.4)
        check(program.running(), f"the program ended after {what}")
        if compare:
            wait_for_page(x, window, page, 10, f"the picture after {what}", program)

    def end():
        program.close_input()
        status = program.wait(10)
        check(status == 0, f"status {status}")
    return window, step, end


def case_resizes_keep_the_picture(h):
    with XSession() as x:
        window, step, end = showing_the_drawn_page(h, x)
        step("a resize to 1x1", lambda: x.resize(window, 1, 1), compare=False)
        step("a resize far beyond the screen", lambda: x.resize(window, 9000, 7000), compare=False)
        step("a resize to 1000x500", lambda: x.resize(window, 1000, 500))
        step("a resize to 700x1000", lambda: x.resize(window, 700, 1000))
        step("hiding the window", lambda: x.unmap(window), compare=False)
        step("showing it again", lambda: x.map(window))
        end()


def case_fullscreen_and_minimise_keep_the_picture(h):
    with XSession(window_manager=True) as x:
        window, step, end = showing_the_drawn_page(h, x)
        screen = (SCREEN_WIDTH, SCREEN_HEIGHT)

        def size_is(expected_fullscreen, what):
            def settled():
                return (x.geometry(window)[2:] == screen) == expected_fullscreen
            wait_until(settled, 5, what=what)

        # Host keys work while keys come from standard input.
        step("F11", lambda: x.key(window, "F11"))
        size_is(True, "fullscreen after F11")
        step("F11 again", lambda: x.key(window, "F11"))
        size_is(False, "a window again after F11")
        step("Alt+Enter", lambda: x.key(window, "alt+Return"))
        size_is(True, "fullscreen after Alt+Enter")
        step("Alt+Enter again", lambda: x.key(window, "alt+Return"))
        size_is(False, "a window again after Alt+Enter")
        step("minimising", lambda: x.minimise(window), compare=False)
        step("restoring", lambda: x.activate(window))
        end()


def case_minimised_window_does_not_spin(h):
    with XSession(window_manager=True) as x:
        program = h.start(x, x.temp_dir, stdin="pty")
        window = x.find_window("Spindles")
        wait_for_drawn_dots(x, window)
        x.key(window, "Return")
        time.sleep(0.3)
        x.minimise(window)
        wait_until(lambda: not x.is_viewable(window), 5, what="the window to be minimised")
        time.sleep(0.3)
        before, start = program.cpu_seconds(), time.monotonic()
        time.sleep(2)
        share = (program.cpu_seconds() - before) / (time.monotonic() - start)
        # Spinning takes a whole core; the paced playback a few per cent.
        print(f"minimised: {share:.1%} of a core")
        check(share < 0.5, f"minimised, playback took {share:.0%} of a core")
        check(program.running(), "the program ended while minimised")
        x.activate(window)
        time.sleep(0.3)
        check(len(distinct_pictures(x, window, 30)) >= 2, "playback stopped after restoring")
        status = press_until_end(x, window, program, "Escape")
        check(status == 0, f"status {status}")


def display_goes_away(h, stdin):
    with XSession() as x:
        program = h.start(x, x.temp_dir, stdin=stdin)
        if stdin == "pipe":
            program.write(FILLER * 30 + b"\r")  # then waits for more, in playback
        window = x.find_window("Spindles")
        if stdin == "pty":
            x.key(window, "Return")  # playback, presenting frame after frame
        time.sleep(1)
        x.kill_server()
        wait_until(lambda: "Hit any key to return to system" in program.stderr(), 15,
                   what="the fatal path's message")
        message = program.stderr()
        check("Illegal function call" in message, f"message {message!r}")
        if stdin == "pty":
            program.type_on_terminal(b"k")
        else:
            program.close_input()
        status = program.wait(10)
        check(status == 1, f"status {status}, not 1")


def case_display_lost_while_waiting_for_input(h):
    display_goes_away(h, "pipe")


def case_display_lost_during_playback(h):
    display_goes_away(h, "pty")


CASES = {name[len("case_"):]: f for name, f in globals().items() if name.startswith("case_")}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--spindles", required=True)
    parser.add_argument("--expected", required=True)
    parser.add_argument("case", choices=sorted(CASES))
    args = parser.parse_args()
    harness = Harness(os.path.abspath(args.spindles), os.path.abspath(args.expected))
    try:
        CASES[args.case](harness)
    except TestFailure as failure:
        print(f"FAILED {args.case}: {failure}", file=sys.stderr)
        return 1
    finally:
        harness.stop_all()
    print(f"passed {args.case}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
