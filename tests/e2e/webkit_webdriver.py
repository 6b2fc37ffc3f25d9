"""The WebKit adapter of browser_driver: Debian's WebKitWebDriver (plain HTTP
WebDriver) driving WebKitGTK's MiniBrowser in a window on an X display the
caller provides (the tests' own Xvfb)."""

import base64
import glob
import json
import shutil
import socket
import time
import urllib.error
import urllib.request

from browser_driver import ActionsDriver, BrowserProcess

WEBDRIVER = shutil.which("WebKitWebDriver") or "/usr/bin/WebKitWebDriver"


def minibrowser():
    found = sorted(glob.glob("/usr/lib/*/webkit2gtk-4.*/MiniBrowser"))
    if not found:
        raise RuntimeError("no MiniBrowser (Debian's libwebkit2gtk-4.1-0)")
    return found[-1]


class WebDriverError(RuntimeError):
    pass


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class WebKit(ActionsDriver):
    engine = "webkit"
    limits = {
        "device_pixel_ratio": "WebDriver cannot set WebKitGTK's device pixel ratio",
        "touch": "WebKitGTK's WebDriver makes touch actions into mouse events: the page "
                 "never sees a touch",
        "safe_area": "WebDriver cannot give WebKitGTK's viewport a safe area",
    }

    def __init__(self, process, port, width, height):
        super().__init__(process)
        self.base = f"http://127.0.0.1:{port}"
        capabilities = {"browserName": "MiniBrowser",
                        "webkitgtk:browserOptions": {"binary": minibrowser(),
                                                     "args": ["--automation"]}}
        self.session = self._call("POST", "/session",
                                  {"capabilities": {"alwaysMatch": capabilities}})["sessionId"]
        self.set_viewport(width, height)

    def _call(self, method, path, body=None, timeout=60):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as response:
                return json.loads(response.read())["value"]
        except urllib.error.HTTPError as error:
            value = json.loads(error.read()).get("value", {})
            raise WebDriverError(f"{method} {path}: {value.get('error')}: "
                                 f"{value.get('message')}") from None

    def _session(self, method, path, body=None):
        return self._call(method, f"/session/{self.session}{path}", body)

    def navigate(self, url):
        self._session("POST", "/url", {"url": url})

    def set_viewport(self, width, height, ratio=1):
        if ratio != 1:
            raise NotImplementedError(self.limits["device_pixel_ratio"])
        # The window's rectangle holds the browser's own bar too: make it as
        # much larger as the viewport falls short.
        # The window manager answers a new rectangle in its own time: the
        # viewport is read until it stops changing.
        outer_width, outer_height = width, height
        for _ in range(5):
            self._session("POST", "/window/rect", {"width": outer_width, "height": outer_height})
            inner = self._settled_viewport()
            if inner == [width, height]:
                return
            outer_width += width - inner[0]
            outer_height += height - inner[1]
        raise WebDriverError(f"the viewport stays {inner}, not {width}x{height}")

    def _settled_viewport(self, timeout=3.0):
        """The viewport once two reads 0.1 s apart agree."""
        deadline = time.monotonic() + timeout
        inner = self.evaluate("[innerWidth, innerHeight]")
        while time.monotonic() < deadline:
            time.sleep(0.1)
            again = self.evaluate("[innerWidth, innerHeight]")
            if again == inner:
                break
            inner = again
        return inner

    def evaluate(self, expression, await_promise=False):
        # Evaluated as a script in the page's global scope, its last
        # statement's value the result, as the other engines do.
        if not await_promise:
            return self._session("POST", "/execute/sync",
                                 {"script": "return (0, eval)(arguments[0]);",
                                  "args": [expression]})
        outcome = self._session("POST", "/execute/async", {
            "script": "const done = arguments[arguments.length - 1];"
                      "Promise.resolve((0, eval)(arguments[0])).then("
                      "  value => done({value: value}), error => done({error: String(error)}));",
            "args": [expression]})
        if "error" in outcome:
            raise WebDriverError(f"{expression}: {outcome['error']}")
        return outcome.get("value")

    def hide(self):
        self._session("POST", "/window/minimize", {})

    def show(self):
        self._session("POST", "/window/rect", {})
        self._session("POST", "/window/maximize", {})

    def screenshot_png(self):
        return base64.b64decode(self._session("GET", "/screenshot"))

    def perform(self, sources):
        self._session("POST", "/actions", {"actions": sources})
        self._session("DELETE", "/actions")

    def close(self):
        try:
            self._call("DELETE", f"/session/{self.session}", timeout=10)
        except (OSError, WebDriverError):
            pass
        finally:
            super().close()


def launch(width, height, touch_screen, display):
    if display is None:
        raise ValueError("WebKit's MiniBrowser needs an X display")
    process = BrowserProcess("webkit")
    try:
        port = free_port()
        process.start([WEBDRIVER, f"--port={port}"],
                      process.environment({"DISPLAY": display, "GDK_BACKEND": "x11"}))
        deadline = time.monotonic() + 30
        while True:
            try:
                with urllib.request.urlopen(f"http://127.0.0.1:{port}/status", timeout=2):
                    break
            except OSError:
                if not process.running() or time.monotonic() > deadline:
                    raise RuntimeError("WebKitWebDriver did not start") from None
                time.sleep(0.05)
        return WebKit(process, port, width, height)
    except BaseException:
        process.close()
        raise
