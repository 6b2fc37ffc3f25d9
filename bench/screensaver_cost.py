#!/usr/bin/python3
"""What the program costs as a screensaver hack, drawing into a 960x720
window of the measurement's own on an Xvfb of its own, against the floor of
the other way a hack could draw (window_surface_floor_program: a finished
960x720 picture copied into an SDL window's surface at each 60 Hz beat, as
SDL's software renderer shows its frames, and so a window made from a
foreign one would). For each: its CPU (user and system) and the X server's
over the same span, in milliseconds a second. The hack is measured in the
drawing (a page finished and sent at each refresh) and, with --playback, in
playback (its six pages kept finished on the server, one copy there a
frame), with the server's shared memory and, with --no-shm, without it.

    bench/screensaver_cost.py [--build build] [--seconds 10] [--playback] [--no-shm]
"""

import argparse
import os
import signal
import subprocess
import time

from Xlib import X
from Xlib import display as xdisplay

from process_figures import cpu_seconds
import xvfb_server

SIZE = (960, 720)
DRAWING_SECONDS = 2472 / 60


def start_xvfb(shared_memory):
    return xvfb_server.start_xvfb(*([] if shared_memory else ["-extension", "MIT-SHM"]))


def measure(pid, server, start, seconds):
    """Milliseconds of CPU a second of `pid` and of the server, from
    `start` seconds after now for `seconds`."""
    time.sleep(start)
    program, xserver = cpu_seconds(pid), cpu_seconds(server.pid)
    time.sleep(seconds)
    return ((cpu_seconds(pid) - program) * 1000 / seconds,
            (cpu_seconds(server.pid) - xserver) * 1000 / seconds)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build")
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--playback", action="store_true")
    parser.add_argument("--no-shm", action="store_true")
    args = parser.parse_args()
    server, name = start_xvfb(not args.no_shm)
    env = dict(os.environ, DISPLAY=name)
    env.pop("WAYLAND_DISPLAY", None)
    try:
        connection = xdisplay.Display(name)
        screen = connection.screen()
        window = screen.root.create_window(0, 0, *SIZE, 0, screen.root_depth, X.InputOutput,
                                           X.CopyFromParent, background_pixel=0)
        window.map()
        connection.sync()
        hack = subprocess.Popen([os.path.join(args.build, "spindles"), "--root"],
                                env=dict(env, XSCREENSAVER_WINDOW=hex(window.id)),
                                stdin=subprocess.DEVNULL)
        shm = "without shared memory" if args.no_shm else "shared memory"
        program, xserver = measure(hack.pid, server, 3, args.seconds)
        print(f"hack, drawing ({shm}): {program:.1f} ms/s, X server {xserver:.1f} ms/s")
        if args.playback:
            program, xserver = measure(hack.pid, server, DRAWING_SECONDS - 1 - args.seconds,
                                       args.seconds)
            print(f"hack, playback ({shm}): {program:.1f} ms/s, X server {xserver:.1f} ms/s")
        hack.send_signal(signal.SIGTERM)
        hack.wait()
        floor = subprocess.Popen(
            [os.path.join(args.build, "bench", "window_surface_floor_program"),
             str(args.seconds + 3)], env=dict(env, SDL_VIDEODRIVER="x11"),
            stdin=subprocess.DEVNULL)
        program, xserver = measure(floor.pid, server, 2, args.seconds)
        print(f"surface floor: {program:.1f} ms/s, X server {xserver:.1f} ms/s")
        floor.wait()
    finally:
        server.terminate()
        server.wait()


if __name__ == "__main__":
    main()
