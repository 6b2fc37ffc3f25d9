"""The Chromium adapter of browser_driver: Debian's headless chromium on a
private profile, one tab driven over the DevTools protocol's WebSocket
(python3-websocket)."""

import base64
import json
import os
import shutil
import time
import urllib.request

from browser_driver import (KEYS, TOUCH_STEP_MS, BrowserProcess, CommandSocket, Driver,
                            ProtocolError)

CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"


class Chromium(Driver):
    engine = "chromium"
    limits = {}

    def __init__(self, process, port, width, height, touch_screen):
        super().__init__(process)
        self.port = port
        self.tab = self._first_tab()  # the page target's CommandSocket
        self.touch_screen = touch_screen
        for domain in ("Page", "Runtime", "Log"):
            self.tab.send(f"{domain}.enable")
        if touch_screen:
            self.tab.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
            self.tab.send("Emulation.setEmitTouchEventsForMouse", enabled=False)
        self.set_viewport(width, height)

    def _json(self, path, method="GET"):
        request = urllib.request.Request(f"http://127.0.0.1:{self.port}{path}", method=method)
        with urllib.request.urlopen(request, timeout=10) as response:
            return json.loads(response.read())

    def _first_tab(self):
        for target in self._json("/json/list"):
            if target["type"] == "page":
                return CommandSocket(target["webSocketDebuggerUrl"])
        return CommandSocket(self._json("/json/new?about:blank",
                                        method="PUT")["webSocketDebuggerUrl"])

    def navigate(self, url):
        self.tab.send("Page.navigate", url=url)
        deadline = time.monotonic() + 30
        while self.evaluate("document.readyState") != "complete" or \
                self.evaluate("location.href") != url:
            if time.monotonic() > deadline:
                raise TimeoutError(f"{url} did not load")
            time.sleep(0.02)

    def set_viewport(self, width, height, ratio=1):
        self.tab.send("Emulation.setDeviceMetricsOverride", width=width, height=height,
                      deviceScaleFactor=ratio, mobile=self.touch_screen)

    def evaluate(self, expression, await_promise=False):
        result = self.tab.send("Runtime.evaluate", expression=expression, returnByValue=True,
                               awaitPromise=await_promise)
        if "exceptionDetails" in result:
            raise ProtocolError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def _window(self):
        return self.tab.send("Browser.getWindowForTarget")["windowId"]

    def hide(self):
        self.tab.send("Browser.setWindowBounds", windowId=self._window(),
                      bounds={"windowState": "minimized"})

    def show(self):
        self.tab.send("Browser.setWindowBounds", windowId=self._window(),
                      bounds={"windowState": "normal"})

    def screenshot_png(self):
        return base64.b64decode(self.tab.send("Page.captureScreenshot", format="png")["data"])

    def set_safe_area(self, top, right, bottom, left):
        self.tab.send("Emulation.setSafeAreaInsetsOverride",
                      insets={"top": top, "right": right, "bottom": bottom, "left": left})

    def log_errors(self):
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

    def press(self, key, alt=False):
        name, code, key_code, text = KEYS[key][1]
        modifiers = 1 if alt else 0
        down = {"type": "keyDown", "key": name, "code": code, "windowsVirtualKeyCode": key_code,
                "modifiers": modifiers}
        if text is not None and not alt:
            down["text"] = text
        self.tab.send("Input.dispatchKeyEvent", **down)
        self.tab.send("Input.dispatchKeyEvent", type="keyUp", key=name, code=code,
                      windowsVirtualKeyCode=key_code, modifiers=modifiers)

    def click(self, x, y, count=1):
        for number in range(1, count + 1):
            for kind in ("mousePressed", "mouseReleased"):
                self.tab.send("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left",
                              clickCount=number)

    def touch(self, fingers):
        steps = max(len(path) for path in fingers)

        def points(step):
            return [{"x": path[min(step, len(path) - 1)][0],
                     "y": path[min(step, len(path) - 1)][1], "id": number}
                    for number, path in enumerate(fingers)]
        self.tab.send("Input.dispatchTouchEvent", type="touchStart", touchPoints=points(0))
        for step in range(1, steps):
            time.sleep(TOUCH_STEP_MS / 1000)
            self.tab.send("Input.dispatchTouchEvent", type="touchMove", touchPoints=points(step))
        time.sleep(TOUCH_STEP_MS / 1000)
        self.tab.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def close(self):
        try:
            self.tab.close()
        finally:
            super().close()


def _wait_for_port(process, profile):
    active = os.path.join(profile, "DevToolsActivePort")
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        if not process.running():
            raise RuntimeError(f"chromium exited with status {process.process.returncode}")
        try:
            with open(active) as f:
                lines = f.read().split()
            if lines:
                return int(lines[0])
        except (FileNotFoundError, ValueError):
            pass
        time.sleep(0.05)
    raise RuntimeError("chromium did not open its DevTools port")


def launch(width, height, touch_screen, display=None):
    """`display` is not needed: the browser runs headless."""
    process = BrowserProcess("chromium")
    try:
        profile = os.path.join(process.scratch, "profile")
        process.start([CHROMIUM, "--headless", "--no-sandbox", "--disable-gpu",
                       "--no-first-run", "--no-default-browser-check", "--disable-extensions",
                       "--disable-background-networking", "--disable-component-update",
                       "--disable-breakpad", "--remote-debugging-port=0",
                       f"--user-data-dir={profile}", f"--window-size={width},{height}",
                       "about:blank"], process.environment())
        port = _wait_for_port(process, profile)
        return Chromium(process, port, width, height, touch_screen)
    except BaseException:
        process.close()
        raise
