"""The program as an XScreenSaver hack: run by Debian's daemon on a private
Xvfb of two screens, one hack a screen, each screen's pictures held against
the pages the in-memory run shows with no keys (the drawing, then playback);
and run by hand into a window, as a daemon would, for how it ends."""

import os
import signal
import time

import pytest

from harness import EXIT_FATAL, TimedOut, wait_until
from screensaver_session import (ScreensaverDaemon, place_in, processes_of, root_children,
                                 segments_made_by, shown_page)
from x_session import XSession

# One page step a refresh of 60 Hz: the whole drawing.
DRAWING_SECONDS = 2472 / 60
# A netbook's screen beside a 4:3 one: the picture fills one and is centred
# between black bars on the other.
SCREENS = [(640, 480), (1024, 600)]


def pages_on(x, screen, pages, start=0):
    """The place in the run's pages of what X screen `screen` shows, at or
    after `start`; a failed check when it shows none of them."""
    width, height, rgb = x.screenshot(screen)
    digest, why = shown_page(width, height, rgb)
    assert digest is not None, f"screen {screen} shows no page of the program: {why}"
    place = place_in(pages, digest, start)
    assert place is not None, \
        f"screen {screen} shows a page the run never shows at or after page change {start}"
    return place


@pytest.fixture
def two_screens(work_dir):
    session = XSession(work_dir, screen_size=SCREENS[0], more_screens=SCREENS[1:])
    yield session
    session.close()


def test_the_daemon_shows_the_drawing_then_playback_on_each_screen(
        two_screens, work_dir, spindles, shown_pages):
    x = two_screens
    # Written as the daemon's own programs are; it passes --root on.
    daemon = ScreensaverDaemon(x, work_dir, f"{spindles} -root")
    try:
        # The playback's six pages come after the drawing's.
        pages = shown_pages(12)
        drawing_end = len(pages) - 12
        playback = set(pages[drawing_end:])
        assert len(playback) == 6
        windows_before = [root_children(x, screen) for screen in range(len(SCREENS))]

        daemon.command("-activate")
        hacks = wait_until("a hack on each screen",
                           lambda: (lambda found: found if len(found) == 2 else None)(
                               processes_of(spindles, x.display)), 15, interval=0.1)
        started = time.monotonic()

        # The drawing, page by page, in order on each screen.
        seen = [0] * len(SCREENS)
        while time.monotonic() - started < DRAWING_SECONDS - 3:
            for screen in range(len(SCREENS)):
                seen[screen] = pages_on(x, screen, pages, seen[screen])
            time.sleep(1.5)
        for screen in range(len(SCREENS)):
            assert 1500 < seen[screen] < drawing_end, \
                f"screen {screen} is at page change {seen[screen]} after the drawing's time"

        # Then playback for ever, with no key to end it.
        time.sleep(max(0.0, started + DRAWING_SECONDS + 2 - time.monotonic()))
        for screen in range(len(SCREENS)):
            shown = set()
            for _ in range(8):
                width, height, rgb = x.screenshot(screen)
                digest, why = shown_page(width, height, rgb)
                assert digest in playback, f"screen {screen} in playback: {why or 'another page'}"
                shown.add(digest)
            assert len(shown) >= 2, f"screen {screen} holds one page in playback"
        assert len(processes_of(spindles, x.display)) == 2

        # Deactivated: nothing of the hacks is left, not a window, not a
        # process, not a shared segment; and they said nothing.
        daemon.command("-deactivate")
        wait_until("the hacks' end", lambda: not processes_of(spindles, x.display), 10,
                   interval=0.05)
        assert segments_made_by(hacks) == []
        wait_until("the daemon's windows gone",
                   lambda: [root_children(x, s) for s in range(len(SCREENS))] == windows_before,
                   10, interval=0.1)
        assert "spindles:" not in daemon.log()
    finally:
        for pid in processes_of(spindles, x.display):
            os.kill(pid, signal.SIGKILL)
        daemon.close()
