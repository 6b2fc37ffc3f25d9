"""Fixtures of the end-to-end tests: the built program, a private X server
(with openbox when a test needs a window manager, x_session.py), a private
tmux pane (tmux_pane.py), and a time limit on every test.

Whatever a test starts is gone when it ends, however it fails: the program
runs in a session of its own and dies with the test process even when it is
killed, as the X servers do; the X session's fixtures close it and the
pane's close its pane; scratch folders are removed. The time limit fails a
hanging test while all that can still run.
"""

import os
import shutil
import signal
import subprocess
import tempfile
import time

import pytest

from harness import PAGE_HEIGHT, PAGE_WIDTH, TimedOut, die_with_parent
from tmux_pane import Pane
from x_session import XSession

SOURCE_ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# Where `make build` puts the two programs, for running pytest by hand.
DEFAULT_SPINDLES = os.path.join(SOURCE_ROOT, "build", "spindles")
DEFAULT_EXPECTED = os.path.join(SOURCE_ROOT, "build", "tests", "window",
                                "window_expected_picture")
DEFAULT_INPUT_END = os.path.join(SOURCE_ROOT, "build", "tests", "oracle", "spindles_input_end")
DEFAULT_SHOWN_PAGES = os.path.join(SOURCE_ROOT, "build", "tests", "screensaver",
                                   "screensaver_shown_pages")
DEFAULT_GL_PROBE = os.path.join(SOURCE_ROOT, "build", "tests", "window",
                                "window_gl_renderer_probe")
DEFAULT_ENLARGED = os.path.join(SOURCE_ROOT, "build", "tests", "core", "core_enlarged_picture")
DEFAULT_PAGE_TIMELINE = os.path.join(SOURCE_ROOT, "build", "tests", "memory",
                                     "spindles_page_timeline")


def pytest_addoption(parser):
    group = parser.getgroup("spindles")
    group.addoption("--spindles", default=DEFAULT_SPINDLES,
                    help="the spindles program under test (default: %(default)s)")
    group.addoption("--expected", default=DEFAULT_EXPECTED,
                    help="the window_expected_picture tool (default: %(default)s)")
    group.addoption("--input-end", default=DEFAULT_INPUT_END,
                    help="the spindles_input_end tool (default: %(default)s)")
    group.addoption("--shown-pages", default=DEFAULT_SHOWN_PAGES,
                    help="the screensaver_shown_pages tool (default: %(default)s)")
    group.addoption("--gl-probe", default=DEFAULT_GL_PROBE,
                    help="the window_gl_renderer_probe tool (default: %(default)s)")
    group.addoption("--enlarged", default=DEFAULT_ENLARGED,
                    help="the core_enlarged_picture tool (default: %(default)s)")
    group.addoption("--page-timeline", default=DEFAULT_PAGE_TIMELINE,
                    help="the spindles_page_timeline tool (default: %(default)s)")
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
    """The real binary, with `args`, its standard input on a pipe ("pipe"),
    a file (its path), /dev/null ("null"), a pseudo-terminal ("pty", so that
    keys typed in the window count) or a file descriptor the test keeps open
    (an int: the program shares its offset). Its output goes to files."""

    def __init__(self, path, env, work_dir, stdin, args=()):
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
                    [path, *args], stdin=source, stdout=stdout, stderr=stderr, env=env,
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
    """start_spindles(env, stdin="pipe", args=()) starts the program with
    those arguments and gives its Program; whatever is still running is
    killed when the test ends."""
    programs = []

    def start(env, stdin="pipe", args=()):
        program = Program(spindles, env, work_dir, stdin, args)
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
def enlarged_picture(request):
    """enlarged_picture(page, width, height): the RGB bytes of the page (320x200
    colour attributes) as the core's enlargement finishes it at that size."""
    tool = executable(request.config.getoption("enlarged"), "--enlarged")

    def picture(page, width, height):
        out = subprocess.run([tool, str(width), str(height)], input=page, capture_output=True,
                             check=True, timeout=60).stdout
        assert len(out) == 3 * width * height, "the enlarged picture has the wrong size"
        return out
    return picture


@pytest.fixture(scope="session")
def page_timeline(request):
    """page_timeline(changes): the refresh of the PC's 60 Hz display that
    each of the drawing's first `changes` page changes goes out on in memory,
    counted from the first."""
    tool = executable(request.config.getoption("page_timeline"), "--page-timeline")

    def timeline(changes):
        out = subprocess.run([tool, str(changes)], capture_output=True, check=True,
                             timeout=60).stdout
        refreshes = [int(line) for line in out.split()]
        assert len(refreshes) == changes, "the timeline is short"
        return refreshes
    return timeline


@pytest.fixture(scope="session")
def shown_pages(request):
    """shown_pages(frames): the digests of the pages a run with no keys
    shows, worked out in memory, one a whole-page change: the drawing, then
    `frames` frames of playback."""
    tool = executable(request.config.getoption("shown_pages"), "--shown-pages")

    def pages(frames):
        out = subprocess.run([tool, str(frames)], capture_output=True, text=True, check=True,
                             timeout=60).stdout
        return out.split()
    return pages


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


# The X session and the tmux pane ------------------------------------------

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
