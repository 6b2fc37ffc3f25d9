"""The recorder's loops as a web page shows them, an `<img>` in each engine:
the README's picture shows its frames exactly, a loop slowed by Left arrows
keeps its delays on screen, and where the engine decodes images for scripts
(ImageDecoder) it reads the frames, delays and endless looping as written,
each frame ending on the moment a 60 Hz display shows the next page."""

import functools
import json
import http.server
import itertools
import os
import shutil
import subprocess
import threading
import time

import pytest

from browser_session import engine, start_browser  # noqa: F401
from recording import README_LOOP, apngdis_frames

# A page of nothing but the picture, at its own size from the top left, with
# no scroll bars to cover it.
PAGE = ("<!doctype html><html><head><style>html, body { margin: 0; overflow: hidden; }"
        " img { display: block; }</style></head>"
        "<body><img id='loop' src='%s'></body></html>")
# Each frame of the slowed loop: 23 x 2^7 idle steps of 0.2 ms, 588.8 ms, then
# the next beat: 36 refreshes.
SLOWED_LEFTS = 7
SLOWED_REFRESHES = 36


class Folder:
    """A folder served on 127.0.0.1, for as long as the test runs."""

    def __init__(self, path):
        handler = type("Quiet", (http.server.SimpleHTTPRequestHandler,),
                       {"log_message": lambda *args: None})
        self.server = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(handler, directory=path))
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def url(self, name):
        return f"http://127.0.0.1:{self.server.server_address[1]}/{name}"

    def stop(self):
        self.server.shutdown()
        self.server.server_close()
        self.thread.join()


@pytest.fixture
def served(work_dir):
    """(folder, its server): the folder the pages and loops go in."""
    folder = os.path.join(work_dir, "served")
    os.makedirs(folder)
    server = Folder(folder)
    yield folder, server
    server.stop()


def rgb_of(png, width, height):
    """The top left `width` x `height` of a PNG picture, RGB rows."""
    raw = subprocess.run(["convert", "png:-", "-crop", f"{width}x{height}+0+0", "+repage",
                          "-alpha", "off", "-depth", "8", "rgb:-"],
                         input=png, capture_output=True, check=True, timeout=60).stdout
    assert len(raw) == width * height * 3, "the picture is smaller than the crop"
    return raw


def loop_frames(path, width, height, work_dir):
    """Each frame of the loop as a viewer composes it (apngdis, in a folder
    of `work_dir`), cropped, with its delay."""
    folder = os.path.join(work_dir, "frames")
    os.makedirs(folder)
    copy = os.path.join(folder, os.path.basename(path))
    shutil.copy(path, copy)
    frames = []
    for picture, delay in apngdis_frames(copy):
        with open(picture, "rb") as f:
            frames.append((rgb_of(f.read(), width, height), delay))
    return frames


# Screenshots in a row that may show no frame, caught while the engine was
# putting the next one on screen, before a check fails.
TORN_SCREENSHOTS = 2


def shown_frame(driver, frames, width, height):
    """Which frame the screenshot shows, exactly; a failed check when none
    does in TORN_SCREENSHOTS + 1 screenshots in a row."""
    closest = None
    for _ in range(TORN_SCREENSHOTS + 1):
        seen = rgb_of(driver.screenshot_png(), width, height)
        for number, (picture, _) in enumerate(frames):
            if seen == picture:
                return number
        off = min(sum(a != b for a, b in zip(seen, picture)) for picture, _ in frames)
        closest = off if closest is None else min(closest, off)
    pytest.fail(f"{driver.engine} shows no frame of the loop: {closest} bytes off the nearest")


def open_loop(start_browser, served, path):
    folder, server = served
    shutil.copy(path, os.path.join(folder, "loop.png"))
    with open(os.path.join(folder, "index.html"), "w") as f:
        f.write(PAGE % "loop.png")
    driver = start_browser()
    driver.navigate(server.url("index.html"))
    driver.evaluate("document.getElementById('loop').decode()", await_promise=True)
    return driver


# Timed: a browser beside many others paints at a fraction of its frame rate,
# steadily (Chromium at a twentieth of a second, half the loop), and then
# shows the same two frames of the loop to every screenshot.
@pytest.mark.timed
def test_the_readmes_loop_shows_its_frames(start_browser, served, work_dir):
    """The 4:3 loop at its own size, 1600 x 1200, of which the viewport shows
    the top left: every screenshot is one of its frames, pixel for pixel,
    and the picture moves."""
    width, height = 960, 720
    frames = loop_frames(README_LOOP, width, height, work_dir)
    assert len(frames) == 6
    driver = open_loop(start_browser, served, README_LOOP)
    # A busy browser paints at a steady fraction of its rate for a while
    # (Chromium every third refresh, on two of the loop's frames), so the
    # screenshots go on, for a few seconds at most, until three frames are
    # seen; every one of them must be a frame of the loop.
    seen = set()
    deadline = time.monotonic() + 10
    while len(seen) < 3 and time.monotonic() < deadline:
        seen.add(shown_frame(driver, frames, width, height))
    assert len(seen) >= 3, f"{driver.engine} showed only frames {sorted(seen)}"


@pytest.fixture
def slowed_loop(work_dir):
    """A loop of playback slowed by Left arrows, at the page's own size."""
    tool = os.environ.get("SPINDLES_SLOWED_LOOP_TOOL")
    if not tool:
        pytest.fail("SPINDLES_SLOWED_LOOP_TOOL names no tool: run through ctest", pytrace=False)
    path = os.path.join(work_dir, "slowed.png")
    subprocess.run([tool, path, str(SLOWED_LEFTS)], check=True, timeout=120)
    return path


@pytest.mark.timed
def test_a_slowed_loop_keeps_its_delays_on_screen(start_browser, served, slowed_loop, work_dir):
    """Each frame stays its 36 refreshes, 0.6 s, and the next is the one after
    it in the loop: timed on screenshots over several frames."""
    frames = loop_frames(slowed_loop, 320, 200, work_dir)
    assert [delay for _, delay in frames] == [(600, 1000)] * 6
    driver = open_loop(start_browser, served, slowed_loop)
    changes = []
    shown = shown_frame(driver, frames, 320, 200)
    started = time.monotonic()
    while len(changes) < 8 and time.monotonic() - started < 20:
        before = time.monotonic()
        now = shown_frame(driver, frames, 320, 200)
        if now != shown:
            assert now == (shown + 1) % 6, f"{driver.engine} went from frame {shown} to {now}"
            # The change came between the two screenshots.
            changes.append((before + time.monotonic()) / 2)
            shown = now
    # Over a whole cycle at least: six changes after the first.
    assert len(changes) >= 7, f"{driver.engine} changed frames {len(changes)} times in 20 s"
    stay = (changes[-1] - changes[0]) / (len(changes) - 1)
    assert abs(stay - SLOWED_REFRESHES / 60) < 0.15 * SLOWED_REFRESHES / 60, (
        f"{driver.engine} showed each frame {stay:.3f} s")


DECODED = """(async () => {
  const data = await (await fetch('loop.png')).arrayBuffer();
  const decoder = new ImageDecoder({data, type: 'image/png'});
  await decoder.tracks.ready;
  const track = decoder.tracks.selectedTrack;
  await decoder.completed;
  const durations = [];
  for (let i = 0; i < track.frameCount; i++) {
    const {image} = await decoder.decode({frameIndex: i});
    durations.push(image.duration);
    image.close();
  }
  return JSON.stringify({frames: track.frameCount, durations,
                         repetitions: track.repetitionCount === Infinity ? 'for ever'
                                      : track.repetitionCount});
})()"""


# Where each frame of a cycle ends, in milliseconds: the moments a 60 Hz
# display shows the next page on, rounded, each frame of the README's loop
# lasting a refresh (16 2/3 ms) and each of the slowed one's 36 (0.6 s).
CYCLE_ENDS_MS = {
    "readme": [17, 33, 50, 67, 83, 100],
    "slowed": [600, 1200, 1800, 2400, 3000, 3600],
}


@pytest.mark.parametrize("which", ["readme", "slowed"])
def test_the_engines_decoder_reads_the_loop_as_written(start_browser, served, slowed_loop,
                                                       engine, which):
    """The delays are whole milliseconds, which the engines keep as they are
    (they round any other delay down to a millisecond, as they do for every
    animated image, so that 1/60 s would be 16 ms): over a whole cycle, each
    frame ends where a 60 Hz display shows the next page."""
    path = README_LOOP if which == "readme" else slowed_loop
    driver = open_loop(start_browser, served, path)
    if not driver.evaluate("typeof ImageDecoder === 'function'"):
        pytest.skip(f"{engine}: no ImageDecoder to read a file's frames with")
    decoded = json.loads(driver.evaluate(DECODED, await_promise=True))
    assert decoded["frames"] == 6
    assert decoded["repetitions"] == "for ever"
    # In microseconds.
    ends = list(itertools.accumulate(decoded["durations"]))
    assert ends == [ms * 1000 for ms in CYCLE_ENDS_MS[which]], decoded
