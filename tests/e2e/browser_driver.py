"""The one way the browser tests and the benchmark drive a browser, whatever
its engine: `launch(engine, ...)` starts one and gives its `Driver`.

Three adapters behind it: Chromium over the DevTools protocol
(chromium_devtools.py), Firefox over WebDriver BiDi (firefox_bidi.py), and
WebKit's MiniBrowser over classic WebDriver (webkit_webdriver.py, on an X
display the caller provides).

Every browser runs in a session of its own with a scratch folder of its own
as its home, its profile and its temporary folder; closing it ends every
process of that session and removes the folder, so nothing is left behind
(no profile, no `/tmp` folder, no process), also when a test fails.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import json
import time

import websocket

from harness import die_with_parent, session_processes

ENGINES = ("chromium", "firefox", "webkit")


class Unsupported(Exception):
    """What an engine cannot do here; the message says why."""


# Named keys as a keyboard sends them: the WebDriver key value (BiDi and
# classic WebDriver) and the DevTools protocol's key, code, Windows virtual
# key code and text.
KEYS = {
    "Enter": ("\ue007", ("Enter", "Enter", 13, "\r")),
    "Escape": ("\ue00c", ("Escape", "Escape", 27, None)),
    "ArrowLeft": ("\ue012", ("ArrowLeft", "ArrowLeft", 37, None)),
    "ArrowRight": ("\ue014", ("ArrowRight", "ArrowRight", 39, None)),
    "ArrowDown": ("\ue015", ("ArrowDown", "ArrowDown", 40, None)),
    "Space": (" ", (" ", "Space", 32, " ")),
    "a": ("a", ("a", "KeyA", 65, "a")),
}
ALT = "\ue00a"

# A touch gesture moves its fingers one step of their paths every this many
# milliseconds.
TOUCH_STEP_MS = 16


def process_cpu_seconds(pid):
    """User and system time of a process and of its children it has waited
    for; 0 when it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except (FileNotFoundError, ProcessLookupError):
        return 0.0
    # utime, stime, cutime, cstime
    return sum(int(fields[i]) for i in (11, 12, 13, 14)) / os.sysconf("SC_CLK_TCK")


class BrowserProcess:
    """A browser's processes and its scratch folder. `home` is the folder
    the browser takes as its home, configuration, cache and temporary
    folder; `self.scratch` holds it and whatever the adapter puts there."""

    def __init__(self, engine):
        self.scratch = tempfile.mkdtemp(prefix=f"spindles-{engine}-")
        self.process = None
        self.home = os.path.join(self.scratch, "home")
        self.tmp = os.path.join(self.scratch, "tmp")
        os.makedirs(self.home)
        os.makedirs(self.tmp)

    def environment(self, extra=None):
        """The environment a browser runs in: its own home, configuration,
        cache and temporary folder; no session bus to start daemons on."""
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("XDG_", "DBUS_", "WAYLAND_"))}
        env.update(HOME=self.home, TMPDIR=self.tmp,
                   XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                   XDG_CACHE_HOME=os.path.join(self.home, ".cache"),
                   XDG_DATA_HOME=os.path.join(self.home, ".local", "share"),
                   XDG_RUNTIME_DIR=self.tmp,
                   DBUS_SESSION_BUS_ADDRESS="disabled:", NO_AT_BRIDGE="1",
                   GSETTINGS_BACKEND="memory")
        env.update(extra or {})
        return env

    def start(self, args, env, stdout=subprocess.DEVNULL):
        self.process = subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL, stdout=stdout,
                                        stderr=subprocess.STDOUT, start_new_session=True,
                                        preexec_fn=die_with_parent)
        return self.process

    def running(self):
        return self.process is not None and self.process.poll() is None

    def cpu_seconds(self):
        """The CPU time of every process of the browser so far."""
        if self.process is None:
            return 0.0
        return sum(process_cpu_seconds(pid) for pid in session_processes(self.process.pid))

    def close(self):
        """Ends every process of the browser's session, then removes the
        scratch folder."""
        if self.process is not None:
            session = self.process.pid
            if self.process.poll() is None:
                try:
                    os.killpg(session, signal.SIGTERM)
                    self.process.wait(timeout=10)
                except (ProcessLookupError, subprocess.TimeoutExpired):
                    pass
            # Helpers in other process groups of the session, or slow to go.
            deadline = time.monotonic() + 10
            while True:
                left = session_processes(session)
                if not left:
                    break
                for pid in left:
                    try:
                        os.kill(pid, signal.SIGKILL)
                    except ProcessLookupError:
                        pass
                if self.process.poll() is None:
                    try:
                        self.process.wait(timeout=0.1)
                    except subprocess.TimeoutExpired:
                        pass
                if time.monotonic() > deadline:
                    break
                time.sleep(0.05)
            if self.process.poll() is None:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.scratch, ignore_errors=True)


class ProtocolError(RuntimeError):
    pass


class CommandSocket:
    """The WebSocket of a JSON command protocol (the DevTools protocol,
    WebDriver BiDi): each command is answered by the message with its id, and
    the events that come between are kept in `events` until asked for."""

    def __init__(self, url):
        self._ws = websocket.create_connection(url, timeout=30, suppress_origin=True)
        self._next_id = 0
        self.events = []

    def _keep(self, message):
        if "id" not in message and "method" in message:
            self.events.append(message)

    def send(self, method, **params):
        self._next_id += 1
        ident = self._next_id
        self._ws.send(json.dumps({"id": ident, "method": method, "params": params}))
        while True:
            message = json.loads(self._ws.recv())
            if message.get("id") == ident:
                if "error" in message:
                    raise ProtocolError(
                        f"{method}: {message['error']} {message.get('message', '')}")
                return message.get("result", {})
            self._keep(message)

    def pump(self, seconds=0.0):
        """Takes in the events that arrive within `seconds`."""
        self._ws.settimeout(max(seconds, 0.001))
        try:
            while True:
                self._keep(json.loads(self._ws.recv()))
        except websocket.WebSocketTimeoutException:
            pass
        finally:
            self._ws.settimeout(30)

    def close(self):
        self._ws.close()


class Driver:
    """A browser with one tab. The adapters give each method; what an
    engine cannot do is named in `limits` (feature -> why), which the tests
    read to skip the case by name."""

    engine = None
    # feature -> the reason this engine cannot do it
    limits = {}

    def __init__(self, process):
        self.browser = process

    # The tab -----------------------------------------------------------------

    def navigate(self, url):
        """Opens `url` in the tab and waits until it has loaded."""
        raise NotImplementedError

    def set_viewport(self, width, height, ratio=1):
        """The tab's viewport in CSS pixels, and its device pixels to one."""
        raise NotImplementedError

    def evaluate(self, expression, await_promise=False):
        """The value of a JavaScript expression in the page (awaited when it
        is a promise and `await_promise`), as JSON gives it."""
        raise NotImplementedError

    def hide(self):
        """Makes the tab hidden, as a minimised window or another tab does."""
        raise NotImplementedError

    def show(self):
        raise NotImplementedError

    def screenshot_png(self):
        """The viewport as PNG bytes."""
        raise NotImplementedError

    def set_safe_area(self, top, right, bottom, left):
        """How far in from each side of the viewport its safe area begins,
        in CSS pixels, as a phone's notch and rounded corners make it (for
        pages loaded from now on)."""
        raise Unsupported(self.limits.get("safe_area", "no safe area here"))

    def log_errors(self):
        """Errors the engine's own log has from the page (uncaught errors,
        console.error); empty where the engine has no log."""
        return []

    # Input, as a user makes it ---------------------------------------------

    def press(self, key, alt=False):
        """A press and release of a named key (KEYS), with Alt held if asked."""
        raise NotImplementedError

    def click(self, x, y, count=1):
        """`count` quick clicks of the left button at (x, y) in CSS pixels."""
        raise NotImplementedError

    def touch(self, fingers):
        """A gesture on the touch screen: each finger a path of (x, y) points
        in CSS pixels. All touch down at their first point together, move a
        step every TOUCH_STEP_MS, and lift at their last (a shorter path
        holds its last point until it lifts with the others)."""
        raise NotImplementedError

    # The browser --------------------------------------------------------------

    def cpu_seconds(self):
        """The CPU time of all the browser's processes so far."""
        return self.browser.cpu_seconds()

    def close(self):
        """Ends the browser and removes everything it wrote."""
        self.browser.close()


class ActionsDriver(Driver):
    """A driver whose engine takes input as WebDriver actions (BiDi and
    classic WebDriver share the form): the adapter gives `perform`."""

    def perform(self, sources):
        raise NotImplementedError

    def press(self, key, alt=False):
        self.perform(key_actions(key, alt))

    def click(self, x, y, count=1):
        self.perform(click_actions(x, y, count))

    def touch(self, fingers):
        self.perform(touch_actions(fingers))


def touch_actions(fingers):
    """The fingers of a gesture as WebDriver pointer action sources (BiDi
    and classic WebDriver share the form)."""
    steps = max(len(path) for path in fingers)
    sources = []
    for number, path in enumerate(fingers):
        actions = [{"type": "pointerMove", "x": round(path[0][0]), "y": round(path[0][1]),
                    "duration": 0},
                   {"type": "pointerDown", "button": 0}]
        for step in range(1, steps):
            x, y = path[min(step, len(path) - 1)]
            actions.append({"type": "pointerMove", "x": round(x), "y": round(y),
                            "duration": TOUCH_STEP_MS})
        actions.append({"type": "pointerUp", "button": 0})
        sources.append({"type": "pointer", "id": f"finger{number}",
                        "parameters": {"pointerType": "touch"}, "actions": actions})
    return sources


def key_actions(key, alt=False):
    """A press of a named key as a WebDriver key action source."""
    value = KEYS[key][0]
    actions = [{"type": "keyDown", "value": value}, {"type": "keyUp", "value": value}]
    if alt:
        actions = [{"type": "keyDown", "value": ALT}, *actions, {"type": "keyUp", "value": ALT}]
    return [{"type": "key", "id": "keyboard", "actions": actions}]


def click_actions(x, y, count=1):
    actions = [{"type": "pointerMove", "x": round(x), "y": round(y), "duration": 0}]
    for _ in range(count):
        actions += [{"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]
    return [{"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
             "actions": actions}]


def adapter(engine):
    """The Driver class of an engine."""
    if engine == "chromium":
        import chromium_devtools
        return chromium_devtools.Chromium
    if engine == "firefox":
        import firefox_bidi
        return firefox_bidi.Firefox
    if engine == "webkit":
        import webkit_webdriver
        return webkit_webdriver.WebKit
    raise ValueError(f"no such engine: {engine}")


def launch(engine, width=1024, height=768, touch_screen=False, display=None):
    """A browser of `engine` (one of ENGINES) with one tab on about:blank and
    a viewport of `width` x `height` CSS pixels; with `touch_screen`, as a
    phone's: touch events and a coarse pointer, where the engine can. WebKit
    needs an X `display`."""
    return sys.modules[adapter(engine).__module__].launch(width, height, touch_screen, display)
