#!/usr/bin/python3
"""What playback in the window costs against the least program that could
show it (window_floor_program), measured in one run on one Xvfb of its own:
each program's CPU (all its threads, user and system) over the same span of
steady playback, its peak resident memory, and the X server's CPU beside it.
Spindles' frames per second come from how far it read its input: two bytes
a frame, so 60 a second means every page change was shown for one refresh.

    bench/window_playback_cost.py [--build build] [--seconds 10]

Needs Xvfb; Mesa's software rasteriser does the floor program's drawing
where there is no graphics processor.
"""

import argparse
import os
import signal
import subprocess
import sys
import tempfile
import time

from xvfb_server import start_xvfb

WARM_UP = 2.0


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def peak_rss_mib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def input_offset(pid):
    with open(f"/proc/{pid}/fdinfo/0") as f:
        for line in f:
            if line.startswith("pos:"):
                return int(line.split()[1])
    return 0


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
        offset = input_offset(program.pid)
        time.sleep(seconds)
        elapsed = time.monotonic() - start
        result = {
            "cpu": (cpu_seconds(program.pid) - cpu) / elapsed,
            "server_cpu": (cpu_seconds(server) - server_cpu) / elapsed,
            "rss": peak_rss_mib(program.pid),
            "read_per_second": (input_offset(program.pid) - offset) / elapsed,
        }
    finally:
        program.send_signal(signal.SIGTERM)
        try:
            program.wait(5)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait()
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "build"))
    parser.add_argument("--seconds", type=float, default=10.0)
    args = parser.parse_args()
    spindles = os.path.join(args.build, "spindles")
    floor = os.path.join(args.build, "bench", "window_floor_program")

    server, display = start_xvfb()
    try:
        env = dict(os.environ, DISPLAY=display)
        env.pop("WAYLAND_DISPLAY", None)
        floor_figures = measure([floor, str(args.seconds + WARM_UP + 5)], env, args.seconds,
                                server=server.pid)
        with tempfile.TemporaryFile() as keys:
            # Enter ends the drawing at its first poll; then bytes that are no
            # key, one per poll, for longer than the measurement lasts.
            keys.write(b"\r" + b"\0" * (1 << 20))
            keys.seek(0)
            spindles_figures = measure([spindles], env, args.seconds, stdin=keys,
                                       server=server.pid)
    finally:
        server.terminate()
        server.wait()

    print(f"{'':34}{'CPU (of a core)':>16}{'peak RSS':>12}{'X server CPU':>14}")
    for name, figures in (("floor program", floor_figures), ("spindles playback", spindles_figures)):
        print(f"{name:34}{figures['cpu']:>15.1%}{figures['rss']:>9.1f} MiB"
              f"{figures['server_cpu']:>13.1%}")
    print(f"spindles CPU / floor CPU: {spindles_figures['cpu'] / floor_figures['cpu']:.2f} "
          f"(goal at most 1.0)")
    print(f"spindles peak RSS - floor peak RSS: "
          f"{spindles_figures['rss'] - floor_figures['rss']:+.1f} MiB (goal at most +16)")
    print(f"spindles frames per second: {spindles_figures['read_per_second'] / 2:.1f} "
          f"(two polls a frame; 60 at a 60 Hz refresh)")


if __name__ == "__main__":
    main()
