"""The program in a terminal of its own (a pseudo-terminal whose other end
the test holds), with the moments it writes timed: the terminal screen
writes each page change as one burst of bytes, and nothing in between."""

import fcntl
import os
import select
import struct
import subprocess
import termios
import threading
import time

from harness import without_display

# A burst's bytes arrive within this of each other; frames are a refresh
# (16.7 ms) or more apart.
SAME_BURST_S = 0.004

# What the keys send in the keypad mode the program sets.
KEYS = {"enter": b"\r", "esc": b"\033", "left": b"\033OD", "right": b"\033OC"}


class TerminalWrites:
    """Reads a pseudo-terminal's controller from a thread of its own; `times()`
    gives the start of each burst so far, in milliseconds of the monotonic
    clock."""

    def __init__(self, fd):
        self.fd = fd
        self._times = []
        self._lock = threading.Lock()
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._read, daemon=True)
        self._thread.start()

    def _read(self):
        last = None
        while not self._stop.is_set():
            if not select.select([self.fd], [], [], 0.05)[0]:
                continue
            try:
                if not os.read(self.fd, 1 << 16):
                    return
            except OSError:  # the program has ended: the terminal is gone
                return
            now = time.monotonic()
            if last is None or now - last >= SAME_BURST_S:
                with self._lock:
                    self._times.append(now * 1000)
            last = now

    def times(self):
        with self._lock:
            return list(self._times)

    def stop(self):
        self._stop.set()
        self._thread.join(5)


class TerminalRun:
    """The program with standard input and output on a terminal of
    `columns` x `rows`, keys typed into it, its bursts timed (`writes`).
    Call `close` (or use it as a context manager) to end it."""

    def __init__(self, spindles, columns, rows, stderr=subprocess.DEVNULL, preexec_fn=None):
        env = without_display(os.environ)
        env.update(TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8")
        self.master, slave = os.openpty()
        try:
            fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
            self.program = subprocess.Popen([spindles], stdin=slave, stdout=slave, stderr=stderr,
                                            env=env, start_new_session=True,
                                            preexec_fn=preexec_fn)
        except BaseException:
            os.close(self.master)
            raise
        finally:
            os.close(slave)
        self.writes = TerminalWrites(self.master)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()

    def press(self, key):
        os.write(self.master, KEYS[key])

    def running(self):
        return self.program.poll() is None

    def close(self):
        if self.program.poll() is None:
            self.program.kill()
        self.program.wait()
        self.writes.stop()
        os.close(self.master)
