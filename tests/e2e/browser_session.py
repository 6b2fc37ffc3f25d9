"""Fixtures of the browser end-to-end tests: the page's files (make web), a
static server on 127.0.0.1 that the test starts and stops, and a browser of
each engine driven through browser_driver, with what the tests read from the
page: its canvas as the 320x200 page, how many whole-page changes it has
shown, its text screen, its controls line and its errors.

Every browser test runs once per engine (`engine`, the case's name in
brackets); a case an engine cannot do is skipped with the engine's reason."""

import functools
import http.server
import os
import subprocess
import threading

import pytest

import browser_driver
from harness import PAGE_HEIGHT, PAGE_WIDTH, wait_until
from x_session import Picture, XSession, parse_ppm

SOURCE_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# Where `make web` puts the page; `make test` passes its own through this.
WEB_BUILD = os.environ.get("SPINDLES_WEB_BUILD", os.path.join(SOURCE_ROOT, "build-web"))
ONE_FILE = "spindles.html"

# The EGA palette's colours as the canvas shows them, by colour attribute.
EGA_RGB = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170),
           (170, 85, 0), (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85),
           (85, 255, 255), (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255)]

# Reads, in one go (the program cannot run in between), the count of
# whole-page changes and the canvas shown (one of the screen's, each holding
# a picture) as colour attributes, one hex digit a pixel: the canvas holds
# the page finished at its size, a page pixel two or more canvas pixels each
# way, so the canvas pixel at each page pixel's centre is that page pixel's
# own colour. A colour off the palette reads "?".
READ_CANVAS = """(() => {
  const screen = document.getElementById('screen');
  const canvas = screen.querySelector('canvas.shown');
  const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  const palette = new Map(%(palette)s.map((c, i) => [c[0] << 16 | c[1] << 8 | c[2], i]));
  let out = '';
  for (let r = 0; r < %(h)d; r++) {
    const y = Math.floor((r + 0.5) * canvas.height / %(h)d);
    for (let c = 0; c < %(w)d; c++) {
      const i = (y * canvas.width + Math.floor((c + 0.5) * canvas.width / %(w)d)) * 4;
      const a = palette.get(data[i] << 16 | data[i + 1] << 8 | data[i + 2]);
      out += a === undefined ? '?' : a.toString(16);
    }
  }
  return [Number(screen.dataset.pageChanges || 0), out];
})()""" % {"w": PAGE_WIDTH, "h": PAGE_HEIGHT, "palette": [list(c) for c in EGA_RGB]}

# A page as the browser shows it, 960 x 720 CSS pixels: three canvas pixels
# a page pixel across, 3.6 down.
VIEWPORT = (960, 720)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".webmanifest": "application/manifest+json"}
    # name -> a script that runs before anything else of the page
    variants = {}
    # name -> a threading.Event that a request for it waits for
    held = {}

    def do_GET(self):
        name = self.path.split("?")[0].lstrip("/")
        if name in self.held:
            self.held[name].wait()
        if name in self.variants:
            with open(os.path.join(self.directory, "index.html"), encoding="utf-8") as f:
                script = f"<script>{self.variants[name]}</script>"
                page = f.read().replace("<head>", "<head>" + script, 1)
            body = page.encode()
            self.send_response(200)
            self.send_header("Content-Type", "text/html; charset=utf-8")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        super().do_GET()

    def log_message(self, *args):
        pass


class PageServer:
    """The page's folder (`directory`, the build's unless given) on a port of
    its own, with pages made from index.html that run a script first
    (`variants`: name -> script)."""

    def __init__(self, variants=None, directory=WEB_BUILD):
        if not os.path.exists(os.path.join(directory, "index.html")):
            pytest.fail(f"no page in {directory}; run make web first", pytrace=False)
        self.held = {}
        handler = type("Handler", (QuietHandler,), {"variants": dict(variants or {}),
                                                    "held": self.held})
        self.server = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(handler, directory=directory))
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        self.stopped = False

    def url(self, name="index.html"):
        return f"http://127.0.0.1:{self.server.server_address[1]}/{name}"

    def hold_back(self, name):
        """Requests for `name` wait, from now on, until the Event this gives
        is set."""
        self.held[name] = threading.Event()
        return self.held[name]

    def stop(self):
        """Gone: nothing listens on its port any more."""
        if not self.stopped:
            self.stopped = True
            for release in self.held.values():
                release.set()
            self.server.shutdown()
            self.server.server_close()
            self.thread.join()


# A gamepad of the standard mapping that the test presses (spindlesPad.press),
# behind navigator.getGamepads as a browser gives it: no pad until its first
# press, which also fires gamepadconnected; `mapping` '' for a pad the browser
# does not know.
SCRIPTED_PAD = """(() => {
  const buttons = Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0}));
  const pad = {id: 'Scripted pad', index: 0, connected: true, mapping: '%s', timestamp: 0,
               axes: [0, 0, 0, 0], buttons: buttons};
  let known = false;
  Object.defineProperty(navigator, 'getGamepads', {configurable: true,
    value: () => [known ? pad : null, null, null, null]});
  const set = (button, down) => {
    buttons[button] = {pressed: down, touched: down, value: down ? 1 : 0};
    pad.timestamp = performance.now();
  };
  window.spindlesPad = {
    press: (button, ms) => {
      set(button, true);
      if (!known) { known = true; window.dispatchEvent(new Event('gamepadconnected')); }
      setTimeout(() => set(button, false), ms);
    },
  };
})();"""

# A screen wake lock the test watches (spindlesWakeLock.calls): granted,
# refused, or the browser's own one passed through; the browser lets a lock go
# when the tab is hidden, as browsers do.
WATCHED_WAKE_LOCK = """(() => {
  const calls = [];
  window.spindlesWakeLock = {calls: calls};
  const own = navigator.wakeLock;
  const grant = () => {
    const lock = new EventTarget();
    lock.released = false;
    lock.release = () => {
      if (!lock.released) { lock.released = true; calls.push('release');
                            lock.dispatchEvent(new Event('release')); }
      return Promise.resolve();
    };
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'hidden' && !lock.released) {
        lock.released = true; calls.push('let go while hidden');
        lock.dispatchEvent(new Event('release'));
      }
    });
    return lock;
  };
  const answers = {
    granted: () => Promise.resolve(grant()),
    refused: () => Promise.reject(new DOMException('not allowed', 'NotAllowedError')),
    own: type => own.request(type),
  };
  Object.defineProperty(navigator, 'wakeLock', {configurable: true, value: {
    request: type => { calls.push('request ' + type); return answers['%s'](type); }}});
})();"""

# screen.orientation.lock, watched (spindlesOrientation) and refused, as a
# desktop browser refuses it.
WATCHED_ORIENTATION = """(() => {
  window.spindlesOrientation = [];
  const lock = orientation => {
    spindlesOrientation.push(orientation);
    return Promise.reject(new DOMException('not here', 'NotSupportedError'));
  };
  if (screen.orientation) {
    Object.defineProperty(screen.orientation, 'lock', {configurable: true, value: lock});
  } else {
    Object.defineProperty(screen, 'orientation', {configurable: true, value: {lock: lock}});
  }
})();"""

# The pages made from index.html for the tests: a browser that gives the
# canvas no 2D context (no display), scripted gamepads, and the wake lock and
# the screen's orientation watched.
VARIANTS = {
    "no_canvas.html": "HTMLCanvasElement.prototype.getContext = () => null;",
    "scripted_pad.html": SCRIPTED_PAD % "standard",
    "unknown_pad.html": SCRIPTED_PAD % "",
    "wake_lock_granted.html": WATCHED_WAKE_LOCK % "granted",
    "wake_lock_refused.html": WATCHED_WAKE_LOCK % "refused",
    "wake_lock_own.html": WATCHED_WAKE_LOCK % "own",
    "no_wake_lock.html": "delete Navigator.prototype.wakeLock;",
    "watched_orientation.html": WATCHED_ORIENTATION,
}


@pytest.fixture
def page_server():
    """A PageServer of the test's own, with the pages of VARIANTS."""
    server = PageServer(VARIANTS)
    yield server
    server.stop()


@pytest.fixture(params=browser_driver.ENGINES)
def engine(request):
    return request.param


def require(engine, feature):
    """Skips the case where the engine cannot do `feature`, saying why."""
    reason = browser_driver.adapter(engine).limits.get(feature)
    if reason:
        pytest.skip(f"{engine}: {reason}")


def file_url(name):
    return "file://" + os.path.join(os.path.abspath(WEB_BUILD), name)


class Page:
    """The tab with spindles in it."""

    def __init__(self, driver, server, name="index.html"):
        self.driver = driver
        self.server = server
        # The page open() opens unless told.
        self.name = name
        # Set by a test whose page is meant to report errors.
        self.errors_expected = False

    @property
    def engine(self):
        return self.driver.engine

    def open(self, name=None, width=VIEWPORT[0], height=VIEWPORT[1], ratio=1, url=None):
        """The page `name` (its own unless given) from the test's server (or
        any `url`) at a viewport of `width` x `height` CSS pixels."""
        self.resize(width, height, ratio)
        self.driver.navigate(url or self.server.url(name or self.name))

    def resize(self, width, height, ratio=1):
        self.driver.set_viewport(width, height, ratio)

    def evaluate(self, expression, await_promise=False):
        return self.driver.evaluate(expression, await_promise)

    def page_changes(self):
        return self.evaluate("Number(document.getElementById('screen')?.dataset.pageChanges || 0)")

    def wait_for_page_changes(self, at_least, timeout=60):
        return wait_until(f"{at_least} page changes", lambda: self.page_changes() >= at_least
                          and self.page_changes(), timeout=timeout, interval=0.02)

    def canvas_attributes(self):
        """(page changes, the canvas as 320x200 colour attributes)."""
        count, digits = self.evaluate(READ_CANVAS)
        assert "?" not in digits, "the canvas shows a colour off the EGA palette"
        return count, bytes(int(d, 16) for d in digits)

    def text_screen(self):
        """The text screen's text, or None while it is hidden."""
        return self.evaluate("(() => { const t = document.getElementById('text-screen');"
                             " return !t || t.hidden ? null : t.textContent; })()")

    def canvas_shown(self):
        return self.evaluate("(() => { const c = document.getElementById('screen');"
                             " return Boolean(c && !c.hidden); })()")

    def controls(self):
        """The controls line's text while it is on the page (even fading),
        else None."""
        return self.evaluate("(() => { const c = document.getElementById('controls');"
                             " return !c || c.hidden ? null : c.textContent; })()")

    def controls_and_canvas(self):
        """(the controls line as controls() gives it, page changes, the
        canvas's colour attributes), read in one go."""
        line, (count, digits) = self.evaluate(
            "[(() => { const c = document.getElementById('controls');"
            " return !c || c.hidden ? null : c.textContent; })(), " + READ_CANVAS + "]")
        assert "?" not in digits, "the canvas shows a colour off the EGA palette"
        return line, count, bytes(int(d, 16) for d in digits)

    def key(self, name, alt=False):
        """A press of a named key, as the keyboard sends it."""
        self.driver.press(name, alt)

    def click(self, x=100, y=100, count=1):
        self.driver.click(x, y, count)

    def swipe(self, direction, length=300, steps=8):
        """One finger across the middle of the viewport, quickly: "up",
        "down", "left" or "right"."""
        width, height = self.evaluate("[innerWidth, innerHeight]")
        dx, dy = {"up": (0, -1), "down": (0, 1), "left": (-1, 0), "right": (1, 0)}[direction]
        x0, y0 = width / 2 - dx * length / 2, height / 2 - dy * length / 2
        self.driver.touch([[(x0 + dx * length * i / (steps - 1), y0 + dy * length * i / (steps - 1))
                            for i in range(steps)]])

    def tap(self, x=200, y=200):
        self.driver.touch([[(x, y)]])

    def pad_press(self, button, ms=120):
        """A press of a button of the scripted gamepad (the standard
        mapping's numbers), held for `ms`: longer than an animation frame."""
        self.evaluate(f"spindlesPad.press({int(button)}, {int(ms)})")

    def errors(self):
        """What the engine's log and the page itself noted as errors."""
        errors = list(self.driver.log_errors())
        try:
            errors += self.evaluate("typeof SpindlesPage === 'object' && SpindlesPage.errors || []")
        except Exception as failure:  # a page that could not say
            errors.append(f"reading the page's errors: {failure}")
        return errors

    def screenshot(self):
        """The viewport as the browser shows it, a Picture."""
        ppm = subprocess.run(["convert", "png:-", "-depth", "8", "ppm:-"],
                             input=self.driver.screenshot_png(), capture_output=True,
                             check=True, timeout=30).stdout
        width, height, rgb = parse_ppm(ppm)
        return Picture(width, height, rgb, 0, 0, width, height)


@pytest.fixture
def start_browser(engine, work_dir):
    """start_browser(touch_screen=False, needs=()) gives a Driver of the case's
    engine, as a phone's where asked; the case is skipped where the engine
    cannot do what it needs. Everything is stopped and removed at the end."""
    started = []
    sessions = []

    def start(touch_screen=False, needs=()):
        for feature in (*needs, *(["touch"] if touch_screen else [])):
            require(engine, feature)
        display = None
        if engine == "webkit":
            session = XSession(work_dir)
            sessions.append(session)
            display = session.display
        driver = browser_driver.launch(engine, *VIEWPORT, touch_screen=touch_screen,
                                       display=display)
        started.append(driver)
        return driver
    yield start
    for driver in started:
        driver.close()
    for session in sessions:
        session.close()


@pytest.fixture
def open_page(start_browser, page_server):
    """open_page(touch_screen=False, needs=(), name="index.html") gives a Page
    in a new browser, not yet opened, which opens `name` unless told; at the
    end, neither the engine nor the page may have noted an error unless the
    case expects one."""
    pages = []

    def new(touch_screen=False, needs=(), name="index.html"):
        page = Page(start_browser(touch_screen, needs), page_server, name)
        pages.append(page)
        return page
    yield new
    for page in pages:
        if not page.errors_expected:
            errors = page.errors()
            assert errors == [], f"{page.engine} noted errors: {errors}"


@pytest.fixture
def page(open_page):
    """A Page in a browser with a keyboard and a mouse."""
    return open_page()
