#!/usr/bin/python3
"""Playback slowed by Left arrows, in the window (an Xvfb of its own) and in
the terminal (200 x 60 cells, on a pseudo-terminal of its own and in a tmux
pane): how long its frames last, and how the keys typed during a frame split
between the frame's two looks at the keyboard (figures, not assertions).

- slowing: after Enter, Left pressed --lefts times about 0.3 s apart (give or
  take a refresh, so that the presses fall at every moment of a frame), then
  the frames counted for 4 s: frames a second, the mean interval and its
  spread (standard deviation), and that mean in refreshes of 60 Hz;
- split: at a delay of 23 steps (the start) and of 92 (two Lefts; a frame
  later than a refresh), Esc pressed at random moments, one at a time, until
  one ends the run: each press is taken by the first look (and ends the run)
  or by the second (and is dropped), so the share of presses that ended a
  run is the first look's share.

The window's frames are its drawings as the X server's damage reports time
them; the terminal's are the bursts of bytes it writes.

    bench/late_frames.py [--build build] [--spindles PATH] [--runs 3]
                         [--lefts 12] [--split-runs 15]
                         [--only window|terminal|tmux]
"""

import argparse
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "tests", "e2e"))
sys.path.insert(0, HERE)
from harness import REFRESH_MS, intervals, pause_off_the_beat  # noqa: E402
from terminal_writes import TerminalRun, TerminalWrites  # noqa: E402
from window_draws import WindowDraws  # noqa: E402
from window_playback_cost import start_xvfb  # noqa: E402

SAMPLE_SECONDS = 4.0
# The drawing's first 360 page steps, which put dots on every page.
DOTS_ON_EVERY_PAGE_S = 7.0


def figures(times_ms):
    gaps = intervals(times_ms)
    if len(gaps) < 2:
        return None
    mean = statistics.fmean(gaps)
    return {"rate": 1000 / mean, "mean": mean, "spread": statistics.pstdev(gaps),
            "refreshes": mean / REFRESH_MS}


def recent_interval(frames, seconds=0.35):
    """The median interval of the frames of the last `seconds`."""
    times = frames.times()
    if not times:
        return None
    gaps = intervals([t for t in times if t >= times[-1] - seconds * 1000])
    return statistics.median(gaps) if gaps else None


# The window ---------------------------------------------------------------------

class WindowRun:
    def __init__(self, spindles, display):
        self.env = dict(os.environ, DISPLAY=display)
        for name in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER"):
            self.env.pop(name, None)
        self.master, slave = os.openpty()
        self.program = subprocess.Popen([spindles], stdin=slave, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, env=self.env,
                                        start_new_session=True)
        os.close(slave)
        self.window = self.find_window()
        self.xdotool("mousemove", "--window", self.window, "20", "20")
        self.xdotool("windowfocus", self.window)
        self.frames = WindowDraws(display, self.window).__enter__()

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.env, capture_output=True,
                              text=True, timeout=30).stdout

    def find_window(self):
        for _ in range(300):
            ids = self.xdotool("search", "--name", "^Spindles$").split()
            if ids:
                return ids[0]
            time.sleep(0.05)
        raise SystemExit("no window appeared")

    def press(self, key):
        self.xdotool("key", {"enter": "Return", "left": "Left", "esc": "Escape"}[key])

    def close(self):
        self.frames.__exit__()
        if self.program.poll() is None:
            self.program.kill()
        self.program.wait()
        os.close(self.master)


# The terminal -------------------------------------------------------------------

class TerminalBench(TerminalRun):
    """The terminal run for the figures: 200 x 60 cells, its writes as its
    frames."""

    def __init__(self, spindles, stderr):
        super().__init__(spindles, 200, 60, stderr=stderr)
        self.frames = self.writes
        # Only a page change that changes cells writes anything: the drawing
        # first puts dots on every page.
        time.sleep(DOTS_ON_EVERY_PAGE_S)


class TmuxRun:
    """The terminal run in a tmux pane of 200 x 60 on a server of its own,
    keys sent with send-keys; the frames are the bursts of the pane's output
    that tmux passes on (pipe-pane)."""

    KEYS = {"enter": "Enter", "left": "Left", "esc": "Escape"}

    def __init__(self, spindles, folder):
        self.folder = folder
        # In the bench's folder, so that nothing is left in tmux's own.
        self.socket = os.path.join(folder, "tmux.socket")
        with open(os.path.join(folder, "tmux.conf"), "w") as config:
            config.write("set -g default-terminal tmux-256color\nset -g history-limit 0\n")
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY", "TMUX", "TMUX_PANE")}
        self.env.update(LANG="C.UTF-8", LC_ALL="C.UTF-8")
        fifo = os.path.join(folder, "output")
        os.mkfifo(fifo)
        self.tmux("new-session", "-d", "-s", "bench", "-x", "200", "-y", "60",
                  f"exec {spindles}")
        self.tmux("pipe-pane", "-O", "-t", "bench", f"cat > {fifo}")
        self.output = os.open(fifo, os.O_RDONLY)
        self.frames = TerminalWrites(self.output)
        self.program = self
        time.sleep(DOTS_ON_EVERY_PAGE_S)

    def tmux(self, *args):
        return subprocess.run(["tmux", "-S", self.socket, "-f",
                               os.path.join(self.folder, "tmux.conf"), *args],
                              env=self.env, capture_output=True, text=True, timeout=30).stdout

    def poll(self):
        """None while the program runs (for `program.poll()`)."""
        alive = self.tmux("list-panes", "-t", "bench", "-F", "#{pane_dead}").strip()
        return None if alive == "0" else 0

    def press(self, key):
        self.tmux("send-keys", "-t", "bench", self.KEYS[key])

    def close(self):
        self.tmux("kill-server")
        self.frames.stop()
        os.close(self.output)
        for name in ("output", "tmux.conf"):
            try:
                os.unlink(os.path.join(self.folder, name))
            except FileNotFoundError:
                pass


# What is measured ---------------------------------------------------------------

def slowing(run, lefts):
    run.press("enter")
    time.sleep(1.0)
    for _ in range(lefts):
        run.press("left")
        time.sleep(pause_off_the_beat(0.3))
    time.sleep(0.5)
    start = time.monotonic() * 1000
    time.sleep(SAMPLE_SECONDS)
    times = run.frames.times()
    if isinstance(run, WindowRun):
        # Server time: the last stretch of SAMPLE_SECONDS.
        times = [t for t in times if t >= times[-1] - SAMPLE_SECONDS * 1000]
    else:
        times = [t for t in times if t >= start]
    return figures(times)


def reach_delay_92(run):
    """Lefts until the frames last longer than a refresh: one Left acts at
    most once, so that is the first delay beyond 46, 92. False when it was
    not reached in 40 presses."""
    for _ in range(40):
        run.press("left")
        time.sleep(pause_off_the_beat(0.5))
        interval = recent_interval(run.frames)
        if interval is not None and interval > REFRESH_MS * 1.08:
            return True
    return False


def esc_presses_until_the_end(run, delay):
    """How many Esc presses, at random moments, the run took to end; None
    when the delay was not reached or no press ended it."""
    run.press("enter")
    time.sleep(1.0)
    if delay == 92 and not reach_delay_92(run):
        return None
    for press in range(1, 60):
        time.sleep(random.uniform(0.15, 0.35))
        run.press("esc")
        time.sleep(0.25)
        if run.program.poll() is not None:
            return press
    return None


def measure(name, start_run, args):
    print(f"== {name}")
    for run_number in range(1, args.runs + 1):
        run = start_run()
        try:
            result = slowing(run, args.lefts)
        finally:
            run.close()
        if result is None:
            print(f"  slowing run {run_number}: too few frames")
            continue
        print(f"  slowing run {run_number}: {result['rate']:.2f} frames/s, mean "
              f"{result['mean']:.2f} ms ({result['refreshes']:.2f} refreshes), spread "
              f"{result['spread']:.2f} ms")
    for delay in (23, 92):
        presses, ended = 0, 0
        for _ in range(args.split_runs):
            run = start_run()
            try:
                taken = esc_presses_until_the_end(run, delay)
            finally:
                run.close()
            if taken is None:
                continue
            presses += taken
            ended += 1
        if presses:
            print(f"  split at delay {delay}: {ended} of {presses} Esc presses taken by the "
                  f"first look ({ended / presses:.0%})")
        else:
            print(f"  split at delay {delay}: not measured")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    parser.add_argument("--spindles", help="the program (default: BUILD/spindles)")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--lefts", type=int, default=12)
    parser.add_argument("--split-runs", type=int, default=15)
    parser.add_argument("--only", choices=("window", "terminal", "tmux"))
    args = parser.parse_args()
    spindles = os.path.abspath(args.spindles or os.path.join(args.build, "spindles"))

    if args.only in (None, "window"):
        server, display = start_xvfb()
        try:
            measure("window", lambda: WindowRun(spindles, display), args)
        finally:
            server.terminate()
            server.wait()
    if args.only in (None, "terminal"):
        with tempfile.TemporaryFile() as stderr:
            measure("terminal", lambda: TerminalBench(spindles, stderr), args)
    if args.only in (None, "tmux"):
        with tempfile.TemporaryDirectory() as folder:
            measure("terminal in tmux", lambda: TmuxRun(spindles, folder), args)


if __name__ == "__main__":
    main()
