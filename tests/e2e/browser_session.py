"""Fixtures of the browser end-to-end tests: the page's files (make web), a
static server on 127.0.0.1 that the test starts and stops, and a headless
chromium driven over the DevTools protocol (devtools.py), with what the tests
read from the page: its canvas as the 320x200 page, how many whole-page
changes it has shown, its text screen and its console errors."""

import functools
import http.server
import os
import threading

import pytest

import devtools
from harness import PAGE_HEIGHT, PAGE_WIDTH, wait_until

SOURCE_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# Where `make web` puts the page; `make test` passes its own through this.
WEB_BUILD = os.environ.get("SPINDLES_WEB_BUILD", os.path.join(SOURCE_ROOT, "build-web"))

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


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def log_message(self, *args):
        pass


@pytest.fixture(scope="module")
def web_server():
    """The page's URL on a static server of this module's own."""
    if not os.path.exists(os.path.join(WEB_BUILD, "index.html")):
        pytest.fail(f"no page in {WEB_BUILD}; run make web first", pytrace=False)
    handler = functools.partial(QuietHandler, directory=WEB_BUILD)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield f"http://127.0.0.1:{server.server_address[1]}/index.html"
    finally:
        server.shutdown()
        server.server_close()
        thread.join()


class Page:
    """The tab with spindles in it."""

    def __init__(self, tab, url):
        self.tab = tab
        self.url = url

    def open(self, width=1024, height=768, ratio=1, before_load=None):
        self.resize(width, height, ratio)
        if before_load:
            self.tab.send("Page.addScriptToEvaluateOnNewDocument", source=before_load)
        self.tab.send("Page.navigate", url=self.url)

    def resize(self, width, height, ratio=1):
        self.tab.send("Emulation.setDeviceMetricsOverride", width=width, height=height,
                      deviceScaleFactor=ratio, mobile=False)

    def evaluate(self, expression, await_promise=False):
        return self.tab.evaluate(expression, await_promise)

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

    def key(self, name):
        """A press of a named key, as the keyboard sends it."""
        self.tab.key(*KEYS[name])

    def console_errors(self):
        self.tab.pump(0.05)
        errors = []
        for event in self.tab.events:
            method, params = event["method"], event["params"]
            if method == "Runtime.exceptionThrown":
                errors.append(params["exceptionDetails"].get("text"))
            elif method == "Runtime.consoleAPICalled" and params["type"] in ("error", "assert"):
                errors.append(" ".join(str(a.get("value")) for a in params["args"]))
            elif method == "Log.entryAdded" and params["entry"]["level"] == "error":
                errors.append(params["entry"]["text"])
        return errors


# key, code, Windows virtual key code, modifiers, text
KEYS = {
    "Enter": ("Enter", "Enter", 13, 0, "\r"),
    "Escape": ("Escape", "Escape", 27, 0, None),
    "ArrowLeft": ("ArrowLeft", "ArrowLeft", 37, 0, None),
    "ArrowDown": ("ArrowDown", "ArrowDown", 40, 0, None),
    "Space": (" ", "Space", 32, 0, " "),
    "a": ("a", "KeyA", 65, 0, "a"),
}


@pytest.fixture
def chromium():
    browser = devtools.Chromium()
    try:
        yield browser
    finally:
        browser.close()


@pytest.fixture
def page(chromium, web_server):
    """A fresh tab on the page, not yet opened, that records console errors."""
    tab = chromium.tab()
    try:
        for domain in ("Page", "Runtime", "Log"):
            tab.send(f"{domain}.enable")
        yield Page(tab, web_server)
    finally:
        tab.close()
