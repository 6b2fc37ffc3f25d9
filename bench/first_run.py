#!/usr/bin/python3
"""How long a new user waits: from a fresh clone (the packages already
installed) to the first lit pixel of the window that `make run` opens. The
clone is made from a commit of this repository into a scratch folder, and
`make run` runs there on an Xvfb of its own, with a pseudo-terminal for
standard input as a shell gives it; the screen is read until a light-blue
pixel shows. The clone, the server and the program are gone afterwards.

    bench/first_run.py [--commit HEAD] [--jobs 4] [--runs 1]

Prints, for each run, the seconds to the program's start (the build done)
and to the first lit pixel.
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from Xlib import X
from Xlib import display as xdisplay

from xvfb_server import start_xvfb

SOURCE_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The dots' light blue as a 24-bit TrueColor server stores it: blue, green, red.
LIGHT_BLUE_PIXEL = bytes((255, 85, 85))
TIME_LIMIT = 900


def lit(connection):
    """Whether any pixel of the screen is the dots' light blue."""
    root = connection.screen().root
    geometry = root.get_geometry()
    image = root.get_image(0, 0, geometry.width, geometry.height, X.ZPixmap, 0xFFFFFFFF)
    data = image.data
    at = data.find(LIGHT_BLUE_PIXEL)
    while at >= 0:
        if at % 4 == 0:
            return True
        at = data.find(LIGHT_BLUE_PIXEL, at + 1)
    return False


def program_started(clone):
    """Whether the built program is running from the clone."""
    program = os.path.join(clone, "build", "spindles")
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                if os.readlink(f"/proc/{entry}/exe") == program:
                    return True
            except OSError:
                pass
    return False


def one_run(commit, jobs, log):
    scratch = tempfile.mkdtemp(prefix="spindles-first-run-")
    server, display = start_xvfb()
    make = None
    master = None
    try:
        clone = os.path.join(scratch, "spindles")
        subprocess.run(["git", "clone", "-q", "--no-checkout", SOURCE_ROOT, clone], check=True)
        subprocess.run(["git", "-C", clone, "checkout", "-q", commit], check=True)
        env = {k: v for k, v in os.environ.items()
               if k not in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "MAKEFLAGS", "MAKELEVEL")}
        env["DISPLAY"] = display
        connection = xdisplay.Display(display)
        master, terminal = os.openpty()
        started = time.monotonic()
        make = subprocess.Popen(["make", "run", f"JOBS={jobs}"], cwd=clone, env=env,
                                stdin=terminal, stdout=log, stderr=subprocess.STDOUT,
                                start_new_session=True)
        os.close(terminal)
        built = None
        while True:
            elapsed = time.monotonic() - started
            if elapsed > TIME_LIMIT:
                sys.exit(f"nothing lit after {TIME_LIMIT} s")
            if make.poll() is not None:
                sys.exit(f"make run ended with status {make.returncode} before a lit pixel")
            if built is None and program_started(clone):
                built = elapsed
            if lit(connection):
                return built if built is not None else elapsed, elapsed
            time.sleep(0.02)
    finally:
        if make is not None and make.poll() is None:
            os.killpg(make.pid, signal.SIGKILL)
            make.wait()
        if master is not None:
            os.close(master)
        server.terminate()
        server.wait()
        shutil.rmtree(scratch, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--commit", default="HEAD")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--log", default=os.devnull, help="where make's output goes")
    args = parser.parse_args()
    commit = subprocess.run(["git", "-C", SOURCE_ROOT, "rev-parse", "--short", args.commit],
                            capture_output=True, text=True, check=True).stdout.strip()
    with open(args.log, "ab") as log:
        for run in range(args.runs):
            built, first_pixel = one_run(commit, args.jobs, log)
            print(f"{commit} JOBS={args.jobs}: program started after {built:.1f} s, "
                  f"first lit pixel after {first_pixel:.1f} s", flush=True)


if __name__ == "__main__":
    main()
