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
# a picture) as colour attributes, one hex digit a
# pixel: the canvas holds the page enlarged by whole factors, so the top left
# pixel of each block is the page's own. A colour off the palette reads "?".
READ_CANVAS = """(() => {
  const screen = document.getElementById('screen');
  const canvas = screen.querySelector('canvas.shown');
  const fx = canvas.width / %(w)d, fy = canvas.height / %(h)d;
  const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  const palette = new Map(%(palette)s.map((c, i) => [c[0] << 16 | c[1] << 8 | c[2], i]));
  let out = '';
  for (let r = 0; r < %(h)d; r++) {
    for (let c = 0; c < %(w)d; c++) {
      const i = ((r * fy) * canvas.width + c * fx) * 4;
      const a = palette.get(data[i] << 16 | data[i + 1] << 8 | data[i + 2]);
      out += a === undefined ? '?' : a.toString(16);
    }
  }
  return [Number(screen.dataset.pageChanges || 0), out];
})()""" % {"w": PAGE_WIDTH, "h": PAGE_HEIGHT, "palette": [list(c) for c in EGA_RGB]}

# A page as the browser shows it, 960 x 720 CSS pixels: the picture's
# whole factor of three and the small remainder the browser filters.
VIEWPORT = (960, 720)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".webmanifest": "application/manifest+json"}
    # name -> a script that runs before anything else of the page
    variants = {}

    def do_GET(self):
        name = self.path.split("?")[0].lstrip("/")
        if name in self.variants:
            with open(os.path.join(WEB_BUILD, "index.html"), encoding="utf-8") as f:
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
    """The page's folder on a port of its own, with pages made from
    index.html that run a script first (`variants`: name -> script)."""

    def __init__(self, variants=None):
        if not os.path.exists(os.path.join(WEB_BUILD, "index.html")):
            pytest.fail(f"no page in {WEB_BUILD}; run make web first", pytrace=False)
        handler = type("Handler", (QuietHandler,), {"variants": dict(variants or {})})
        self.server = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(handler, directory=WEB_BUILD))
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        self.stopped = False

    def url(self, name="index.html"):
        return f"http://127.0.0.1:{self.server.server_address[1]}/{name}"

    def stop(self):
        """Gone: nothing listens on its port any more."""
        if not self.stopped:
            self.stopped = True
            self.server.shutdown()
            self.server.server_close()
            self.thread.join()


# The pages made from index.html for the tests: a browser that gives the
# canvas no 2D context (no display), and a controls line that would stay
# for minutes.
VARIANTS = {
    "no_canvas.html": "HTMLCanvasElement.prototype.getContext = () => null;",
    "slow_fade.html": "addEventListener('DOMContentLoaded', () => {"
                      " SpindlesPage.CONTROLS_SHOWN_MS = 600000; });",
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

    def __init__(self, driver, server):
        self.driver = driver
        self.server = server
        # Set by a test whose page is meant to report errors.
        self.errors_expected = False

    @property
    def engine(self):
        return self.driver.engine

    def open(self, name="index.html", width=VIEWPORT[0], height=VIEWPORT[1], ratio=1, url=None):
        """The page `name` from the test's server (or any `url`) at a
        viewport of `width` x `height` CSS pixels."""
        self.resize(width, height, ratio)
        self.driver.navigate(url or self.server.url(name))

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
    """open_page(touch_screen=False, needs=()) gives a Page in a new
    browser, not yet opened; at the end, neither the engine nor the page may
    have noted an error unless the case expects one."""
    pages = []

    def new(touch_screen=False, needs=()):
        page = Page(start_browser(touch_screen, needs), page_server)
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
