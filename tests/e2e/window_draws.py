"""When a window's picture changes, as the X server reports it: every present
of the program draws into its window, and the DAMAGE extension reports each
drawing with the server's own time in milliseconds, which a busy test
process reading the reports late does not move."""

import select
import threading

from Xlib import display as xdisplay
from Xlib.ext import damage

# Reports closer together than this are parts of one drawing.
SAME_DRAWING_MS = 3


class WindowDraws:
    """Watches a window from a connection of its own while it lives (a
    context manager); `times()` gives the server's time of each drawing so
    far."""

    def __init__(self, display_name, window):
        self.display_name = display_name
        self.window = int(window)
        self._times = []
        self._lock = threading.Lock()
        self._stop = threading.Event()
        self._ready = threading.Event()
        self._failure = None
        self._thread = threading.Thread(target=self._watch, daemon=True)

    def __enter__(self):
        self._thread.start()
        self._ready.wait(10)
        if self._failure is not None:
            raise self._failure
        if not self._ready.is_set():
            raise AssertionError("the damage watch did not start")
        return self

    def __exit__(self, *_):
        self._stop.set()
        self._thread.join(10)

    def _watch(self):
        try:
            connection = xdisplay.Display(self.display_name)
        except Exception as failure:  # noqa: BLE001 (handed to the test)
            self._failure = failure
            self._ready.set()
            return
        try:
            if not connection.has_extension("DAMAGE"):
                raise AssertionError("the X server has no DAMAGE extension")
            connection.damage_query_version()
            target = connection.create_resource_object("window", self.window)
            report = target.damage_create(damage.DamageReportRawRectangles)
            connection.sync()
            self._ready.set()
            while not self._stop.is_set():
                if not connection.pending_events():
                    select.select([connection.fileno()], [], [], 0.05)
                while connection.pending_events():
                    event = connection.next_event()
                    if getattr(event, "damage", None) == report:
                        with self._lock:
                            self._times.append(event.timestamp)
        except Exception as failure:  # noqa: BLE001 (handed to the test)
            self._failure = failure
            self._ready.set()
        finally:
            # Closing frees the report, which the window's end may have
            # freed already.
            connection.close()

    def times(self):
        """The server's time in milliseconds of each drawing seen so far."""
        if self._failure is not None:
            raise self._failure
        with self._lock:
            raw = list(self._times)
        drawings = []
        for time_ms in raw:
            if not drawings or time_ms - drawings[-1] >= SAME_DRAWING_MS:
                drawings.append(time_ms)
        return drawings
