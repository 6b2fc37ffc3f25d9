"""The program in a browser tab, in each engine (Chromium, Firefox, WebKit),
from a static server of the test's own or from the page in one file: its
canvas and what the browser shows held against the page the same input
gives in memory, its pacing by the browser's frames, its keys and touches,
its end, its layout, its controls line, and the page as an installable,
offline one."""

import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import time

import pytest

import browser_driver
from browser_session import (ONE_FILE, SOURCE_ROOT, VIEWPORT, WEB_BUILD, Page,  # noqa: F401
                             PageServer, engine, file_url, open_page, page, page_server,
                             start_browser)
from harness import (DOT, FATAL_LINES, NO_DISPLAY_LINE, intervals,
                     pause_off_the_beat, session_processes, wait_until)
from test_window import mismatches
from x_session import XSession

ENDED = "Spindles has ended"
# The mode switch is the first whole-page change. The first page step draws
# on the visual page itself; each later one is one more change, so after page
# step s (and in playback's frame f after N steps, s = N + f) the page has
# shown s changes.
MODE_SWITCH = 1
# Playback shows six pages in turn.
PAGES = 6
# The byte budget of the page in one file, and of the files a first visit
# fetches.
BYTE_BUDGET = 250_000

# Each thing a user does, by keyboard, by touch screen and by gamepad (the
# standard mapping's buttons): A or Start, B or Back, the D-pad's left and
# right.
ACTIONS = {
    "skip": ("Enter", "up", 0),
    "skip_by_start": ("Enter", "up", 9),
    "end": ("Escape", "down", 1),
    "end_by_back": ("Escape", "down", 8),
    "slower": ("ArrowLeft", "left", 14),
    "faster": ("ArrowRight", "right", 15),
}
WAYS = ["keys", "touches", "pad"]
# A button of the standard mapping that stands for no key (Y): it makes the
# gamepad known to the page and does nothing else.
UNMAPPED_BUTTON = 3
# What the end line says to run it again, by what the user holds.
RUN_AGAIN = {"keys": "Press a key or click to run it again",
             "touches": "Tap to run it again",
             "pad": "Press A to run it again"}


def open_for(open_page, way, needs=()):
    """A Page in a browser with a keyboard, a phone's touch screen, or a
    keyboard and a (scripted) gamepad."""
    return open_page(touch_screen=way == "touches", needs=needs,
                     name="scripted_pad.html" if way == "pad" else "index.html")


def act(page, way, action):
    key, swipe, button = ACTIONS[action]
    if way == "keys":
        page.key(key)
    elif way == "touches":
        page.swipe(swipe)
    else:
        page.pad_press(button)


def page_changes_after_step(step):
    return step


def frame_rate(page, seconds=1.5):
    """The browser's animation frames a second, measured in the page."""
    return page.evaluate("""new Promise(resolve => {
      let frames = 0; const start = performance.now();
      const tick = now => { frames++;
        if (now - start < %d) requestAnimationFrame(tick); else resolve(frames * 1000 / (now - start)); };
      requestAnimationFrame(tick); })""" % (seconds * 1000), await_promise=True)


def frame_and_page_change_rates(page, seconds=1.5):
    """The browser's animation frames and the page's whole-page changes a
    second, over the same stretch: a busy machine's browser (WebKit's
    most) changes its frame rate from one second to the next."""
    return page.evaluate("""new Promise(resolve => {
      const changes = () => Number(document.getElementById('screen').dataset.pageChanges || 0);
      let frames = 0, first = null, start = null;
      const tick = now => {
        if (start === null) { start = now; first = changes(); }
        else frames++;
        if (now - start < %d) { requestAnimationFrame(tick); return; }
        const elapsed = (now - start) / 1000;
        resolve([frames / elapsed, (changes() - first) / elapsed]);
      };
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


# Once the drawing has put some ninety dots on page 1.
DOTS_DRAWN = 361


def start_playback(page):
    page.open()
    page.wait_for_page_changes(MODE_SWITCH + 2)
    send_enter_after_page_steps(page, DOTS_DRAWN)
    page.wait_for_page_changes(DOTS_DRAWN + 10)


def in_playback(page, tries=80):
    """Whether the canvas shows playback: pictures with dots that come back
    every six page changes. The drawing adds dots to a page each time round."""
    first_changes, first = page.canvas_attributes()
    for _ in range(tries):
        changes, shown = page.canvas_attributes()
        if changes > first_changes and (changes - first_changes) % PAGES == 0:
            return shown == first and DOT in shown
    raise AssertionError(f"no two pictures {PAGES} page changes apart in {tries} reads")


def press_until(page, way, action, what, predicate, tries=40):
    """Does `action` until `predicate` holds: in playback a key counts only
    at the look at the keyboard it is meant for, as on a PC."""
    for _ in range(tries):
        act(page, way, action)
        try:
            return wait_until(what, predicate, timeout=0.4, interval=0.05)
        except AssertionError:
            continue
    raise AssertionError(f"{what} after {tries} times {action} by {way}")


def test_page_loads_without_errors_and_shows_the_canvas(page):
    page.open()
    page.wait_for_page_changes(MODE_SWITCH + 5)
    assert page.canvas_shown()
    assert page.text_screen() is None


@pytest.mark.parametrize("way", ["keys", "touches"])
def test_a_resize_or_a_touch_before_the_program_is_ready_is_no_error(open_page, page_server, way):
    # A phone turned, or a finger on the screen, while the WebAssembly is
    # still on its way: the page has nothing to act on yet, and says nothing.
    page = open_for(open_page, way)
    release = page_server.hold_back("spindles.wasm")
    page.open(width=700, height=500)
    assert page.evaluate("SpindlesPage.programReady") is False
    page.resize(900, 600)
    page.evaluate("dispatchEvent(new Event('resize'))")
    if way == "touches":
        page.tap()
        page.swipe("left")
    time.sleep(0.3)
    assert page.evaluate("SpindlesPage.programReady") is False, "the WebAssembly was not held"
    release.set()
    page.wait_for_page_changes(MODE_SWITCH + 5)
    # Laid out for the viewport as it is now.
    box = page.evaluate("(() => { const r = document.getElementById('screen')"
                        ".getBoundingClientRect(); return [r.width, r.height]; })()")
    assert box == [800, 600]


@pytest.mark.parametrize("origin, steps", [("served", DOTS_DRAWN), ("served", 700),
                                           ("one_file", DOTS_DRAWN)],
                         ids=["ninety_dots", "into_the_second_spindle", "one_file_page"])
def test_enter_after_page_steps_shows_the_pages_of_the_same_run_in_memory(page, expected_page,
                                                                          origin, steps):
    # At 960 x 720: a whole factor of three.
    if origin == "one_file":
        page.open(url=file_url(ONE_FILE))
    else:
        page.open()
    page.wait_for_page_changes(MODE_SWITCH)
    send_enter_after_page_steps(page, steps)
    page.wait_for_page_changes(page_changes_after_step(steps) + 1)
    seen = set()
    while len(seen) < PAGES:
        changes, shown = page.canvas_attributes()
        frame = changes - page_changes_after_step(steps)  # playback's frames, from 1
        assert frame >= 1
        shown_page = (frame - 1) % PAGES + 1
        if shown_page in seen:
            continue
        # In memory: each frame of playback has two polls.
        expected = expected_page(steps - 1, 2 * (shown_page - 1))
        differ = [i for i in range(len(shown)) if shown[i] != expected[i]]
        assert not differ, (f"page {shown_page} of playback (after {changes} page changes) differs"
                            f" from memory's at {len(differ)} pixels, first {differ[:5]}")
        assert shown.count(DOT) > 0
        seen.add(shown_page)


def test_the_screen_shows_the_pages_of_the_same_run(page, expected_page):
    # What the browser puts on the screen, not only what the canvas holds:
    # each screenshot is one whole frame, so one of the six pages.
    page.open()
    page.wait_for_page_changes(MODE_SWITCH)
    send_enter_after_page_steps(page, DOTS_DRAWN)
    page.wait_for_page_changes(DOTS_DRAWN + 5)
    pages = [expected_page(DOTS_DRAWN - 1, 2 * (n - 1)) for n in range(1, PAGES + 1)]
    for _ in range(4):
        picture = page.screenshot()
        assert (picture.width, picture.height) == VIEWPORT
        wrong = min((mismatches(picture, expected) for expected in pages), key=len)
        assert not wrong, (f"the screen shows none of the six pages: {len(wrong)} places "
                           f"differ from the nearest, first {wrong[:5]}")


# The picture's rectangle in device pixels, and its canvas's pixels.
PICTURE_BOX = """(() => { const s = document.getElementById('screen');
  const r = s.getBoundingClientRect(), c = s.querySelector('canvas.shown'),
        ratio = devicePixelRatio;
  return [Math.round(r.left * ratio), Math.round(r.top * ratio), Math.round(r.width * ratio),
          Math.round(r.height * ratio), c.width, c.height]; })()"""


def differences(picture, x0, y0, width, height, rgb):
    """Where the screenshot's rectangle differs from `rgb` (the picture's
    own bytes): (count, the first few as (x, y, shown, expected))."""
    count, first = 0, []
    for y in range(height):
        for x in range(width):
            i = 3 * (y * width + x)
            shown, expected = picture.at(x0 + x, y0 + y), tuple(rgb[i:i + 3])
            if shown != expected:
                count += 1
                if len(first) < 5:
                    first.append((x, y, shown, expected))
    return count, first


@pytest.mark.parametrize("width, height, ratio", [(1000, 700, 1), (700, 500, 1.5)],
                         ids=["between_whole_factors", "fractional_pixel_ratio"])
def test_the_screen_shows_the_cores_enlargement_pixel_for_pixel(open_page, expected_page,
                                                                 enlarged_picture, width, height,
                                                                 ratio):
    # 933 x 700 device pixels (2.9 across, 3.5 down) and 1000 x 750 at 1.5:
    # every engine, and the window, show the same pixels at the same size.
    page = open_page(needs=["device_pixel_ratio"] if ratio != 1 else [])
    page.open(width=width, height=height, ratio=ratio)
    page.wait_for_page_changes(MODE_SWITCH)
    send_enter_after_page_steps(page, DOTS_DRAWN)
    page.wait_for_page_changes(DOTS_DRAWN + 5)
    x0, y0, w, h, canvas_w, canvas_h = page.evaluate(PICTURE_BOX)
    assert (canvas_w, canvas_h) == (w, h)
    pictures = [enlarged_picture(expected_page(DOTS_DRAWN - 1, 2 * (n - 1)), w, h)
                for n in range(1, PAGES + 1)]
    for _ in range(3):
        shot = page.screenshot()
        assert (shot.width, shot.height) == (round(width * ratio), round(height * ratio))
        nearest = min((differences(shot, x0, y0, w, h, rgb) for rgb in pictures),
                      key=lambda d: d[0])
        assert nearest[0] == 0, (f"the screen differs from the nearest of the six pages at "
                                 f"{nearest[0]} pixels, first {nearest[1]}")
        bars = [shot.at(x, y) for x in range(0, x0, 5) for y in range(0, shot.height, 7)]
        assert set(bars) <= {(0, 0, 0)}, "light beside the picture"


def watch_idle_sleeps(page):
    """Adds up, from now on, the milliseconds the page's short timers are
    asked for: the program's idle sleeps, at most a batch of 8 ms and what is
    left at a poll (a driver may have long timers of its own)."""
    page.evaluate("""window.spindlesSlept = 0;
      const setTimeoutAsIs = window.setTimeout.bind(window);
      window.setTimeout = (callback, ms, ...rest) => {
        if (ms <= 20) spindlesSlept += ms || 0;
        return setTimeoutAsIs(callback, ms, ...rest);
      };""")


def idle_ms_per_frame(page, seconds=0.3):
    """The idle sleep of a playback frame: the count-down, 0.2 ms a step."""
    read = "[spindlesSlept, Number(document.getElementById('screen').dataset.pageChanges)]"
    slept, changes = page.evaluate(read)
    time.sleep(seconds)
    slept_after, changes_after = page.evaluate(read)
    return (slept_after - slept) / max(1, changes_after - changes)


@pytest.mark.timed
@pytest.mark.parametrize("way", WAYS)
def test_playback_keeps_the_frame_rate_and_slower_and_faster_change_it(open_page, way):
    page = open_for(open_page, way)
    start_playback(page)
    frames, rate = frame_and_page_change_rates(page)
    assert rate == pytest.approx(frames, rel=0.2), "one page a frame"
    # 23 idle steps a frame at the start; a faster or slower counts only when
    # the look after the page copy takes it, so some do nothing.
    watch_idle_sleeps(page)
    assert 3.5 < idle_ms_per_frame(page, 0.6) < 6
    press_until(page, way, "faster", "12 steps a frame", lambda: idle_ms_per_frame(page) < 3.5)
    press_until(page, way, "slower", "46 or more", lambda: idle_ms_per_frame(page) > 8)
    # From 92 steps on, a count-down outlasts a frame.
    press_until(page, way, "slower", "fewer pages a second",
                lambda: page_change_rate(page, 0.5) < 0.85 * rate)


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


@pytest.mark.timed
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


@pytest.mark.parametrize("way, action", [(way, "skip") for way in WAYS] +
                         [("pad", "skip_by_start")],
                         ids=[*WAYS, "pad_start"])
def test_skipping_the_drawing_goes_to_playback(open_page, way, action):
    page = open_for(open_page, way)
    page.open()
    page.wait_for_page_changes(DOTS_DRAWN)
    assert not in_playback(page), "playback before the skip"
    # Every look at the keyboard in the drawing takes Enter, so one skip is
    # enough; a second would end playback if the first had been taken while
    # a busy browser was slow to show it.
    act(page, way, action)
    wait_until("playback", lambda: shows_playback(page), timeout=10)


def shows_playback(page):
    """`in_playback`, false where a slow browser gave too few reads to tell."""
    try:
        return in_playback(page)
    except AssertionError:
        return False


# (how it ends, how it runs again)
ENDINGS = {
    "escape_then_a_key": ("keys", "end", "key"),
    "escape_then_a_click": ("keys", "end", "click"),
    "enter_then_a_key": ("keys", "skip", "key"),
    "enter_then_a_click": ("keys", "skip", "click"),
    "swipe_down_then_a_tap": ("touches", "end", "tap"),
    "pad_b_then_a": ("pad", "end", "pad"),
    "pad_back_then_a": ("pad", "end_by_back", "pad"),
}


@pytest.mark.parametrize("ending", ENDINGS)
def test_ending_playback_shows_the_end_screen_and_it_runs_again(open_page, ending):
    way, action, again = ENDINGS[ending]
    page = open_for(open_page, way)
    start_playback(page)
    press_until(page, way, action, "the end screen", lambda: page.text_screen() is not None)
    text = page.text_screen()
    assert ENDED in text and RUN_AGAIN[way] in text
    assert not page.canvas_shown()
    # The end is final: no page change after it.
    changes = page.page_changes()
    time.sleep(0.3)
    assert page.page_changes() == changes
    if again == "key":
        page.key("a")
    elif again == "click":
        page.click()
    elif again == "tap":
        page.tap()
    else:
        page.pad_press(ACTIONS["skip"][2])
    page.wait_for_page_changes(changes + 5)
    assert page.canvas_shown()
    assert page.text_screen() is None


def watch_keys(page):
    """Notes, from now on, every key the page is given (spindlesKeys)."""
    page.evaluate("window.spindlesKeys = [];"
                  " addEventListener('keydown', e => spindlesKeys.push(e.key));")


def keys_given(page):
    return page.evaluate("spindlesKeys")


@pytest.mark.parametrize("name, button, key, pad_words",
                         [("scripted_pad.html", UNMAPPED_BUTTON, None, True),
                          ("scripted_pad.html", 15, "ArrowRight", True),
                          ("unknown_pad.html", 15, None, False)],
                         ids=["a_button_of_no_key", "d_pad_right", "a_pad_of_no_known_mapping"])
def test_a_gamepad_is_known_from_its_first_press(open_page, name, button, key, pad_words):
    page = open_page(name=name)
    page.open()
    page.wait_for_page_changes(MODE_SWITCH)
    watch_keys(page)
    assert "Enter skips" in page.controls(), "the keys, while no gamepad is known"
    page.pad_press(button)
    if key:
        wait_until("the press's key", lambda: keys_given(page), timeout=5)
    else:
        time.sleep(0.5)
    assert keys_given(page) == ([key] if key else [])
    line = page.controls()
    assert ("A or Start" in line) == pad_words, line


def test_a_held_button_is_one_press_and_each_press_one_key(open_page):
    page = open_page(name="scripted_pad.html")
    page.open()
    page.wait_for_page_changes(MODE_SWITCH)
    watch_keys(page)
    page.pad_press(15, ms=1500)
    time.sleep(2.0)
    assert keys_given(page) == ["ArrowRight"], "a held button pressed more than once"
    for _ in range(3):
        page.pad_press(14, ms=150)
        time.sleep(0.4)
    # Two buttons at once (in the drawing, which drops them): two keys.
    page.evaluate("spindlesPad.press(1, 150); spindlesPad.press(8, 150)")
    wait_until("every key", lambda: len(keys_given(page)) >= 6, timeout=5)
    time.sleep(0.3)
    assert keys_given(page) == ["ArrowRight", *["ArrowLeft"] * 3, "Escape", "Escape"]
    assert page.text_screen() is None


@pytest.mark.timed
def test_stray_touches_neither_end_playback_nor_change_its_speed(open_page):
    page = open_page(touch_screen=True)
    start_playback(page)
    rate = page_change_rate(page)
    width, height = page.evaluate("[innerWidth, innerHeight]")
    cx, cy = width / 2, height / 2
    strays = {
        "tap": [[(cx, cy)]],
        "a press held": [[(cx, cy)] * 40],
        "a short stroke": [[(cx + 5 * i, cy) for i in range(8)]],
        "a slow drag": [[(cx - 150 + 4 * i, cy) for i in range(75)]],
        "a diagonal": [[(cx - 100 + 25 * i, cy - 100 + 25 * i) for i in range(9)]],
        "two fingers down": [[(cx - 100, cy + 50 * i / 7) for i in range(8)],
                             [(cx + 100, cy + 40 + 300 * i / 7) for i in range(8)]],
        "a pinch": [[(cx - 20 - 20 * i, cy) for i in range(8)],
                    [(cx + 20 + 20 * i, cy) for i in range(8)]],
        # Enter, pressed at the page change: taken by the frame's first
        # look, which does nothing with it.
        "a swipe up": [[(cx, cy + 150 - 40 * i) for i in range(8)]],
    }
    for name, fingers in strays.items():
        for _ in range(3):
            page.driver.touch(fingers)
            assert page.text_screen() is None, f"{name} ended the program"
    after = page_change_rate(page)
    assert after == pytest.approx(rate, rel=0.15), "a stray touch changed the speed"


def test_touches_neither_scroll_zoom_select_nor_go_back(open_page):
    page = open_page(touch_screen=True)
    # Something to go back to.
    page.open(url="about:blank")
    page.open()
    page.wait_for_page_changes(MODE_SWITCH + 2)
    where = page.evaluate("[location.href, history.length]")
    # What the browser would do with each touch, as the page leaves it: a
    # move it may scroll, zoom or go back with, a press it may open a menu
    # or select with. Noted after the page's own listeners have run.
    page.evaluate("""window.spindlesLeft = [];
      for (const type of ['touchmove', 'contextmenu', 'selectstart'])
        addEventListener(type, e => { if (e.cancelable && !e.defaultPrevented)
          spindlesLeft.push(type); });""")
    width, height = page.evaluate("[innerWidth, innerHeight]")
    # From the left edge, as the browser's own back gesture; a sideways
    # swipe in the drawing is an arrow the drawing ignores.
    page.driver.touch([[(2 + 100 * i, height / 2) for i in range(8)]])
    page.driver.touch([[(width - 2 - 100 * i, height / 2) for i in range(8)]])
    page.driver.touch([[(width / 2 - 10 - 40 * i, height / 2) for i in range(8)],
                       [(width / 2 + 10 + 40 * i, height / 2) for i in range(8)]])
    page.driver.touch([[(width / 2, height / 2)] * 60])  # a long press, to select
    page.driver.touch([[(width / 2, 100 + 60 * i) for i in range(8)]])  # down: Esc
    time.sleep(0.5)
    assert page.evaluate("[location.href, history.length]") == where, "the tab went away"
    assert page.evaluate("typeof spindlesLeft") != "undefined", "the page was loaded again"
    assert page.evaluate("spindlesLeft") == [], "touches left to the browser"
    assert page.evaluate("[scrollX, scrollY]") == [0, 0]
    assert page.evaluate("window.visualViewport ? visualViewport.scale : 1") == 1
    assert page.evaluate("String(getSelection())") == ""
    assert page.text_screen() is None and page.canvas_shown()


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


def black(attributes):
    return not any(attributes)


# Words the controls line has for each of what the user holds.
CONTROLS_WORDS = {"keys": ("Enter", "Esc", "Alt+Enter"),
                  "touches": ("Swipe up", "swipe down", "double tap", "tap"),
                  "pad": ("A or Start", "D-pad", "B or Back")}

def take_up(page, way):
    """Makes what the user holds known to the page: a gamepad only becomes
    known at its first press."""
    if way == "pad":
        page.pad_press(UNMAPPED_BUTTON)
        wait_until("the gamepad known", lambda: "A or Start" in (page.controls() or ""),
                   timeout=5)


@pytest.mark.parametrize("way", WAYS)
def test_the_controls_line_names_what_the_user_holds_and_stays_until_the_first_dots(open_page,
                                                                                     way):
    page = open_for(open_page, way)
    page.open()
    page.wait_for_page_changes(MODE_SWITCH)
    take_up(page, way)
    line = page.controls()
    assert line is not None, "no controls line at the start"
    for word in CONTROLS_WORDS[way]:
        assert word in line
    # Read with the picture in one go: there while every picture is black,
    # gone with the first that has dots (later ones may be black again).
    reads = 0
    while True:
        line, changes, shown = page.controls_and_canvas()
        reads += 1
        if not black(shown):
            break
        assert line is not None, f"the line went at a black picture ({changes} changes)"
        assert changes < 2000, "no dots in the drawing"
    assert line is None, f"the line is still there at the first dots ({changes} changes)"
    assert reads > 10
    time.sleep(0.3)
    assert page.controls() is None


def test_a_tap_shows_the_controls_line_again_and_hides_it(open_page):
    page = open_page(touch_screen=True)
    page.open()
    page.wait_for_page_changes(MODE_SWITCH)
    assert page.controls() is not None
    # Taps far enough apart in time to be no double tap.
    gap = 0.6
    page.tap()
    wait_until("the line hidden by a tap", lambda: page.controls() is None, timeout=5)
    time.sleep(gap)
    page.tap()
    line = wait_until("the line shown again", page.controls, timeout=5)
    assert all(word in line for word in CONTROLS_WORDS["touches"])
    # A swipe hides it: whoever swipes knows the controls. Sideways, the
    # drawing takes it as an arrow and drops it.
    page.swipe("left")
    wait_until("the line hidden by a swipe", lambda: page.controls() is None, timeout=5)
    # Over the picture with dots too, until the next tap.
    page.wait_for_page_changes(DOTS_DRAWN)
    time.sleep(gap)
    page.tap()
    wait_until("the line over the dots", page.controls, timeout=5)
    time.sleep(1.0)
    assert page.controls() is not None, "the line went by itself"
    page.tap()
    wait_until("the line hidden again", lambda: page.controls() is None, timeout=5)
    assert page.text_screen() is None, "a tap ended the drawing"


# Each word of the line, as the browser lays it out: the distinct tops of the
# rectangles of its letters (more than one: broken across lines), and the
# line's height.
WORDS_LAID_OUT = """(() => {
  const line = document.getElementById('controls');
  const broken = [];
  const walker = document.createTreeWalker(line, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const words = /\\S+/g;
    for (let word = words.exec(node.data); word; word = words.exec(node.data)) {
      const range = document.createRange();
      range.setStart(node, word.index);
      range.setEnd(node, word.index + word[0].length);
      const tops = new Set(Array.from(range.getClientRects(), r => Math.round(r.top)));
      if (tops.size > 1) broken.push(word[0]);
    }
  }
  return [broken, line.getBoundingClientRect().height];
})()"""


@pytest.mark.parametrize("way", WAYS)
def test_the_controls_line_breaks_between_words_on_a_narrow_screen(open_page, way):
    page = open_for(open_page, way)
    # A phone held upright.
    page.open(width=450, height=740)
    page.wait_for_page_changes(MODE_SWITCH)
    take_up(page, way)
    assert page.controls() is not None
    broken, height = page.evaluate(WORDS_LAID_OUT)
    assert height > 40, "the line fits on one line: nothing to break"
    assert broken == [], f"words broken across lines: {broken}"


@pytest.mark.parametrize("width, height, ratio", [(1024, 768, 1), (1600, 600, 1), (500, 900, 1),
                                                  (900, 700, 2)],
                         ids=["four_by_three", "wide", "tall", "hidpi"])
def test_a_resized_viewport_keeps_four_by_three_and_the_centre(open_page, width, height, ratio):
    page = open_page(needs=["device_pixel_ratio"] if ratio != 1 else [])
    # First a size that none of the cases has.
    page.open(width=700, height=300)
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
    # The canvases have the rectangle's own device pixels.
    assert canvas_w == round(w * ratio) and canvas_h == round(h * ratio)
    # And hold the page finished at that size: a page pixel's centre shows
    # the page's own colour.
    page.canvas_attributes()


def test_a_hidden_tab_draws_nothing_and_takes_up_again(page):
    page.open()
    page.wait_for_page_changes(MODE_SWITCH + 10)
    page.driver.hide()
    wait_until("a hidden tab", lambda: page.evaluate("document.visibilityState") == "hidden",
               timeout=5)
    time.sleep(0.3)
    changes = page.page_changes()
    # Two seconds hidden, each measured: a page that spun would keep a core
    # busy in every one of them, where the browser's own background work
    # comes in bursts (more of them while other tests run).
    used = []
    for _ in range(2):
        busy = page.driver.cpu_seconds()
        time.sleep(1.0)
        used.append(page.driver.cpu_seconds() - busy)
    # Firefox still gives a hidden tab an animation frame about once a
    # second; the others none.
    assert page.page_changes() - changes <= 2 * 2
    # Not spinning: below half a core in the quieter of the two seconds.
    assert min(used) < 0.5, f"{min(used):.2f} s of CPU in the quieter second hidden"
    page.driver.show()
    page.wait_for_page_changes(changes + 5)


def test_the_fatal_path_shows_its_message_in_the_page_and_waits_for_a_key(page):
    page.open("no_canvas.html")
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


def test_the_served_page_opened_from_a_file_names_the_one_file_page(page):
    if page.engine == "firefox":
        pytest.skip("firefox: a file:// page may read the file beside it, so the page plays")
    # The engine refuses a file:// page the .wasm beside it, and may say so.
    page.errors_expected = True
    page.open(url=file_url("index.html"))
    text = wait_until("the page's message", page.text_screen, timeout=10)
    assert "could not start" in text and ONE_FILE in text and "make serve" in text


def test_the_one_file_page_is_small_and_fetches_nothing(page):
    size = os.path.getsize(os.path.join(WEB_BUILD, ONE_FILE))
    assert size < BYTE_BUDGET, f"{ONE_FILE} is {size} bytes"
    page.open(url=file_url(ONE_FILE))
    page.wait_for_page_changes(MODE_SWITCH + 5)
    assert page.evaluate("performance.getEntriesByType('resource').map(e => e.name)") == []
    assert page.evaluate("navigator.serviceWorker ? navigator.serviceWorker.controller : null") \
        is None
    icon = page.evaluate("document.querySelector('link[rel=icon]').href")
    assert icon.startswith("data:image/png;base64,")


# Loads an image and gives its size and how many of its pixels are light blue.
READ_ICON = """new Promise((resolve, reject) => {
  const image = new Image();
  image.onload = () => {
    const canvas = document.createElement('canvas');
    canvas.width = image.naturalWidth; canvas.height = image.naturalHeight;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
    let blue = 0;
    for (let i = 0; i < data.length; i += 4)
      if (data[i] === 85 && data[i + 1] === 85 && data[i + 2] === 255 && data[i + 3] === 255)
        blue++;
    resolve([image.naturalWidth, image.naturalHeight, blue]);
  };
  image.onerror = () => reject(new Error('no image at ' + %s));
  image.src = %s;
})"""


def read_icon(page, url):
    quoted = repr(url)
    return page.evaluate(READ_ICON % (quoted, quoted), await_promise=True)


def test_the_page_is_installable_with_the_finished_picture_as_its_icons(page):
    page.open()
    page.wait_for_page_changes(MODE_SWITCH)
    manifest_url = page.evaluate("document.querySelector('link[rel=manifest]').href")
    manifest = page.evaluate(f"fetch({manifest_url!r}).then(r => r.json())", await_promise=True)
    assert manifest["name"] == "Spindles"
    assert manifest["display"] in ("fullscreen", "standalone")
    assert manifest["background_color"].lower() == "#000000"
    sizes = set()
    for icon in manifest["icons"]:
        width, height, blue = read_icon(page, page.evaluate(
            f"new URL({icon['src']!r}, {manifest_url!r}).href"))
        assert f"{width}x{height}" == icon["sizes"]
        assert blue > 0, f"{icon['src']} shows no dot"
        sizes.add(width)
    assert {192, 512} <= sizes
    width, height, blue = read_icon(page, page.evaluate(
        "document.querySelector('link[rel=icon]').href"))
    assert (width, height) == (32, 32) and blue > 0
    # Added to an Apple home screen: its own icon, and it opens on its own,
    # in black.
    width, height, blue = read_icon(page, page.evaluate(
        "document.querySelector('link[rel=apple-touch-icon]').href"))
    assert (width, height) == (180, 180) and blue > 0
    apple = page.evaluate("Object.fromEntries(Array.from(document.querySelectorAll("
                          "'meta[name^=apple-mobile-web-app]'), m => [m.name, m.content]))")
    assert apple["apple-mobile-web-app-capable"] == "yes"
    assert apple["apple-mobile-web-app-status-bar-style"] == "black"
    assert page.evaluate("getComputedStyle(document.body).backgroundColor") == "rgb(0, 0, 0)"
    if page.engine == "chromium":
        # Only Chromium says what it would need to install the page.
        errors = page.driver.tab.send("Page.getInstallabilityErrors")["installabilityErrors"]
        assert errors == []


def test_after_one_visit_it_plays_with_the_server_gone(open_page, page_server):
    page = open_page(needs=["offline"])
    page.open()
    page.wait_for_page_changes(MODE_SWITCH + 5)
    wait_until("the page kept for offline visits", lambda: page.evaluate(
        "navigator.serviceWorker.ready.then(r => r.active.state === 'activated'"
        " && navigator.serviceWorker.controller !== null)", await_promise=True), timeout=20)
    page_server.stop()
    # Again, with nothing on the other end.
    page.open()
    page.wait_for_page_changes(MODE_SWITCH + 5)
    assert page.text_screen() is None
    page.wait_for_page_changes(page.page_changes() + 30)


def wake_lock_calls(page):
    return page.evaluate("spindlesWakeLock.calls")


def test_the_screen_stays_awake_from_the_first_page_until_the_end_line(open_page):
    page = open_page(name="wake_lock_granted.html")
    page.open()
    page.wait_for_page_changes(MODE_SWITCH + 2)
    asked = ["request screen"]
    wait_until("the wake lock", lambda: wake_lock_calls(page) == asked, timeout=5)
    # Hidden, the browser lets it go; shown again, the page asks anew.
    page.driver.hide()
    wait_until("a hidden tab", lambda: page.evaluate("document.visibilityState") == "hidden",
               timeout=5)
    page.driver.show()
    asked += ["let go while hidden", "request screen"]
    wait_until("the wake lock again", lambda: wake_lock_calls(page) == asked, timeout=5)
    # Playback of pages with dots, so that it can be told from the drawing.
    page.wait_for_page_changes(DOTS_DRAWN)
    page.key("Enter")
    wait_until("playback", lambda: shows_playback(page), timeout=10)
    assert wake_lock_calls(page) == asked, "asked for while held"
    press_until(page, "keys", "end", "the end screen", lambda: page.text_screen() is not None)
    asked += ["release"]
    wait_until("the wake lock let go", lambda: wake_lock_calls(page) == asked, timeout=5)
    time.sleep(0.5)
    assert wake_lock_calls(page) == asked, "the end line keeps the screen awake"
    changes = page.page_changes()
    page.key("a")
    page.wait_for_page_changes(changes + 5)
    assert wake_lock_calls(page) == asked + ["request screen"]


@pytest.mark.parametrize("name", ["wake_lock_refused.html", "wake_lock_own.html",
                                  "no_wake_lock.html"],
                         ids=["refused", "the_browsers_own", "none"])
def test_without_a_wake_lock_it_plays_as_it_would(open_page, name):
    page = open_page(name=name)
    page.open()
    page.wait_for_page_changes(MODE_SWITCH + 30)
    if name != "no_wake_lock.html":
        assert "request screen" in wake_lock_calls(page)
    page.driver.hide()
    wait_until("a hidden tab", lambda: page.evaluate("document.visibilityState") == "hidden",
               timeout=5)
    page.driver.show()
    page.wait_for_page_changes(page.page_changes() + 30)
    assert page.text_screen() is None


def test_the_picture_stays_inside_the_safe_area(open_page):
    # A phone held sideways, its notch on one side and rounded corners on
    # both, its home bar below: the picture fits between them, centred
    # there, the rest black.
    page = open_page(touch_screen=True, needs=["safe_area"])
    page.driver.set_safe_area(top=0, right=47, bottom=21, left=47)
    page.open(width=844, height=390)
    page.wait_for_page_changes(MODE_SWITCH + 2)
    box = page.evaluate("(() => { const r = document.getElementById('screen')"
                        ".getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()")
    assert box == pytest.approx([176, 0, 492, 369], abs=0.5)
    line = page.evaluate("document.getElementById('controls').getBoundingClientRect().bottom")
    assert line <= 390 - 21, "the controls line under the home bar"


def kept_for_offline(page):
    wait_until("the page kept for offline visits", lambda: page.evaluate(
        "navigator.serviceWorker.ready.then(r => r.active.state === 'activated'"
        " && navigator.serviceWorker.controller !== null)", await_promise=True), timeout=20)


def kept_file(page, name):
    """Whether the service worker's kept files hold `name`."""
    return page.evaluate(
        f"caches.keys().then(names => Promise.all(names.filter(n => n.startsWith('spindles '))"
        f".map(n => caches.open(n).then(c => c.match({name!r}, {{ignoreSearch: true}})))))"
        f".then(found => found.length > 0 && found.every(Boolean))", await_promise=True)


@pytest.mark.parametrize("name", ["spindles.wasm", "spindles.js", "index.html"])
def test_a_visit_puts_back_a_kept_file_that_went_missing(open_page, page_server, name):
    page = open_page(needs=["offline"])
    page.open()
    page.wait_for_page_changes(MODE_SWITCH + 5)
    kept_for_offline(page)
    # The browser dropped one of the kept files.
    assert page.evaluate(
        f"caches.keys().then(names => Promise.all(names.filter(n => n.startsWith('spindles '))"
        f".map(n => caches.open(n).then(c => c.delete({name!r}, {{ignoreSearch: true}})))))"
        f".then(deleted => deleted.some(Boolean))", await_promise=True)
    assert not kept_file(page, name)
    # A good visit online plays, and puts it back.
    page.open()
    page.wait_for_page_changes(MODE_SWITCH + 5)
    wait_until(f"{name} kept again", lambda: kept_file(page, name), timeout=20)
    page_server.stop()
    page.open()
    page.wait_for_page_changes(MODE_SWITCH + 30)
    assert page.text_screen() is None


def make_a_new_build(folder):
    """The page's folder as a new build leaves it: its script changed (it
    says which build it is), and a service worker of a new version."""
    with open(os.path.join(folder, "spindles.js"), "a") as f:
        f.write("\nvar spindlesNewBuild = true;\n")
    with open(os.path.join(folder, "service_worker.js")) as f:
        kept = json.loads(re.search(r"^const FILES = (.*);$", f.read(), re.M).group(1))
    subprocess.run([sys.executable, os.path.join(SOURCE_ROOT, "web", "offline_worker.py"),
                    os.path.join(SOURCE_ROOT, "web", "service_worker.js"),
                    os.path.join(folder, "service_worker.js"), folder,
                    *[name for name in kept if name != "./"]], check=True, timeout=60)
    with open(os.path.join(folder, "service_worker.js")) as f:
        return re.search(r"^const VERSION = '(\w+)';$", f.read(), re.M).group(1)


def test_a_new_build_shows_at_the_next_visit(start_browser, work_dir):
    folder = os.path.join(work_dir, "page")
    shutil.copytree(WEB_BUILD, folder, ignore=shutil.ignore_patterns(
        "CMake*", "*.cmake", "Makefile", "animation", "numerics", "platform"))
    server = PageServer(directory=folder)
    try:
        page = Page(start_browser(needs=["offline"]), server)
        page.open()
        page.wait_for_page_changes(MODE_SWITCH + 5)
        kept_for_offline(page)
        assert page.evaluate("typeof spindlesNewBuild") == "undefined"
        version = make_a_new_build(folder)
        # The very next visit.
        page.open()
        page.wait_for_page_changes(MODE_SWITCH + 5)
        assert page.evaluate("typeof spindlesNewBuild") == "boolean", "the old build again"
        wait_until("the new build kept", lambda: page.evaluate(
            "caches.keys().then(names => names.filter(n => n.startsWith('spindles ')))",
            await_promise=True) == [f"spindles {server.url('')} {version}"], timeout=20)
        server.stop()
        page.open()
        page.wait_for_page_changes(MODE_SWITCH + 30)
        assert page.evaluate("typeof spindlesNewBuild") == "boolean", "offline, the old build"
        assert page.errors() == []
    finally:
        server.stop()


@pytest.mark.parametrize("how", ["alt_enter", "double_click", "double_tap"])
def test_alt_enter_a_double_click_or_a_double_tap_toggles_fullscreen(open_page, how):
    # The screen's orientation watched, its lock refused as a desktop's is.
    page = open_page(touch_screen=how == "double_tap", needs=["fullscreen"],
                     name="watched_orientation.html")
    page.open()
    page.wait_for_page_changes(MODE_SWITCH + 2)

    def toggle():
        if how == "alt_enter":
            page.key("Enter", alt=True)
        elif how == "double_click":
            page.click(200, 200, count=2)
        else:
            page.tap()
            time.sleep(0.05)
            page.tap()

    def fullscreen():
        return page.evaluate("document.fullscreenElement !== null")
    toggle()
    wait_until("fullscreen", fullscreen, timeout=5)
    # The touches that made it: none of them a key.
    assert page.text_screen() is None
    # In fullscreen the page asks for landscape, and carries on refused.
    wait_until("landscape asked for",
               lambda: page.evaluate("spindlesOrientation") == ["landscape"], timeout=5)
    assert fullscreen()
    # WebKit takes a moment to settle in fullscreen, and ignores a toggle
    # meanwhile.
    time.sleep(1.0)
    toggle()
    wait_until("the tab again", lambda: not fullscreen(), timeout=5)
    assert page.evaluate("spindlesOrientation") == ["landscape"]


def test_a_browser_leaves_nothing_behind(engine, work_dir):
    session = XSession(work_dir) if engine == "webkit" else None
    server = PageServer()
    try:
        driver = browser_driver.launch(engine, display=session and session.display)
        scratch, leader = driver.browser.scratch, driver.browser.process.pid
        try:
            driver.navigate(server.url())
            page = Page(driver, server)
            page.wait_for_page_changes(MODE_SWITCH + 5)
            # The browser writes where it was told: its home and its own
            # temporary folder, inside the scratch folder.
            assert os.listdir(os.path.join(scratch, "home"))
        finally:
            driver.close()
        assert not os.path.exists(scratch)
        assert session_processes(leader) == []
    finally:
        server.stop()
        if session:
            session.close()
