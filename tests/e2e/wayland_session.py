"""Wayland compositors of the tests' own, for the program to open its window
on: weston on its X11 back end inside a private Xvfb (a seat fed by that X
server's keyboard), weston's headless back end (no seat at all) and sway
headless (a seat that only virtual devices feed).

Each runs with a runtime folder of its own, which the program is given
with WAYLAND_DISPLAY; the compositor dies with the test process, and the
folder is removed when it is closed. sway refuses to run as root: as root
it runs as the unprivileged user `nobody`, its folder that user's."""

import json
import os
import shutil
import signal
import subprocess
import tempfile

from harness import WINDOW_TITLE, die_with_parent, wait_until
from x_session import Picture, parse_ppm

SOCKET = "wayland-spindles"
# The user sway runs as when the tests run as root.
NOBODY = 65534


class Compositor:
    """What every compositor here has: a runtime folder, a log, and the
    environment of a client on it (no X display)."""

    def __init__(self, log_dir, owner=None):
        self.log_dir = log_dir
        self.process = None
        self.runtime_dir = tempfile.mkdtemp(prefix="spindles-wayland-")
        if owner is not None:
            os.chown(self.runtime_dir, owner, owner)
        self.socket_path = os.path.join(self.runtime_dir, SOCKET)
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET",
                                 "SDL_VIDEODRIVER", "SWAYSOCK")}
        self.env.update(XDG_RUNTIME_DIR=self.runtime_dir, WAYLAND_DISPLAY=SOCKET)

    def start(self, command, env, log_name, preexec=None):
        with open(os.path.join(self.log_dir, log_name), "w") as log:
            self.process = subprocess.Popen(
                command, env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                start_new_session=True, preexec_fn=preexec or die_with_parent)
        self.log_name = log_name
        wait_until(f"{command[0]}'s socket", lambda: self.listening() or self.ended(), 15,
                   interval=0.05)
        if not self.listening():
            raise RuntimeError(f"{command[0]} did not start: {self.log()}")

    def listening(self):
        return os.path.exists(self.socket_path)

    def ended(self):
        return self.process.poll() is not None

    def log(self):
        try:
            with open(os.path.join(self.log_dir, self.log_name), errors="replace") as log:
                return log.read()[-800:]
        except FileNotFoundError:
            return ""

    def kill(self, number, wait=True):
        """Ends the compositor by signal `number`, and waits for it, unless
        told not to."""
        self.process.send_signal(number)
        if not wait:
            return
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()

    def close(self):
        if self.process is not None and self.process.poll() is None:
            self.kill(signal.SIGTERM)
        shutil.rmtree(self.runtime_dir, ignore_errors=True)

    def run(self, *args, check=True, timeout=30):
        result = subprocess.run(list(args), env=self.env, capture_output=True, timeout=timeout,
                                cwd=self.runtime_dir)
        assert not check or result.returncode == 0, \
            f"{args[0]} failed: {result.stderr.decode(errors='replace')}"
        return result.stdout.decode(errors="replace")

    def picture_of(self, png_path, rect):
        """The window's pixels in a screenshot, `rect` being where it is."""
        data = subprocess.run(["convert", png_path, "-depth", "8", "ppm:-"], capture_output=True,
                              check=True, timeout=30).stdout
        os.unlink(png_path)
        width, height, rgb = parse_ppm(data)
        return Picture(width, height, rgb, *rect)


class Weston(Compositor):
    """weston on its X11 back end, its output a 1024x768 window on
    `x_session`'s Xvfb, whose keyboard (xdotool) is its seat's; or, with no
    session, its headless back end, which has no seat. --debug lets
    weston-screenshooter take the output."""

    output_size = (1024, 768)

    def __init__(self, log_dir, x_session=None):
        super().__init__(log_dir)
        self.x = x_session
        config = os.path.join(self.runtime_dir, "weston.ini")
        with open(config, "w") as f:
            # No panel: its launchers start programs when clicked.
            f.write("[shell]\npanel-position=none\nbackground-color=0xff303030\n"
                    "[core]\nidle-time=0\n")
        backend = "x11-backend.so" if x_session else "headless-backend.so"
        env = dict(self.env)
        env.pop("WAYLAND_DISPLAY")
        if x_session:
            env["DISPLAY"] = x_session.display
        width, height = self.output_size
        try:
            self.start(["weston", f"--backend={backend}", f"--socket={SOCKET}", "--use-pixman",
                        f"--config={config}", "--debug", f"--width={width}",
                        f"--height={height}"], env, "weston.log")
        except BaseException:
            self.close()
            raise

    def key(self, name):
        """A key typed on the X server, which reaches weston's output window
        under the pointer, and weston the window it has focused. The pointer
        is only moved there, never clicked (a click focuses what is under
        it)."""
        def output_window():
            # weston names it only in _NET_WM_NAME, which xdotool does not
            # search.
            found = self.x.run("xdotool", "search", "--class", "^Weston Compositor$",
                               check_status=False).split()
            return found[0] if found else None
        window = wait_until("weston's output window", output_window, 15, interval=0.05)
        self.x.run("xdotool", "mousemove", "--window", window, "1", "1")
        self.x.run("xdotool", "key", "--clearmodifiers", name)

    def wait_for_window(self):
        """Until a window shows (black, where the background is grey) in the
        middle of the output, and has the keyboard: weston focuses a new
        window as it maps it."""
        width, height = self.output_size
        wait_until("a window on weston's output",
                   lambda: self.picture().at(width // 2, height // 2) == (0, 0, 0), 15,
                   interval=0.1)

    def picture(self):
        """The whole output as a Picture (the window fills it in
        fullscreen)."""
        for old in os.listdir(self.runtime_dir):
            if old.endswith(".png"):
                os.unlink(os.path.join(self.runtime_dir, old))
        self.run("weston-screenshooter")
        shots = [name for name in os.listdir(self.runtime_dir) if name.endswith(".png")]
        assert shots, "weston-screenshooter wrote no picture"
        return self.picture_of(os.path.join(self.runtime_dir, shots[0]),
                               (0, 0, *self.output_size))


class Sway(Compositor):
    """sway on wlroots' headless back end, a 1280x1024 output, every window
    of the program floating at its own size. Keys come from wtype's virtual
    keyboard, screenshots from grim, window commands over sway's IPC."""

    output_size = (1280, 1024)

    def __init__(self, log_dir):
        as_root = os.geteuid() == 0
        super().__init__(log_dir, owner=NOBODY if as_root else None)
        config = os.path.join(self.runtime_dir, "sway.conf")
        with open(config, "w") as f:
            f.write("xwayland disable\n"
                    "output HEADLESS-1 resolution {}x{}\n"
                    "default_border none\n"
                    "default_floating_border none\n"
                    'for_window [title="^Spindles$"] floating enable\n'.format(*self.output_size))
        env = dict(self.env, WLR_BACKENDS="headless", WLR_RENDERER="pixman",
                   WLR_LIBINPUT_NO_DEVICES="1")
        env.pop("WAYLAND_DISPLAY")
        command = ["sway", "--config", config]
        if as_root:
            os.chown(config, NOBODY, NOBODY)
            command = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups",
                       *command]
        try:
            self.start(command, env, "sway.log")
        except BaseException:
            self.close()
            raise

    def listening(self):
        # sway names its own socket: the first free wayland-N.
        for name in os.listdir(self.runtime_dir):
            if name.startswith("wayland-") and not name.endswith(".lock"):
                self.env["WAYLAND_DISPLAY"] = name
                self.socket_path = os.path.join(self.runtime_dir, name)
                ipc = [n for n in os.listdir(self.runtime_dir) if n.startswith("sway-ipc.")]
                if ipc:
                    self.env["SWAYSOCK"] = os.path.join(self.runtime_dir, ipc[0])
                    return True
        return False

    def command(self, text):
        out = json.loads(self.run("swaymsg", "--raw", text))
        assert all(reply.get("success") for reply in out), f"swaymsg {text!r}: {out}"

    def window(self):
        """sway's record of the program's window, or None."""
        tree = json.loads(self.run("swaymsg", "--raw", "-t", "get_tree"))
        nodes = [tree]
        while nodes:
            node = nodes.pop()
            if node.get("name") == WINDOW_TITLE and node.get("type") in ("con", "floating_con"):
                return node
            nodes += node.get("nodes", []) + node.get("floating_nodes", [])
        return None

    def wait_for_window(self):
        """Until the window is in sway's tree: sway focuses it as it maps it."""
        return wait_until("the window in sway's tree", self.window, 15, interval=0.05)

    def key(self, name):
        # Without the pauses the virtual keyboard is gone before the window
        # has read its key.
        self.run("wtype", "-s", "400", "-k", name, "-s", "200")

    def picture(self):
        """The window's pixels."""
        rect = self.wait_for_window()["rect"]
        path = os.path.join(self.runtime_dir, "shot.png")
        self.run("grim", path)
        return self.picture_of(path, (rect["x"], rect["y"], rect["width"], rect["height"]))
