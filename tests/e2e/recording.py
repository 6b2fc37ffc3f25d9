"""Running `spindles --record` as a user does, for the recorder's end-to-end
tests: its standard input a terminal of the test's own (no keys), bytes of a
key script, or nothing; and what pngcheck and apngdis make of the file."""

import os
import re
import subprocess
import time

from harness import die_with_parent

SOURCE_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# The README's picture, and the command that makes it.
README = os.path.join(SOURCE_ROOT, "README.md")
README_LOOP = os.path.join(SOURCE_ROOT, "docs", "spindles.png")
README_LOOP_OPTIONS = ["--loop"]


class Ended:
    """How a run of the program ended: its status, what it wrote, how long it
    took."""

    def __init__(self, status, stdout, stderr, seconds):
        self.status = status
        self.stdout = stdout
        self.stderr = stderr
        self.seconds = seconds


def environment_without_a_display():
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["SDL_VIDEODRIVER"] = "dummy"
    return env


def run_spindles(spindles, arguments, stdin="terminal", timeout=120, env=None):
    """Runs the program to its end. `stdin`: "terminal" (a pseudo-terminal
    nothing is typed on), bytes (a pipe with them, then its end) or "null"."""
    master = None
    source = subprocess.DEVNULL
    feed = None
    if stdin == "terminal":
        master, source = os.openpty()
    elif isinstance(stdin, bytes):
        source = subprocess.PIPE
        feed = stdin
    started = time.monotonic()
    try:
        process = subprocess.Popen([spindles, *arguments], stdin=source, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE,
                                   env=env or environment_without_a_display(),
                                   start_new_session=True, preexec_fn=die_with_parent)
        if master is not None:
            os.close(source)
        try:
            stdout, stderr = process.communicate(feed, timeout=timeout)
        except subprocess.TimeoutExpired:
            process.kill()
            process.communicate()
            raise
    finally:
        if master is not None:
            os.close(master)
    return Ended(process.returncode, stdout.decode(errors="replace"),
                 stderr.decode(errors="replace"), time.monotonic() - started)


def pngcheck(path):
    """(status, output) of pngcheck on the file."""
    checked = subprocess.run(["pngcheck", path], capture_output=True, text=True, timeout=60)
    return checked.returncode, checked.stdout + checked.stderr


def apngdis_frames(path):
    """The frames apngdis takes out of the file, in order: (the PNG file of
    the whole picture, the delay as (numerator, denominator)). It writes them
    beside the file."""
    subprocess.run(["apngdis", path, "frame"], capture_output=True, check=True, timeout=120)
    folder = os.path.dirname(path)
    numbered = []
    for name in os.listdir(folder):
        found = re.fullmatch(r"frame(\d+)\.png", name)
        if found:
            numbered.append((int(found.group(1)), os.path.join(folder, name)))
    frames = []
    for _, picture in sorted(numbered):
        with open(picture[:-len(".png")] + ".txt") as f:
            numerator, denominator = re.fullmatch(r"delay=(\d+)/(\d+)\s*", f.read()).groups()
        frames.append((picture, (int(numerator), int(denominator))))
    return frames
