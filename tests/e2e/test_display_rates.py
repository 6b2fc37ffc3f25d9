"""The PC's speed on displays of other refresh rates: the page in Firefox
with its animation frames at 120 and 144 a second and in Chromium at 60, and
the window on sway whose headless output refreshes at 120 Hz, each showing
the drawing's page changes as fast as the same run does in memory on the
PC's 60 Hz display, not as fast as its frames come."""

import os
import time

import pytest

import browser_driver
import firefox_bidi
from browser_session import VIEWPORT, Page, page_server  # noqa: F401
from harness import FILLER, die_with_parent, wait_until  # noqa: F401
from test_browser import frame_rate
from wayland_session import Sway

PC_HZ = 60
# How near the pace must come to the one in memory: the page's and the
# window's clocks are a busy machine's.
WITHIN = 0.08

# The page notes the time of every whole-page change it shows.
CHANGE_TIMES_PROBE = """(() => {
  window.spindlesChanges = [];
  const screen = document.getElementById('screen');
  new MutationObserver(() => spindlesChanges.push(
      [Number(screen.dataset.pageChanges), performance.now()]))
    .observe(screen, {attributes: true, attributeFilter: ['data-page-changes']});
})()"""


def seconds_in_memory(timeline, first, last):
    """How long the drawing takes in memory from page change `first` to
    page change `last` (counted from 1, the mode switch's)."""
    return (timeline[last - 1] - timeline[first - 1]) / PC_HZ


def launch(engine, frame_rate_per_second):
    if frame_rate_per_second is None:
        return browser_driver.launch(engine, *VIEWPORT)
    return firefox_bidi.launch(*VIEWPORT, touch_screen=False,
                               preferences={"layout.frame_rate": frame_rate_per_second})


@pytest.mark.parametrize("engine, frames_a_second", [
    pytest.param("firefox", 120, id="firefox_at_120"),
    pytest.param("firefox", 144, id="firefox_at_144"),
    pytest.param("chromium", None, id="chromium_at_60"),
])
def test_the_page_changes_as_in_memory_whatever_its_frame_rate(page_server, page_timeline,
                                                              engine, frames_a_second):
    driver = launch(engine, frames_a_second)
    try:
        page = Page(driver, page_server)
        page.open()
        page.evaluate(CHANGE_TIMES_PROBE)
        # The browser's frames come as asked, so that the pace is the
        # program's own.
        frames = frame_rate(page)
        assert frames == pytest.approx(frames_a_second or PC_HZ, rel=0.1), \
            f"{frames:.1f} frames a second"
        first, last = 60, 300
        timeline = page_timeline(last)
        wait_until(f"{last} page changes",
                   lambda: page.evaluate("spindlesChanges.length ? spindlesChanges.at(-1)[0] : 0")
                   >= last, timeout=60, interval=0.2)
        times = dict(page.evaluate("spindlesChanges"))
        assert first in times and last in times, "a page change went unnoted"
        seconds = (times[last] - times[first]) / 1000
        expected = seconds_in_memory(timeline, first, last)
        assert seconds == pytest.approx(expected, rel=WITHIN), \
            f"{last - first} page changes in {seconds:.2f} s, in memory {expected:.2f} s"
        assert page.errors() == []
    finally:
        driver.close()


@pytest.fixture
def sway_at_120(work_dir):
    compositor = Sway(work_dir)
    try:
        compositor.command("output HEADLESS-1 mode --custom 1280x1024@120Hz")
        yield compositor
    finally:
        compositor.close()


def test_the_window_changes_as_in_memory_on_a_120_hz_display(sway_at_120, start_spindles,
                                                             page_timeline, work_dir):
    outputs = sway_at_120.run("swaymsg", "--raw", "-t", "get_outputs")
    assert '"refresh": 120000' in outputs, f"the output is not at 120 Hz: {outputs}"
    # Input from a file whose offset the test shares: the drawing reads one
    # byte at each poll, one poll after each page change, so the offset
    # counts the page changes.
    path = os.path.join(work_dir, "input")
    with open(path, "wb") as f:
        f.write(FILLER * 5000)
    fd = os.open(path, os.O_RDONLY)
    try:
        program = start_spindles(sway_at_120.env, stdin=fd)
        sway_at_120.wait_for_window()
        time.sleep(1)
        start, first = time.monotonic(), os.lseek(fd, 0, os.SEEK_CUR)
        time.sleep(4)
        seconds, last = time.monotonic() - start, os.lseek(fd, 0, os.SEEK_CUR)
        assert program.running(), f"the program ended: {program.stderr()!r}"
    finally:
        os.close(fd)
    timeline = page_timeline(last)
    expected = seconds_in_memory(timeline, first, last)
    assert seconds == pytest.approx(expected, rel=WITHIN), \
        f"{last - first} page changes in {seconds:.2f} s, in memory {expected:.2f} s"
