"""The program in a headless chromium tab, from a static server of the
test's own: its canvas held against the page the same input gives in memory,
its pacing by the browser's frames, its keys, its end and its layout."""

import os
import statistics
import tempfile
import time

import pytest

import devtools
from browser_session import WEB_BUILD, Page, chromium, page, web_server  # noqa: F401 (fixtures)
from harness import (DOT, FATAL_LINES, NO_DISPLAY_LINE, PAGE_HEIGHT, PAGE_WIDTH, intervals,
                     pause_off_the_beat, wait_until)

ENDED = "Spindles has ended"
# The mode switch is the first whole-page change. The first page step draws
# on the visual page itself; each later one is one more change, so after page
# step s (and in playback's frame f after N steps, s = N + f) the page has
# shown s changes.
MODE_SWITCH = 1


def page_changes_after_step(step):
    return step


def frame_rate(page, seconds=1.5):
    """The browser's animation frames a second, measured in the page."""
    return page.evaluate("""new Promise(resolve => {
      let frames = 0; const start = performance.now();
      const tick = now => { frames++;
        if (now - start < %d) requestAnimationFrame(tick); else resolve(frames * 1000 / (now - start)); };
      requestAnimationFrame(tick); })""" % (seconds * 1000), await_promise=True)


def page_change_rate(page, seconds=1.5):
    first, start = page.page_changes(), time.monotonic()
    time.sleep(seconds)
    return (page.page_changes() - first) / (time.monotonic() - start)


def send_enter_after_page_steps(page, steps):
    """Enter, typed so that the poll after page step `steps` takes it: put in
    the buffer as soon as step `steps` - 1 has been shown and polled, before
    the next step."""
    page.evaluate("""(() => {
      const canvas = document.getElementById('screen');
      const observer = new MutationObserver(() => {
        if (Number(canvas.dataset.pageChanges) >= %d) {
          observer.disconnect();
          window.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', code: 'Enter'}));
        }
      });
      observer.observe(canvas, {attributes: true});
    })()""" % page_changes_after_step(steps - 1))


def start_playback(page):
    page.open()
    page.wait_for_page_changes(MODE_SWITCH + 2)
    page.key("Enter")
    changes = page.page_changes()
    page.wait_for_page_changes(changes + 10)


def press_until(page, key, what, predicate, tries=40):
    """Presses `key` until `predicate` holds: in playback a key counts only
    at the poll it is meant for, as on a PC."""
    for _ in range(tries):
        page.key(key)
        try:
            return wait_until(what, predicate, timeout=0.4, interval=0.05)
        except AssertionError:
            continue
    raise AssertionError(f"{what} after {tries} presses of {key}")


def test_page_loads_without_console_errors_and_shows_the_canvas(page):
    page.open()
    page.wait_for_page_changes(MODE_SWITCH + 5)
    assert page.canvas_shown()
    assert page.text_screen() is None
    assert page.console_errors() == []


@pytest.mark.parametrize("steps", [361, 700], ids=["ninety_dots", "into_the_second_spindle"])
def test_enter_after_page_steps_shows_the_pages_of_the_same_run_in_memory(page, expected_page,
                                                                          steps):
    page.open()
    page.wait_for_page_changes(MODE_SWITCH)
    send_enter_after_page_steps(page, steps)
    page.wait_for_page_changes(page_changes_after_step(steps) + 1)
    seen = set()
    while len(seen) < 6:
        changes, shown = page.canvas_attributes()
        frame = changes - page_changes_after_step(steps)  # playback's frames, from 1
        assert frame >= 1
        shown_page = (frame - 1) % 6 + 1
        if shown_page in seen:
            continue
        # In memory: each frame of playback has two polls.
        expected = expected_page(steps - 1, 2 * (shown_page - 1))
        differ = [i for i in range(len(shown)) if shown[i] != expected[i]]
        assert not differ, (f"page {shown_page} of playback (after {changes} page changes) differs"
                            f" from memory's at {len(differ)} pixels, first {differ[:5]}")
        assert shown.count(DOT) > 0
        seen.add(shown_page)


def test_playback_changes_the_picture_at_the_frame_rate_and_left_slows_it(page):
    start_playback(page)
    frames = frame_rate(page)
    rate = page_change_rate(page)
    assert rate == pytest.approx(frames, rel=0.2), "one page a frame"
    # Each Left that counts doubles the count-down; from the second on it
    # outlasts a frame. A Left counts only when the poll after the page copy
    # takes it, so some of the presses do nothing.
    for _ in range(10):
        page.key("ArrowLeft")
        time.sleep(0.05)
    slower = page_change_rate(page)
    assert slower < 0.85 * rate


# Counts the animation frames, and notes the count at each whole-page change.
FRAME_PER_CHANGE_PROBE = """(() => {
  window.spindlesPace = {frames: 0, changes: []};
  const tick = () => { spindlesPace.frames++; requestAnimationFrame(tick); };
  requestAnimationFrame(tick);
  new MutationObserver(records => records.forEach(() => spindlesPace.changes.push(spindlesPace.frames)))
    .observe(document.getElementById('screen'), {attributes: true, attributeFilter: ['data-page-changes']});
})()"""


def frames_per_change(page, seconds):
    """The animation frames between one page change and the next, for those
    of the last `seconds`."""
    first = page.evaluate("spindlesPace.changes.length")
    time.sleep(seconds)
    return intervals(page.evaluate(f"spindlesPace.changes.slice({first})"))


def test_a_count_down_longer_than_a_frame_waits_for_the_next_frame(page):
    # Each change is shown for whole frames, as on a vertical sync: once the
    # count-down outlasts a frame, every change takes two, then three.
    start_playback(page)
    page.evaluate(FRAME_PER_CHANGE_PROBE)
    for _ in range(40):
        page.key("ArrowLeft")
        # The presses fall at every moment of a frame, and act only while
        # the change waits for its frame.
        time.sleep(pause_off_the_beat(0.3))
        recent = frames_per_change(page, 0.25)
        if recent and statistics.median(recent) >= 3:
            break
    counts = frames_per_change(page, 2.0)
    assert len(counts) >= 10, f"only {len(counts)} page changes in 2 s"
    frames = statistics.median(counts)
    assert frames >= 3, f"the Left arrows left {frames} frames a change"
    steady = [c for c in counts if c == frames]
    assert len(steady) >= 0.8 * len(counts), f"frames between changes: {counts}"


@pytest.mark.parametrize("key", ["Escape", "Enter"])
@pytest.mark.parametrize("again", ["key", "click"])
def test_a_key_in_playback_ends_it_and_a_key_or_click_runs_it_again(page, key, again):
    start_playback(page)
    press_until(page, key, "the end screen", lambda: page.text_screen() is not None)
    text = page.text_screen()
    assert ENDED in text and "run it again" in text
    assert not page.canvas_shown()
    # The end is final: no page change after it.
    changes = page.page_changes()
    time.sleep(0.3)
    assert page.page_changes() == changes
    if again == "key":
        page.key("a")
    else:
        page.tab.send("Input.dispatchMouseEvent", type="mousePressed", x=100, y=100,
                      button="left", clickCount=1)
        page.tab.send("Input.dispatchMouseEvent", type="mouseReleased", x=100, y=100,
                      button="left", clickCount=1)
    page.wait_for_page_changes(changes + 5)
    assert page.canvas_shown()
    assert page.text_screen() is None


def test_the_keys_it_takes_leave_the_browser_alone(page):
    page.open()
    page.wait_for_page_changes(MODE_SWITCH + 2)
    page.evaluate("""window.spindlesPrevented = [];
      window.addEventListener('keydown', e => spindlesPrevented.push([e.key, e.defaultPrevented]));""")
    for key in ("ArrowDown", "Space", "a"):
        page.key(key)
    prevented = wait_until("the keys", lambda: (lambda p: len(p) == 3 and p)(
        page.evaluate("window.spindlesPrevented")), timeout=5)
    assert prevented == [["ArrowDown", True], [" ", True], ["a", True]]
    assert page.evaluate("scrollY") == 0


@pytest.mark.parametrize("width, height, ratio", [(1024, 768, 1), (1600, 600, 1), (500, 900, 1),
                                                  (900, 700, 2)],
                         ids=["four_by_three", "wide", "tall", "hidpi"])
def test_a_resized_viewport_keeps_four_by_three_and_the_centre(page, width, height, ratio):
    # First a size that none of the cases has.
    page.open(700, 300)
    page.wait_for_page_changes(MODE_SWITCH + 2)
    page.resize(width, height, ratio)

    def laid_out():
        box = page.evaluate("""(() => { const s = document.getElementById('screen');
          const c = s.querySelector('canvas.shown'), r = s.getBoundingClientRect();
          return [r.left, r.top, r.width, r.height, c.width, c.height]; })()""")
        return box if abs(box[2] - min(width, height * 4 / 3)) < 1 else None
    left, top, w, h, canvas_w, canvas_h = wait_until("the new layout", laid_out, timeout=5)
    assert w / h == pytest.approx(4 / 3, abs=0.01)
    assert left == pytest.approx((width - w) / 2, abs=1)
    assert top == pytest.approx((height - h) / 2, abs=1)
    # Whole factors of the page first; the browser filters the rest.
    assert canvas_w % PAGE_WIDTH == 0 and canvas_h % PAGE_HEIGHT == 0
    assert abs(w * ratio - canvas_w) <= PAGE_WIDTH / 2 + 1
    assert abs(h * ratio - canvas_h) <= PAGE_HEIGHT / 2 + 1


def test_a_hidden_tab_draws_nothing_and_takes_up_again(page):
    page.open()
    page.wait_for_page_changes(MODE_SWITCH + 10)
    window = page.tab.send("Browser.getWindowForTarget")["windowId"]
    page.tab.send("Browser.setWindowBounds", windowId=window, bounds={"windowState": "minimized"})
    wait_until("a hidden tab", lambda: page.evaluate("document.visibilityState") == "hidden",
               timeout=5)
    page.tab.send("Performance.enable")
    time.sleep(0.2)
    changes = page.page_changes()
    busy = {m["name"]: m["value"] for m in page.tab.send("Performance.getMetrics")["metrics"]}
    time.sleep(1.0)
    after = {m["name"]: m["value"] for m in page.tab.send("Performance.getMetrics")["metrics"]}
    assert page.page_changes() == changes
    # Not spinning: well under a tenth of the second in tasks.
    assert after["TaskDuration"] - busy["TaskDuration"] < 0.1
    page.tab.send("Browser.setWindowBounds", windowId=window, bounds={"windowState": "normal"})
    page.wait_for_page_changes(changes + 5)


def test_the_fatal_path_shows_its_message_in_the_page_and_waits_for_a_key(page):
    # A browser that gives the canvas no 2D context: no display.
    page.open(before_load="HTMLCanvasElement.prototype.getContext = () => null;")
    text = wait_until("the fatal message", page.text_screen, timeout=10)
    for line in (*FATAL_LINES, NO_DISPLAY_LINE):
        assert line in text
    assert ENDED not in text
    time.sleep(0.3)
    assert ENDED not in page.text_screen(), "it waits for a key"
    page.key("a")
    ended = wait_until("the end line", lambda: ENDED in (page.text_screen() or "")
                       and page.text_screen(), timeout=5)
    assert "exit status 1" in ended
    assert FATAL_LINES[0] in ended


def test_opened_from_a_file_it_says_to_serve_the_folder(chromium, web_server):  # noqa: F811
    # Chromium refuses a file:// page the .wasm beside it.
    tab = chromium.tab()
    try:
        tab.send("Page.navigate", url="file://" + os.path.join(WEB_BUILD, "index.html"))
        text = wait_until("the page's message", lambda: tab.evaluate(
            "document.getElementById('text-screen')?.textContent"), timeout=10)
        assert "could not start" in text and "make serve" in text
    finally:
        tab.close()


@pytest.mark.parametrize("how", ["alt_enter", "double_click"])
def test_alt_enter_or_a_double_click_toggles_fullscreen(page, how):
    page.open()
    page.wait_for_page_changes(MODE_SWITCH + 2)

    def toggle():
        if how == "alt_enter":
            page.tab.key("Enter", key_code=13, modifiers=1)  # Alt
        else:
            for kind in ("mousePressed", "mouseReleased"):
                page.tab.send("Input.dispatchMouseEvent", type=kind, x=200, y=200,
                              button="left", clickCount=1)
            for kind in ("mousePressed", "mouseReleased"):
                page.tab.send("Input.dispatchMouseEvent", type=kind, x=200, y=200,
                              button="left", clickCount=2)

    def fullscreen():
        return page.evaluate("document.fullscreenElement !== null")
    toggle()
    wait_until("fullscreen", fullscreen, timeout=5)
    toggle()
    wait_until("the tab again", lambda: not fullscreen(), timeout=5)
    assert page.console_errors() == []


def test_the_browser_leaves_nothing_behind(monkeypatch, work_dir, web_server):
    # At every start chromium leaves a folder of its own in the temporary
    # folder (org.chromium.Chromium.*): given a temporary folder of its own,
    # the folder goes with it.
    temporary = os.path.join(work_dir, "tmp")
    os.mkdir(temporary)
    monkeypatch.setenv("TMPDIR", temporary)
    monkeypatch.setattr(tempfile, "tempdir", temporary)
    browser = devtools.Chromium()
    try:
        tab = browser.tab()
        try:
            shown = Page(tab, web_server)
            shown.open()
            shown.wait_for_page_changes(MODE_SWITCH + 1)
        finally:
            tab.close()
    finally:
        browser.close()
    assert os.listdir(temporary) == [], f"left in the temporary folder: {os.listdir(temporary)}"
