"""The Firefox adapter of browser_driver: Debian's firefox-esr, headless, on
a private profile whose user.js turns off the browser's own network
services, driven over WebDriver BiDi (built in: no geckodriver) with
python3-websocket."""

import base64
import json
import os
import re
import shutil
import subprocess
import threading
import time

from browser_driver import ActionsDriver, BrowserProcess, CommandSocket, ProtocolError

FIREFOX = shutil.which("firefox-esr") or "/usr/bin/firefox-esr"

# Nothing of the browser's own talks to the network: no updates, telemetry,
# safe-browsing lists, remote settings, captive-portal or connectivity
# checks, prefetching, DNS over HTTPS or start pages.
QUIET_PREFERENCES = {
    "app.update.auto": False,
    "app.update.enabled": False,
    "app.normandy.enabled": False,
    "browser.aboutwelcome.enabled": False,
    "browser.discovery.enabled": False,
    "browser.newtabpage.enabled": False,
    "browser.ping-centre.telemetry": False,
    "browser.region.update.enabled": False,
    "browser.region.network.url": "",
    "browser.safebrowsing.blockedURIs.enabled": False,
    "browser.safebrowsing.downloads.enabled": False,
    "browser.safebrowsing.malware.enabled": False,
    "browser.safebrowsing.phishing.enabled": False,
    "browser.safebrowsing.provider.google4.updateURL": "",
    "browser.safebrowsing.provider.mozilla.updateURL": "",
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.startup.page": 0,
    "browser.topsites.contile.enabled": False,
    "browser.translations.enable": False,
    "datareporting.healthreport.uploadEnabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "extensions.blocklist.enabled": False,
    "extensions.getAddons.cache.enabled": False,
    "extensions.update.enabled": False,
    "geo.provider.network.url": "",
    "identity.fxaccounts.enabled": False,
    "media.gmp-manager.updateEnabled": False,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "network.dns.disablePrefetch": True,
    "network.http.speculative-parallel-limit": 0,
    "network.prefetch-next": False,
    "network.trr.mode": 5,
    "services.settings.server": "http://127.0.0.1:9/",
    "toolkit.telemetry.enabled": False,
    "toolkit.telemetry.server": "",
    "toolkit.telemetry.unified": False,
}
# As a phone: touch events, and a coarse pointer that cannot hover.
TOUCH_SCREEN_PREFERENCES = {
    "dom.w3c_touch_events.enabled": 1,
    "ui.primaryPointerCapabilities": 1,
    "ui.allPointerCapabilities": 1,
}


def user_js(preferences):
    return "".join(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n"
                   for name, value in preferences.items())


def from_remote_value(value):
    """A BiDi RemoteValue as the Python value JSON would give."""
    kind = value.get("type")
    if kind in ("undefined", "null"):
        return None
    if kind in ("string", "boolean"):
        return value["value"]
    if kind == "number":
        number = value["value"]
        if isinstance(number, str):  # NaN, -0, Infinity
            return float(number.replace("Infinity", "inf"))
        return number
    if kind in ("array", "set"):
        return [from_remote_value(v) for v in value.get("value", [])]
    if kind in ("object", "map"):
        return {k if isinstance(k, str) else str(from_remote_value(k)): from_remote_value(v)
                for k, v in value.get("value", [])}
    return None


class Firefox(ActionsDriver):
    engine = "firefox"
    limits = {
        "fullscreen": "Firefox under automation denies fullscreen here: its tab never has "
                      "the focus (document.hasFocus() is false, headless or on an X display)",
        "safe_area": "neither WebDriver BiDi nor a preference gives Firefox's viewport a "
                     "safe area",
    }

    def __init__(self, process, port, width, height):
        super().__init__(process)
        self.socket = CommandSocket(f"ws://127.0.0.1:{port}/session")
        self.send = self.socket.send
        self.send("session.new", capabilities={})
        self.send("session.subscribe", events=["log.entryAdded"])
        self.context = self.send("browsingContext.getTree")["contexts"][0]["context"]
        self.hiding_tab = None
        self.set_viewport(width, height)

    def navigate(self, url):
        self.send("browsingContext.navigate", context=self.context, url=url, wait="complete")

    def set_viewport(self, width, height, ratio=1):
        self.send("browsingContext.setViewport", context=self.context,
                  viewport={"width": width, "height": height}, devicePixelRatio=ratio)

    def evaluate(self, expression, await_promise=False):
        result = self.send("script.evaluate", expression=expression,
                           target={"context": self.context}, awaitPromise=await_promise,
                           resultOwnership="none")
        if result.get("type") == "exception":
            details = result.get("exceptionDetails", {})
            raise ProtocolError(f"{expression}: {details.get('text')}")
        return from_remote_value(result["result"])

    def hide(self):
        # Another tab in front of it.
        self.hiding_tab = self.send("browsingContext.create", type="tab")["context"]
        self.send("browsingContext.activate", context=self.hiding_tab)

    def show(self):
        self.send("browsingContext.activate", context=self.context)
        if self.hiding_tab:
            self.send("browsingContext.close", context=self.hiding_tab)
            self.hiding_tab = None

    def screenshot_png(self):
        data = self.send("browsingContext.captureScreenshot", context=self.context)["data"]
        return base64.b64decode(data)

    def log_errors(self):
        self.socket.pump(0.05)
        return [event["params"].get("text") for event in self.socket.events
                if event.get("method") == "log.entryAdded"
                and event["params"].get("level") == "error"]

    def perform(self, sources):
        self.send("input.performActions", context=self.context, actions=sources)
        self.send("input.releaseActions", context=self.context)

    def close(self):
        try:
            self.socket.close()
        finally:
            super().close()


def _read_port(process, timeout=60):
    """The port from the line Firefox prints once BiDi listens."""
    found = {}

    def read():
        for line in process.process.stdout:
            match = re.search(rb"WebDriver BiDi listening on ws://127\.0\.0\.1:(\d+)", line)
            if match and "port" not in found:
                found["port"] = int(match.group(1))
    # The output is read to its end, so that Firefox never blocks on it.
    threading.Thread(target=read, daemon=True).start()
    deadline = time.monotonic() + timeout
    while "port" not in found:
        if not process.running():
            raise RuntimeError(f"firefox exited with status {process.process.returncode}")
        if time.monotonic() > deadline:
            raise RuntimeError("firefox did not open its BiDi port")
        time.sleep(0.02)
    return found["port"]


def launch(width, height, touch_screen, display=None, preferences=None):
    """`display` is not needed: the browser runs headless. `preferences`:
    more of them for its user.js (as `layout.frame_rate`)."""
    extra = preferences or {}
    process = BrowserProcess("firefox")
    try:
        profile = os.path.join(process.scratch, "profile")
        os.makedirs(profile)
        preferences = dict(QUIET_PREFERENCES)
        if touch_screen:
            preferences.update(TOUCH_SCREEN_PREFERENCES)
        preferences.update(extra)
        with open(os.path.join(profile, "user.js"), "w") as f:
            f.write(user_js(preferences))
        process.start([FIREFOX, "--headless", "--remote-debugging-port", "0", "--profile",
                       profile, "--no-remote", "about:blank"],
                      process.environment({"MOZ_CRASHREPORTER_DISABLE": "1"}),
                      stdout=subprocess.PIPE)
        port = _read_port(process)
        return Firefox(process, port, width, height)
    except BaseException:
        process.close()
        raise
