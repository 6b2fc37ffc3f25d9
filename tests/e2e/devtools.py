"""A small DevTools-protocol client for the browser end-to-end tests: starts
Debian's headless chromium on a private profile, talks to one tab over the
protocol's WebSocket (python3-websocket), and stops everything on close."""

import json
import os
import shutil
import signal
import subprocess
import tempfile
import time
import urllib.request

import websocket

CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"


class ProtocolError(RuntimeError):
    pass


class Tab:
    """One page target: commands answered in order, events kept until asked for."""

    def __init__(self, ws_url):
        self._ws = websocket.create_connection(ws_url, timeout=30, suppress_origin=True)
        self._next_id = 0
        self.events = []

    def send(self, method, **params):
        self._next_id += 1
        ident = self._next_id
        self._ws.send(json.dumps({"id": ident, "method": method, "params": params}))
        while True:
            message = json.loads(self._ws.recv())
            if message.get("id") == ident:
                if "error" in message:
                    raise ProtocolError(f"{method}: {message['error']}")
                return message.get("result", {})
            if "method" in message:
                self.events.append(message)

    def pump(self, seconds=0.0):
        """Takes in the events that arrive within `seconds`."""
        self._ws.settimeout(max(seconds, 0.001))
        try:
            while True:
                message = json.loads(self._ws.recv())
                if "method" in message:
                    self.events.append(message)
        except websocket.WebSocketTimeoutException:
            pass
        finally:
            self._ws.settimeout(30)

    def evaluate(self, expression, await_promise=False):
        result = self.send("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=await_promise)
        if "exceptionDetails" in result:
            raise ProtocolError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def key(self, key, code=None, key_code=0, modifiers=0, text=None):
        """One press and release of a key, as the keyboard sends it."""
        down = {"type": "keyDown" if text is None else "keyDown", "key": key,
                "code": code or key, "windowsVirtualKeyCode": key_code,
                "modifiers": modifiers}
        if text is not None:
            down["text"] = text
        self.send("Input.dispatchKeyEvent", **down)
        self.send("Input.dispatchKeyEvent", type="keyUp", key=key, code=code or key,
                  windowsVirtualKeyCode=key_code, modifiers=modifiers)

    def close(self):
        self._ws.close()


class Chromium:
    """Headless chromium on a private profile and a free port of its own,
    with a temporary folder of its own: chromium leaves folders of its own
    in the temporary folder it is given, and all of it goes on close."""

    def __init__(self, width=1280, height=960, extra_args=()):
        self.scratch = tempfile.mkdtemp(prefix="spindles-chromium-")
        self.profile = os.path.join(self.scratch, "profile")
        temporary = os.path.join(self.scratch, "tmp")
        os.mkdir(self.profile)
        os.mkdir(temporary)
        args = [CHROMIUM, "--headless", "--no-sandbox", "--disable-gpu",
                "--no-first-run", "--no-default-browser-check", "--disable-extensions",
                "--disable-background-networking", "--disable-component-update",
                "--remote-debugging-port=0", f"--user-data-dir={self.profile}",
                f"--window-size={width},{height}", *extra_args, "about:blank"]
        self.process = subprocess.Popen(args, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        env=dict(os.environ, TMPDIR=temporary),
                                        start_new_session=True)
        try:
            self.port = self._wait_for_port()
        except BaseException:
            self.close()
            raise

    def _wait_for_port(self):
        active = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise RuntimeError(f"chromium exited with status {self.process.returncode}")
            try:
                with open(active) as f:
                    lines = f.read().split()
                if lines:
                    return int(lines[0])
            except (FileNotFoundError, ValueError):
                pass
            time.sleep(0.05)
        raise RuntimeError("chromium did not open its DevTools port")

    def _json(self, path, method="GET"):
        request = urllib.request.Request(f"http://127.0.0.1:{self.port}{path}", method=method)
        with urllib.request.urlopen(request, timeout=10) as response:
            return json.loads(response.read())

    def tab(self):
        """The first page target."""
        for target in self._json("/json/list"):
            if target["type"] == "page":
                return Tab(target["webSocketDebuggerUrl"])
        return Tab(self._json("/json/new?about:blank", method="PUT")["webSocketDebuggerUrl"])

    def close(self):
        if self.process.poll() is None:
            try:
                os.killpg(self.process.pid, signal.SIGTERM)
                self.process.wait(timeout=10)
            except (ProcessLookupError, subprocess.TimeoutExpired):
                try:
                    os.killpg(self.process.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
                self.process.wait()
        shutil.rmtree(self.scratch, ignore_errors=True)
