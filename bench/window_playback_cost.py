#!/usr/bin/python3
"""What playback in the window costs against two floors, the least programs
that could show it, measured one after another in one run on one Xvfb of its
own: window_floor_program (a 320x200 picture scaled by SDL's renderer) and
window_surface_floor_program (a finished 960x720 picture copied into the
window's own surface each 60 Hz beat, the path SDL's software renderer shows
its frames through). For each program: its CPU (all its threads, user and
system) over the same span of steady playback, its peak resident memory, the
X server's CPU beside it, and its wake-ups a frame (voluntary context
switches of all its threads, at 60 frames a second). Spindles' frames per
second come from how far it read its input: two bytes a frame, so 60 a
second means every page change was shown for one refresh.

    bench/window_playback_cost.py [--build build] [--seconds 10]

Needs Xvfb; Mesa's software rasteriser does the floor program's drawing
where there is no graphics processor.
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

from xvfb_server import start_xvfb
from process_figures import cpu_seconds, input_offset, stop

WARM_UP = 2.0


def peak_rss_mib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def voluntary_switches(pid):
    """Voluntary context switches of all the threads `pid` has now: each one
    a wait that ended, in a sleep, a poll or a read."""
    total = 0
    for thread in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{thread}/status") as f:
                for line in f:
                    if line.startswith("voluntary_ctxt_switches:"):
                        total += int(line.split()[1])
        except FileNotFoundError:
            pass  # a thread that ended since the listing
    return total


def measure(command, env, seconds, stdin=subprocess.DEVNULL, server=None):
    """CPU share and peak RSS of `command` over `seconds` after a warm-up,
    and the server's CPU share over the same span."""
    program = subprocess.Popen(command, env=env, stdin=stdin, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        time.sleep(WARM_UP)
        if program.poll() is not None:
            sys.exit(f"{command[0]} ended with status {program.returncode}")
        start, cpu, server_cpu = time.monotonic(), cpu_seconds(program.pid), cpu_seconds(server)
        offset, switches = input_offset(program.pid), voluntary_switches(program.pid)
        time.sleep(seconds)
        elapsed = time.monotonic() - start
        result = {
            "cpu": (cpu_seconds(program.pid) - cpu) / elapsed,
            "wake_ups_per_frame": (voluntary_switches(program.pid) - switches) / elapsed / 60,
            "server_cpu": (cpu_seconds(server) - server_cpu) / elapsed,
            "rss": peak_rss_mib(program.pid),
            "read_per_second": (input_offset(program.pid) - offset) / elapsed,
        }
    finally:
        stop(program)
    return result


def compare(name, figures, floor, cpu_goal, rss_goal):
    print(f"spindles / {name}: CPU {figures['cpu'] / floor['cpu']:.2f} (goal at most "
          f"{cpu_goal}), peak RSS {figures['rss'] - floor['rss']:+.1f} MiB (goal at most "
          f"+{rss_goal})")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "build"))
    parser.add_argument("--seconds", type=float, default=10.0)
    args = parser.parse_args()
    spindles = os.path.join(args.build, "spindles")
    floors = {
        "renderer floor": os.path.join(args.build, "bench", "window_floor_program"),
        "surface floor": os.path.join(args.build, "bench", "window_surface_floor_program"),
    }

    server, display = start_xvfb()
    try:
        env = dict(os.environ, DISPLAY=display)
        env.pop("WAYLAND_DISPLAY", None)
        figures = {
            name: measure([floor, str(args.seconds + WARM_UP + 5)], env, args.seconds,
                          server=server.pid)
            for name, floor in floors.items()
        }
        with tempfile.TemporaryFile() as keys:
            # Enter ends the drawing at its first poll; then bytes that are no
            # key, one per poll, for longer than the measurement lasts.
            keys.write(b"\r" + b"\0" * (1 << 20))
            keys.seek(0)
            figures["spindles playback"] = measure([spindles], env, args.seconds, stdin=keys,
                                                   server=server.pid)
    finally:
        server.terminate()
        server.wait()

    print(f"{'':24}{'CPU (of a core)':>16}{'peak RSS':>12}{'X server CPU':>14}"
          f"{'wake-ups a frame':>18}")
    for name, row in figures.items():
        print(f"{name:24}{row['cpu']:>15.1%}{row['rss']:>9.1f} MiB{row['server_cpu']:>13.1%}"
              f"{row['wake_ups_per_frame']:>18.2f}")
    playback = figures["spindles playback"]
    compare("renderer floor", playback, figures["renderer floor"], "1.0", 16)
    compare("surface floor", playback, figures["surface floor"], "1.1", 8)
    print(f"spindles frames per second: {playback['read_per_second'] / 2:.1f} "
          f"(two polls a frame; 60 at a 60 Hz refresh)")


if __name__ == "__main__":
    main()
