"""Fixtures of the end-to-end tests: the built program, a private X server
(with openbox when a test needs a window manager), a private tmux pane, and
a time limit on every test.

Whatever a test starts is gone when it ends, however it fails: the X
servers and the program run in sessions of their own and die with the test
process even when it is killed; an X session that fails halfway through its
start stops what it did start; a pane's fixture ends everything run in the
pane, then its tmux server, and removes its socket; scratch folders are
removed. The time limit fails a hanging test while all that can still run.
"""

import itertools
import os
import re
import shlex
import shutil
import signal
import subprocess
import tempfile
import time

import pytest
from Xlib import X
from Xlib import display as xdisplay
from Xlib.protocol import event as xevent

from harness import (PAGE_HEIGHT, PAGE_WIDTH, TimedOut, braille_cells, die_with_parent,
                     session_processes, wait_until)

SOURCE_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# Where `make build` puts the two programs, for running pytest by hand.
DEFAULT_SPINDLES = os.path.join(SOURCE_ROOT, "build", "spindles")
DEFAULT_EXPECTED = os.path.join(SOURCE_ROOT, "build", "tests", "window",
                                "window_expected_picture")
DEFAULT_INPUT_END = os.path.join(SOURCE_ROOT, "build", "tests", "oracle", "spindles_input_end")
# Runs a program in a pane and notes whether a signal ended it.
REPORT_ENDING = os.path.join(os.path.dirname(os.path.abspath(__file__)), "report_ending.py")
DEFAULT_GL_PROBE = os.path.join(SOURCE_ROOT, "build", "tests", "window",
                                "window_gl_renderer_probe")


def pytest_addoption(parser):
    group = parser.getgroup("spindles")
    group.addoption("--spindles", default=DEFAULT_SPINDLES,
                    help="the spindles program under test (default: %(default)s)")
    group.addoption("--expected", default=DEFAULT_EXPECTED,
                    help="the window_expected_picture tool (default: %(default)s)")
    group.addoption("--input-end", default=DEFAULT_INPUT_END,
                    help="the spindles_input_end tool (default: %(default)s)")
    group.addoption("--gl-probe", default=DEFAULT_GL_PROBE,
                    help="the window_gl_renderer_probe tool (default: %(default)s)")
    group.addoption("--time-limit", type=int, default=180,
                    help="seconds a test may take before it fails and cleans up "
                         "(default: %(default)s)")


def executable(path, option):
    path = os.path.abspath(path)
    if not os.access(path, os.X_OK):
        pytest.fail(f"{path} is not an executable; build first, or pass {option}",
                    pytrace=False)
    return path


@pytest.fixture(scope="session")
def spindles(request):
    """The path of the spindles binary."""
    return executable(request.config.getoption("spindles"), "--spindles")


@pytest.fixture(autouse=True)
def time_limit(request):
    """Fails a test that runs longer than --time-limit, while the test process
    is still there to stop what the test started."""
    limit = request.config.getoption("time_limit")

    def out_of_time(_signal, _frame):
        pytest.fail(f"still running after {limit} s")
    previous = signal.signal(signal.SIGALRM, out_of_time)
    signal.alarm(limit)
    yield limit
    signal.alarm(0)
    signal.signal(signal.SIGALRM, previous)


@pytest.fixture
def work_dir():
    """A scratch folder of the test's own, removed afterwards."""
    path = tempfile.mkdtemp(prefix="spindles-e2e-")
    yield path
    shutil.rmtree(path, ignore_errors=True)


# The program --------------------------------------------------------------

class Program:
    """The real binary with its standard input on a pipe ("pipe"), a file
    (its path), /dev/null ("null"), a pseudo-terminal ("pty", so that keys
    typed in the window count) or a file descriptor the test keeps open (an
    int: the program shares its offset). Its output goes to files."""

    def __init__(self, path, env, work_dir, stdin):
        self.master = None
        self.stdout_path = os.path.join(work_dir, f"stdout-{time.monotonic_ns()}")
        self.stderr_path = self.stdout_path.replace("stdout", "stderr")
        with open(self.stdout_path, "wb") as stdout, open(self.stderr_path, "wb") as stderr:
            if stdin == "pty":
                self.master, source = os.openpty()
            elif stdin == "pipe":
                source = subprocess.PIPE
            elif stdin == "null":
                source = subprocess.DEVNULL
            elif isinstance(stdin, int):
                source = stdin
            else:
                source = open(stdin, "rb")
            try:
                self.started = time.monotonic()
                self.process = subprocess.Popen(
                    [path], stdin=source, stdout=stdout, stderr=stderr, env=env,
                    start_new_session=True, preexec_fn=die_with_parent)
            finally:
                if stdin == "pty":
                    os.close(source)
                elif isinstance(stdin, str) and stdin not in ("pipe", "null"):
                    source.close()

    def write(self, data):
        self.process.stdin.write(data)
        self.process.stdin.flush()

    def close_input(self):
        self.process.stdin.close()

    def type_on_terminal(self, data):
        os.write(self.master, data)

    def wait(self, timeout):
        """The exit status, or a failed check if it takes longer."""
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise TimedOut(f"the program did not end within {timeout} s") from None

    def running(self):
        return self.process.poll() is None

    def stderr(self):
        with open(self.stderr_path, "rb") as f:
            return f.read().decode(errors="replace")

    def cpu_seconds(self):
        with open(f"/proc/{self.process.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        if self.process.stdin:
            try:
                self.process.stdin.close()
            except OSError:
                pass
        if self.master is not None:
            os.close(self.master)
            self.master = None


@pytest.fixture
def start_spindles(spindles, work_dir):
    """start_spindles(env, stdin="pipe") starts the program and gives its
    Program; whatever is still running is killed when the test ends."""
    programs = []

    def start(env, stdin="pipe"):
        program = Program(spindles, env, work_dir, stdin)
        programs.append(program)
        return program
    yield start
    for program in programs:
        program.stop()


@pytest.fixture(scope="session")
def expected_page(request):
    """expected_page(drawing_bytes, playback_bytes): the page's colour
    attributes that a run on that input shows, worked out in memory."""
    tool = executable(request.config.getoption("expected"), "--expected")

    def page(drawing_bytes, playback_bytes):
        out = subprocess.run([tool, str(drawing_bytes), str(playback_bytes)],
                             capture_output=True, check=True, timeout=60).stdout
        assert len(out) == PAGE_WIDTH * PAGE_HEIGHT, "the expected picture has the wrong size"
        return out
    return page


@pytest.fixture(scope="session")
def gl_probe(request):
    """The path of the window_gl_renderer_probe tool."""
    return executable(request.config.getoption("gl_probe"), "--gl-probe")


@pytest.fixture(scope="session")
def input_end(request):
    """input_end(path): where a run with that file as its standard input
    ends, by the model of where a run ends: (bytes read, what ended it:
    "Esc", "Enter" or "end of input", frames of playback shown)."""
    tool = executable(request.config.getoption("input_end"), "--input-end")

    def predict(path):
        out = subprocess.run([tool, path], capture_output=True, text=True, check=True,
                             timeout=60).stdout
        read, why, frames = out.rstrip("\n").split("\t")
        return int(read), why, int(frames)
    return predict


# The X session ------------------------------------------------------------

class XSession:
    """An Xvfb of its own, on a display number the server picks itself
    (-displayfd), so that tests side by side never share one. With
    `window_manager`, openbox too, for what only a window manager does
    (fullscreen, minimising). `screen_size` (width, height) for a screen
    other than 1280 x 1024. Logs go to `log_dir`."""

    screen_width = 1280
    screen_height = 1024

    def __init__(self, log_dir, window_manager=False, screen_size=None):
        if screen_size is not None:
            self.screen_width, self.screen_height = screen_size
        self.log_dir = log_dir
        self.server = None
        self.manager = None
        try:
            self.display = self.start_server()
            self.env = dict(os.environ, DISPLAY=self.display)
            self.env.pop("WAYLAND_DISPLAY", None)
            self.env.pop("SDL_VIDEODRIVER", None)
            if window_manager:
                self.start_window_manager()
        except BaseException:
            self.close()
            raise

    def start_server(self):
        """Starts Xvfb and gives the display it took."""
        read_end, write_end = os.pipe()
        with os.fdopen(read_end, "rb") as numbers:
            with open(os.path.join(self.log_dir, "xvfb.log"), "w") as log:
                try:
                    self.server = subprocess.Popen(
                        ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                         f"{self.screen_width}x{self.screen_height}x24",
                         "-nolisten", "tcp", "-noreset"],
                        pass_fds=(write_end,), stdin=subprocess.DEVNULL,
                        stdout=subprocess.DEVNULL, stderr=log,
                        start_new_session=True, preexec_fn=die_with_parent)
                finally:
                    os.close(write_end)
            number = b""
            while not number.endswith(b"\n"):
                chunk = numbers.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip():
            raise RuntimeError("Xvfb did not start: " + self.log("xvfb.log"))
        return ":" + number.decode().strip()

    def start_window_manager(self):
        with open(os.path.join(self.log_dir, "openbox.log"), "w") as log:
            self.manager = subprocess.Popen(
                ["openbox", "--sm-disable"], env=self.env, stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL, stderr=log,
                start_new_session=True, preexec_fn=die_with_parent)

        def running():
            # The check window is set as it takes the screen; the client list
            # once it has taken in the windows already there.
            out = self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", "_NET_CLIENT_LIST",
                           check_status=False)
            return "window id" in out and "not found" not in out
        wait_until("the window manager", running, 15, interval=0.05)

    def log(self, name):
        try:
            with open(os.path.join(self.log_dir, name), errors="replace") as log:
                return log.read()[-500:]
        except FileNotFoundError:
            return ""

    def describe(self, window):
        """What a failure message needs to know about the window."""
        try:
            x, y, width, height = self.geometry(window)
            text = f"window {width}x{height} at {x},{y}, viewable: {self.is_viewable(window)}"
        except AssertionError as failure:
            text = f"window gone ({failure})"
        if self.manager is not None:
            text += f"; openbox said: {self.log('openbox.log')!r}"
        return text

    def close(self):
        if self.manager is not None and self.manager.poll() is None:
            self.manager.kill()
            self.manager.wait()
        if self.server is not None and self.server.poll() is None:
            self.server.terminate()
            try:
                self.server.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.server.kill()
                self.server.wait()

    def kill_server(self):
        self.server.send_signal(signal.SIGKILL)
        self.server.wait()

    def run(self, *args, check_status=True):
        result = subprocess.run(list(args), env=self.env, capture_output=True, timeout=30)
        assert not check_status or result.returncode == 0, \
            f"{args[0]} failed: {result.stderr.decode(errors='replace')}"
        return result.stdout.decode(errors="replace")

    # Windows ---------------------------------------------------------------

    def find_window(self, title, timeout=15):
        def search():
            out = self.run("xdotool", "search", "--name", f"^{title}$", check_status=False)
            ids = out.split()
            return ids[0] if ids else None
        return wait_until(f"a window titled {title!r}", search, timeout, interval=0.05)

    def window_name(self, window):
        return self.run("xdotool", "getwindowname", window).strip()

    def geometry(self, window):
        """(x, y, width, height) of the window on the screen."""
        out = self.run("xwininfo", "-id", window)
        values = []
        for label in ["Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"]:
            match = re.search(rf"{label}:\s+(-?\d+)", out)
            assert match, f"xwininfo gave no {label}"
            values.append(int(match.group(1)))
        return tuple(values)

    def is_viewable(self, window):
        return "IsViewable" in self.run("xwininfo", "-id", window)

    def resize(self, window, width, height):
        self.run("xdotool", "windowsize", window, str(width), str(height))

    def unmap(self, window):
        self.run("xdotool", "windowunmap", window)

    def map(self, window):
        self.run("xdotool", "windowmap", window)

    def minimise(self, window):
        self.run("xdotool", "windowminimize", window)

    def activate(self, window):
        self.run("xdotool", "windowactivate", window, check_status=False)

    def focus(self, window):
        self.run("xdotool", "mousemove", "--window", window, "20", "20")
        self.run("xdotool", "windowfocus", window, check_status=False)

    def key(self, window, name):
        self.focus(window)
        self.run("xdotool", "key", "--clearmodifiers", name)

    def request_close(self, window):
        """What a window manager's close button does: WM_DELETE_WINDOW."""
        connection = xdisplay.Display(self.display)
        try:
            target = connection.create_resource_object("window", int(window))
            message = xevent.ClientMessage(
                window=target, client_type=connection.intern_atom("WM_PROTOCOLS"),
                data=(32, [connection.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
            target.send_event(message, event_mask=X.NoEventMask)
            # A round trip, as XCloseDisplay makes: closing straight after a
            # flush lost the event about one time in ten.
            connection.sync()
        finally:
            connection.close()

    # Pictures --------------------------------------------------------------

    def screenshot(self):
        """The whole screen as (width, height, rgb bytes)."""
        data = subprocess.run(["import", "-silent", "-window", "root", "-depth", "8", "ppm:-"],
                              env=self.env, capture_output=True, timeout=30).stdout
        return parse_ppm(data)

    def window_picture(self, window):
        """The window's pixels, as far as they are on the screen."""
        x, y, width, height = self.geometry(window)
        screen_width, screen_height, rgb = self.screenshot()
        return Picture(screen_width, screen_height, rgb, x, y, width, height)


class Picture:
    def __init__(self, screen_width, screen_height, rgb, x, y, width, height):
        self.screen_width = screen_width
        self.screen_height = screen_height
        self.rgb = rgb
        self.x, self.y, self.width, self.height = x, y, width, height

    def at(self, x, y):
        """The colour at (x, y) in window coordinates; None off the screen."""
        sx, sy = self.x + x, self.y + y
        if not (0 <= sx < self.screen_width and 0 <= sy < self.screen_height):
            return None
        i = 3 * (sy * self.screen_width + sx)
        return self.rgb[i], self.rgb[i + 1], self.rgb[i + 2]

    def key(self):
        """Something to tell two pictures apart by."""
        rows = []
        for sy in range(max(0, self.y), min(self.screen_height, self.y + self.height)):
            start = 3 * (sy * self.screen_width + max(0, self.x))
            end = 3 * (sy * self.screen_width + min(self.screen_width, self.x + self.width))
            rows.append(self.rgb[start:end])
        return hash(b"".join(rows))


def parse_ppm(data):
    match = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
    assert match, "import gave no PPM picture"
    width, height, maxval = (int(g) for g in match.groups())
    assert maxval == 255, f"PPM with maximum {maxval}"
    return width, height, data[match.end():match.end() + 3 * width * height]


@pytest.fixture
def x_session(work_dir):
    """An XSession: a private Xvfb, no window manager."""
    session = XSession(work_dir)
    yield session
    session.close()


@pytest.fixture
def x_session_with_openbox(work_dir):
    """An XSession with openbox managing its windows."""
    session = XSession(work_dir, window_manager=True)
    yield session
    session.close()


# The tmux pane ------------------------------------------------------------

_panes = itertools.count()


def kill_session(session):
    """Kills every process of a session other than this one's. While any of
    them is left, no new process can take the session's number."""
    if session == os.getsid(0):
        return
    for pid in session_processes(session):
        try:
            os.kill(pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            pass


class Pane:
    """A tmux server on a socket of its own (`tmux -L`), with one pane whose
    shell runs in `folder`."""

    def __init__(self, spindles, folder, width=80, height=24, term="tmux-256color"):
        self.spindles = spindles
        self.folder = folder
        self.socket = f"spindles-e2e-{os.getpid()}-{next(_panes)}"
        self.width, self.height = width, height
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY", "TMUX", "TMUX_PANE")}
        self.env.update(LANG="C.UTF-8", LC_ALL="C.UTF-8", HOME=folder, PS1="$ ")
        self.config = self.path("tmux.conf")
        with open(self.config, "w") as config:
            config.write(f"set -g default-terminal {term}\nset -g history-limit 0\n")

    def path(self, name):
        return os.path.join(self.folder, name)

    def tmux(self, *args, check=True):
        result = subprocess.run(["tmux", "-L", self.socket, "-f", self.config, *args],
                                env=self.env, capture_output=True, text=True,
                                encoding="utf-8", errors="replace", timeout=30)
        assert not check or result.returncode == 0, \
            f"tmux {' '.join(args)}: {result.stderr.strip()}"
        return result.stdout

    def start(self, command):
        self.tmux("new-session", "-d", "-s", "e2e", "-x", str(self.width), "-y",
                  str(self.height), "-c", self.folder, command)

    def close(self):
        """Ends what runs in the pane (an input feeder that ignores the hang-up
        included), then the server, and removes its socket."""
        socket_path = self.tmux("display-message", "-p", "#{socket_path}", check=False).strip()
        shell = self.tmux("display-message", "-p", "-t", "e2e", "#{pane_pid}", check=False)
        if shell.strip().isdigit():
            kill_session(int(shell))
        self.tmux("kill-server", check=False)
        if socket_path.endswith(self.socket):
            try:
                os.unlink(socket_path)
            except FileNotFoundError:
                pass

    def lines(self):
        return self.tmux("capture-pane", "-p", "-t", "e2e").split("\n")

    def coloured(self):
        """The pane's text with its colours as escape sequences."""
        return self.tmux("capture-pane", "-p", "-e", "-t", "e2e")

    def flag(self, name):
        return self.tmux("display-message", "-p", "-t", "e2e", "#{" + name + "}").strip()

    def keys(self, *keys):
        self.tmux("send-keys", "-t", "e2e", *keys)

    def resize(self, width, height):
        self.tmux("resize-window", "-t", "e2e", "-x", str(width), "-y", str(height))

    def read(self, name):
        """A file the pane's shell wrote, or None while there is none."""
        try:
            with open(self.path(name)) as f:
                return f.read().strip()
        except FileNotFoundError:
            return None

    def run_spindles(self, input_source=None, extra_env="", redirections="",
                     report_ending=False):
        """Runs the program in the pane (see `run_noting`), its pid noted in
        `pid`. `input_source`: a shell command whose
        output is the program's standard input; `redirections`: the shell's
        redirections of the program's own streams (`<&-`, `2>err`);
        `report_ending`: how the program ended is noted in `ending` ("signal
        N" or "status N", see report_ending.py)."""
        if report_ending:
            run = (f"{extra_env} exec /usr/bin/python3 -B {shlex.quote(REPORT_ENDING)} . "
                   f"{shlex.quote(self.spindles)} {redirections}")
        else:
            run = f"echo $$ > pid; {extra_env} exec {shlex.quote(self.spindles)} {redirections}"
        program = f"bash -c {shlex.quote(run)}"
        if input_source:
            # Input from a process substitution: the status is the program's as
            # soon as it ends, and the input does not end on the pane's Ctrl+C.
            feeder = f"trap '' INT TERM HUP; {input_source}"
            program = f"{program} < <(bash -c {shlex.quote(feeder)})"
        self.run_noting(program, first="trap true INT TERM HUP")

    def start_shell(self):
        """An interactive bash in the pane, with job control as a user has it:
        a job that stops gives the terminal back to it, and it puts its own
        line settings back. The line settings are noted in `before`."""
        self.start("bash --norc --noprofile -i")
        wait_until("the prompt",
                   lambda: any(line.rstrip().endswith(("$", "#")) for line in self.lines()))
        self.keys("stty -g > before", "Enter")
        wait_until("the line settings before the run", lambda: self.read("before"))

    def run_noting(self, command, first=""):
        """Runs `command` in the pane from a script that notes the line
        settings in `before`, the command's status in `status` and the line
        settings again in `after`, and keeps the pane open to be looked at;
        `first` is the script's first line."""
        script = f"""
{first}
stty -g > before
{command}
echo $? > status.part && mv status.part status
stty -g > after
exec sleep 300
"""
        path = self.path("run.sh")
        with open(path, "w") as f:
            f.write(script)
        self.start(f"bash {shlex.quote(path)}")

    def pid(self):
        return int(wait_until("the pid", lambda: self.read("pid")))

    def status(self, timeout=30.0):
        return int(wait_until("the exit status", lambda: self.read("status"), timeout))

    def wait_for_braille(self, timeout=30.0):
        return wait_until("braille on the pane", lambda: braille_cells(self.lines()), timeout)

    def wait_for_still_picture(self):
        """Braille that stays the same for half a second."""
        def still():
            first = braille_cells(self.lines())
            time.sleep(0.5)
            return first if first and braille_cells(self.lines()) == first else None
        return wait_until("a still picture", still)

    def press_until_ended(self, key, timeout=20.0):
        """Some keys act only when a particular poll of a frame takes them, so
        the key is pressed again until the program has ended."""
        deadline = time.monotonic() + timeout
        while self.read("status") is None:
            assert time.monotonic() <= deadline, f"{key} did not end the program"
            self.keys(key)
            time.sleep(0.15)

    def wait_for_full_screen(self):
        wait_until("the full screen", lambda: self.flag("alternate_on") == "1" and
                   self.flag("cursor_flag") == "0")


@pytest.fixture
def open_pane(request, spindles, work_dir):
    """open_pane(term=..., width=80, height=24) gives a Pane; its server is
    ended and its socket removed when the test ends."""
    panes = []
    request.node.spindles_panes = panes

    def open_one(**options):
        folder = tempfile.mkdtemp(prefix="pane-", dir=work_dir)
        pane = Pane(spindles, folder, **options)
        panes.append(pane)
        return pane
    yield open_one
    for pane in panes:
        pane.close()


@pytest.fixture
def pane(open_pane):
    """An 80 x 24 Pane on a tmux-256color terminal."""
    return open_pane()


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    """A failed terminal test shows the pane as it was at the failure."""
    report = (yield).get_result()
    if report.when != "call" or not report.failed:
        return
    for pane in getattr(item, "spindles_panes", []):
        try:
            text = "\n".join(pane.lines())
        except (AssertionError, OSError, subprocess.SubprocessError) as failure:
            text = f"(no capture: {failure})"
        report.sections.append((f"pane {pane.socket} at the failure", text))
