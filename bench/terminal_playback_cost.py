#!/usr/bin/python3
"""What playback in the terminal costs against its floor, both running at
once in two windows of the same size on one tmux server of its own:
terminal_floor_program writes the bytes the terminal screen writes for
playback's frames, one write a frame on a 60 Hz beat, while spindles plays
back the finished drawing. For each, over the same spans of steady playback:
its CPU (user and system), its write calls and bytes written a frame, and the
tmux server's CPU beside both. Spindles' frames per second come from how far it read its
input: two bytes a frame, so 60 a second means every page change was shown.
The drawing comes first, about 41 s at 60 Hz.

A third window runs the floor paced as playback is (terminal_floor_program
paced): besides its write a frame, two looks at redirected input and a
sleep through the frame's idle time before the one to the beat. Spindles
against it is what playback costs beyond its pacing.

    bench/terminal_playback_cost.py [--build build] [--seconds 5] [--rounds 5]
                                    [--columns 200] [--rows 60] [--spindles PATH]
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time
from process_figures import input_offset

# The drawing's key polls, a byte of input each (tests/support/drawing_facts.h).
DRAWING_POLLS = 3 * 570 + 762
FRAME_RATE = 60


def cpu_seconds(pid):
    """CPU time of all of `pid`'s threads, to the nanosecond: the floor takes
    a few clock ticks a second, too few to count in ticks."""
    total = 0
    for thread in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{thread}/schedstat") as f:
                total += int(f.read().split()[0])
        except FileNotFoundError:
            pass  # a thread that ended since the listing
    return total / 1e9


def written(pid):
    """Write calls and bytes written so far."""
    figures = {}
    with open(f"/proc/{pid}/io") as f:
        for line in f:
            name, value = line.split(":")
            figures[name] = int(value)
    return figures["syscw"], figures["wchar"]


def running(pid, path):
    try:
        return os.readlink(f"/proc/{pid}/exe") == os.path.realpath(path)
    except OSError:
        return False


class Tmux:
    """A tmux server on a socket of its own in `folder` (nothing left in tmux's
    own folder under /tmp), its windows `columns` x `rows`."""

    def __init__(self, folder, columns, rows):
        self.socket = os.path.join(folder, "tmux.socket")
        self.config = os.path.join(folder, "tmux.conf")
        with open(self.config, "w") as config:
            config.write("set -g default-terminal tmux-256color\nset -g history-limit 0\n"
                         f"set -g default-size {columns}x{rows}\n")
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY", "TMUX", "TMUX_PANE")}
        self.env.update(LANG="C.UTF-8", LC_ALL="C.UTF-8")
        self.columns, self.rows = columns, rows

    def __call__(self, *args):
        return subprocess.run(["tmux", "-S", self.socket, "-f", self.config, *args],
                              env=self.env, capture_output=True, text=True, check=True,
                              timeout=30).stdout.strip()

    def start(self, window, command):
        """Runs `command` in a window of its own; gives its pid."""
        if window == 0:
            self("new-session", "-d", "-s", "bench", "-x", str(self.columns), "-y",
                 str(self.rows), command)
        else:
            self("new-window", "-d", "-t", f"bench:{window}", command)
        return int(self("display-message", "-p", "-t", f"bench:{window}", "#{pane_pid}"))

    def server_pid(self):
        return int(self("display-message", "-p", "#{pid}"))

    def close(self):
        subprocess.run(["tmux", "-S", self.socket, "kill-server"], env=self.env,
                       capture_output=True, timeout=30)


def sample(pids, seconds):
    """CPU share, write calls and bytes written a second of each of `pids`
    over `seconds`."""
    before = {name: (cpu_seconds(pid), *written(pid)) for name, pid in pids.items()}
    start = time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - start
    return {name: [(now - then) / elapsed
                   for now, then in zip((cpu_seconds(pid), *written(pid)), before[name])]
            for name, pid in pids.items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "build"))
    parser.add_argument("--seconds", type=float, default=5.0)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--columns", type=int, default=200)
    parser.add_argument("--rows", type=int, default=60)
    parser.add_argument("--spindles", help="another spindles to measure (default: the build's)")
    args = parser.parse_args()
    spindles = os.path.abspath(args.spindles or os.path.join(args.build, "spindles"))
    floor = os.path.abspath(os.path.join(args.build, "bench", "terminal_floor_program"))

    with tempfile.TemporaryDirectory() as folder:
        keys = os.path.join(folder, "keys")
        with open(keys, "wb") as f:
            # Bytes that are no key, one per poll: the whole drawing, then
            # playback for longer than the measurement lasts.
            f.write(b"x" * (1 << 22))
        tmux = Tmux(folder, args.columns, args.rows)
        try:
            program = tmux.start(0, f"exec {spindles} < {keys}")
            deadline = time.monotonic() + 120
            while input_offset(program) < DRAWING_POLLS + 2 * FRAME_RATE:
                if time.monotonic() > deadline:
                    sys.exit("spindles did not reach playback within 120 s")
                time.sleep(0.5)
            total = args.rounds * args.seconds + 30
            floor_pid = tmux.start(1, f"exec {floor} {total}")
            paced_pid = tmux.start(2, f"exec {floor} {total} paced < {keys}")
            time.sleep(2.0)
            for pid, path in ((program, spindles), (floor_pid, floor), (paced_pid, floor)):
                if not running(pid, path):
                    sys.exit(f"{path} is not running (not built?)")
            pids = {"spindles": program, "floor": floor_pid, "paced": paced_pid,
                    "tmux": tmux.server_pid()}
            rounds = []
            for _ in range(args.rounds):
                offset = input_offset(program)
                start = time.monotonic()
                figures = sample(pids, args.seconds)
                frames = (input_offset(program) - offset) / 2 / (time.monotonic() - start)
                rounds.append((figures, frames))
        finally:
            tmux.close()

    print(f"{args.columns} x {args.rows} cells, tmux-256color, {args.rounds} rounds of "
          f"{args.seconds:g} s, all three at once")
    # Spindles' writes and bytes a frame include ncurses' into the memory
    # file that holds the frame until it goes to the terminal.
    print(f"{'round':>6}{'spindles CPU':>14}{'floor CPU':>11}{'ratio':>7}{'paced floor':>13}"
          f"{'ratio':>7}{'tmux CPU':>10}{'writes a frame':>16}{'bytes a frame':>16}"
          f"{'frames/s':>10}")
    ratios = []
    paced_ratios = []
    for number, (figures, frames) in enumerate(rounds, 1):
        (program_cpu, program_writes, program_bytes) = figures["spindles"]
        (floor_cpu, floor_writes, floor_bytes) = figures["floor"]
        paced_cpu = figures["paced"][0]
        ratio = program_cpu / floor_cpu if floor_cpu else float("inf")
        ratios.append(ratio)
        paced_ratio = program_cpu / paced_cpu if paced_cpu else float("inf")
        paced_ratios.append(paced_ratio)
        frames = frames or float("nan")
        print(f"{number:>6}{program_cpu:>13.2%}{floor_cpu:>10.2%}{ratio:>7.2f}"
              f"{paced_cpu:>12.2%}{paced_ratio:>7.2f}{figures['tmux'][0]:>9.1%}"
              f"{program_writes / frames:>9.1f} / {floor_writes / FRAME_RATE:.1f}"
              f"{program_bytes / frames:>9.0f} / {floor_bytes / FRAME_RATE:.0f}"
              f"{frames:>10.1f}")
    print(f"spindles / floor: median {statistics.median(ratios):.2f} "
          f"(range {min(ratios):.2f}-{max(ratios):.2f}; goal at most 1.2)")
    print(f"spindles / paced floor: median {statistics.median(paced_ratios):.2f} "
          f"(range {min(paced_ratios):.2f}-{max(paced_ratios):.2f})")


if __name__ == "__main__":
    main()
