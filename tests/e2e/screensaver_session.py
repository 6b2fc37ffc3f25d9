"""What the screensaver's tests share: the page a screen shows, recovered
from its pixels as the digest the in-memory run gives; XScreenSaver's
daemon of the tests' own, with a private home whose ~/.xscreensaver lists
only the program; and the processes and shared memory a run leaves.

The daemon refuses to launch hacks as root: as root it runs as the
unprivileged user `nobody`, its home that user's."""

import os
import shutil
import signal
import subprocess
import tempfile

from harness import LIGHT_BLUE, PAGE_HEIGHT, PAGE_WIDTH, die_with_parent, wait_until

NOBODY = 65534
BLACK = (0, 0, 0)
# The page's colour attributes the program draws with.
COLOURS = {LIGHT_BLUE: 9, BLACK: 0}

FNV_OFFSET = 0xcbf29ce484222325
FNV_PRIME = 0x100000001b3


def page_digest(attributes):
    """FNV-1a of a page's 64000 colour attributes, as the in-memory run's
    log has it: 16 hexadecimal digits."""
    digest = FNV_OFFSET
    for value in attributes:
        digest = ((digest ^ value) * FNV_PRIME) & 0xFFFFFFFFFFFFFFFF
    return f"{digest:016x}"


def picture_rect(width, height):
    """Where the 4:3 picture lies in an area of this size: the largest that
    fits, its sides rounded down, the odd spare pixel right or below."""
    if width * 3 >= height * 4:
        w, h = max(1, height * 4 // 3), height
    else:
        w, h = width, max(1, width * 3 // 4)
    return (width - w) // 2, (height - h) // 2, w, h


def shown_page(width, height, rgb, area=None):
    """The digest of the page an area of a screenshot shows (the whole
    screenshot, or `area` (x, y, width, height) of it), each page pixel read
    at the middle of the screen pixels that show it; or why it shows none:
    a colour the page has not, or light in the black around the picture."""
    ax, ay, aw, ah = area or (0, 0, width, height)
    x0, y0, w, h = picture_rect(aw, ah)
    x0, y0 = ax + x0, ay + y0

    def at(x, y):
        i = 3 * (y * width + x)
        return tuple(rgb[i:i + 3])
    attributes = bytearray(PAGE_WIDTH * PAGE_HEIGHT)
    for row in range(PAGE_HEIGHT):
        y = y0 + (2 * row + 1) * h // (2 * PAGE_HEIGHT)
        for column in range(PAGE_WIDTH):
            x = x0 + (2 * column + 1) * w // (2 * PAGE_WIDTH)
            colour = at(x, y)
            if colour not in COLOURS:
                return None, f"({column}, {row}) shows {colour}"
            attributes[row * PAGE_WIDTH + column] = COLOURS[colour]
    bars = [(ax + x, ay + ah // 2) for x in (0, aw - 1) if not x0 - ax <= x < x0 - ax + w]
    bars += [(ax + aw // 2, ay + y) for y in (0, ah - 1) if not y0 - ay <= y < y0 - ay + h]
    for x, y in bars:
        if at(x, y) != BLACK:
            return None, f"the black around the picture shows {at(x, y)} at ({x}, {y})"
    return page_digest(attributes), None


def place_in(pages, digest, start=0):
    """The first place at or after `start` in the run's pages that has
    `digest`, or None."""
    try:
        return pages.index(digest, start)
    except ValueError:
        return None


def processes_of(program, display):
    """The pids of the running `program` processes whose display is on
    `display` (":N", any of its screens)."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            if os.readlink(f"/proc/{entry}/exe") != program:
                continue
            with open(f"/proc/{entry}/environ", "rb") as f:
                environment = f.read().split(b"\0")
        except OSError:
            continue
        for variable in environment:
            if variable.startswith(b"DISPLAY="):
                name = variable[len(b"DISPLAY="):].decode(errors="replace")
                if name == display or name.startswith(display + "."):
                    found.append(int(entry))
    return found


def segments_made_by(pids):
    """The System V shared memory segments that any of `pids` made."""
    made = []
    with open("/proc/sysvipc/shm") as listing:
        next(listing)
        for line in listing:
            fields = line.split()
            if int(fields[4]) in pids:
                made.append(int(fields[1]))
    return made


def root_children(x_session, screen):
    """The windows on the root window of X screen `screen`, by id."""
    env = dict(x_session.env, DISPLAY=f"{x_session.display}.{screen}")
    out = subprocess.run(["xwininfo", "-root", "-children"], env=env, capture_output=True,
                         text=True, timeout=30).stdout
    return sorted(line.split()[0] for line in out.splitlines()
                  if line.strip().startswith("0x"))


class ScreensaverDaemon:
    """Debian's xscreensaver on `x_session`, in a home of its own whose
    ~/.xscreensaver runs `command` alone, never blanking by itself; driven
    with xscreensaver-command. Its log is `log_dir`/xscreensaver.log."""

    def __init__(self, x_session, log_dir, command):
        self.as_root = os.geteuid() == 0
        self.home = tempfile.mkdtemp(prefix="home-", dir=log_dir)
        self.log_path = os.path.join(log_dir, "xscreensaver.log")
        self.process = None
        with open(os.path.join(self.home, ".xscreensaver"), "w") as f:
            f.write("mode:\t\tone\nselected:\t0\ntimeout:\t8:00:00\ncycle:\t\t8:00:00\n"
                    "lock:\t\tFalse\nfade:\t\tFalse\nunfade:\t\tFalse\nsplash:\t\tFalse\n"
                    "dpmsEnabled:\tFalse\n"
                    f"programs:\t{command} \\n\n")
        if self.as_root:
            os.chmod(log_dir, 0o755)
            for path in (self.home, os.path.join(self.home, ".xscreensaver")):
                os.chown(path, NOBODY, NOBODY)
        self.env = {"HOME": self.home, "DISPLAY": x_session.display, "PATH": "/usr/bin:/bin",
                    "LANG": "C.UTF-8"}
        try:
            with open(self.log_path, "w") as log:
                self.process = subprocess.Popen(
                    self.as_user(["xscreensaver", "-no-splash", "-verbose"]), env=self.env,
                    stdin=subprocess.DEVNULL, stdout=log, stderr=log, start_new_session=True,
                    preexec_fn=die_with_parent)
            wait_until("xscreensaver's answer", lambda: self.command("-time", check=False), 15,
                       interval=0.1)
        except BaseException:
            self.close()
            raise

    def as_user(self, command):
        if not self.as_root:
            return command
        return ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups", *command]

    def command(self, *args, check=True):
        """xscreensaver-command with `args`; whether it succeeded."""
        result = subprocess.run(self.as_user(["xscreensaver-command", *args]), env=self.env,
                                capture_output=True, timeout=30)
        assert not check or result.returncode == 0, \
            f"xscreensaver-command {' '.join(args)}: {result.stderr.decode(errors='replace')}"
        return result.returncode == 0

    def log(self):
        with open(self.log_path, errors="replace") as log:
            return log.read()

    def close(self):
        if self.process is not None and self.process.poll() is None:
            self.command("-exit", check=False)
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
        shutil.rmtree(self.home, ignore_errors=True)
