"""Long playback in the window (Xvfb) and in the terminal (tmux): after the
first stretch, the program's resident memory stays within 1 MiB of where it
was, it opens no more file descriptors, it holds no more X resources, it
keeps polling, and its work per frame does not grow.

The work per frame late in the soak is held against that of a fresh program
started beside it and measured over the same span, not against the soaking
program's own earlier figure: CPU time per frame is no property of the
program alone. The same frames cost from half to one and a half times as
much with what else the machine runs (other work keeping the cores busy
made them cheaper, its end dearer again), and on a loaded machine that
changes between any two stretches. Two programs side by side see the same
machine; a cost that grows frame by frame shows as the older one's work per
frame beyond the fresh one's.

SPINDLES_SOAK_SECONDS sets how long each soak runs (90 s unless told); the
first minute, or the first third of a shorter soak, is the warm-up that the
later figures are held against, and the last third is the span the fresh
program is measured beside it. The figures are printed, minute by minute:

    SPINDLES_SOAK_SECONDS=600 python3 -m pytest -s tests/e2e/test_soak.py
"""

import os
import shlex
import signal
import time

import pytest
from Xlib import display as xdisplay

from harness import DRAWING_BYTES, FILLER, WINDOW_TITLE

SOAK_SECONDS = int(os.environ.get("SPINDLES_SOAK_SECONDS", "90"))
WARM_UP_SECONDS = min(60, SOAK_SECONDS // 3)
SAMPLE_SECONDS = 5
# The span at the end over which the soaking program and the fresh one are
# held against each other, and how long the fresh one runs before it.
COMPARED_SECONDS = SOAK_SECONDS // 3
FRESH_WARM_UP_SECONDS = 15
FRESH_START_SECONDS = SOAK_SECONDS - COMPARED_SECONDS - FRESH_WARM_UP_SECONDS

# How far resident memory may move after the warm-up.
RSS_SLACK_KIB = 1024
# The soaking program's work per poll over the fresh one's, measured side by
# side. Under loads that moved one program's figure late in a soak between
# 0.6 and 1.5 times its figure early on, two programs side by side stayed
# within 12 % of each other. Over the span the soaking program has shown
# about three times as many frames as the fresh one, so a cost per poll that
# grows steadily to twice its first value within 80 s of playback goes
# beyond this (at the default length).
WORK_PER_FRAME_GROWTH = 1.4


@pytest.fixture
def soak_time_limit(time_limit):
    """The test's own time limit, stretched to cover the soak."""
    limit = max(time_limit, SOAK_SECONDS + 120)
    signal.alarm(limit)
    return limit


def playback_input(work_dir):
    """The start of the drawing, which puts dots on every page, then Enter,
    which ends it, then bytes that are neither Enter nor Esc, enough for the
    whole soak four times over (playback polls twice a frame, 60 frames a
    second)."""
    path = os.path.join(work_dir, "playback-input")
    with open(path, "wb") as f:
        f.write(FILLER * DRAWING_BYTES + b"\r" + FILLER * (4 * 120 * (SOAK_SECONDS + 60)))
    return path


# Measuring ----------------------------------------------------------------------

class ProcessFigures:
    """What /proc tells of the program at one moment."""

    def __init__(self, pid):
        with open(f"/proc/{pid}/status") as f:
            fields = dict(line.split(":", 1) for line in f if ":" in line)
        self.rss_kib = int(fields["VmRSS"].split()[0])
        with open(f"/proc/{pid}/stat") as f:
            stat = f.read().rsplit(")", 1)[1].split()
        self.cpu_seconds = (int(stat[11]) + int(stat[12])) / os.sysconf("SC_CLK_TCK")
        self.open_files = []
        for fd in os.listdir(f"/proc/{pid}/fd"):
            try:
                self.open_files.append(os.readlink(f"/proc/{pid}/fd/{fd}"))
            except FileNotFoundError:  # closed while listed
                pass
        self.fds = len(self.open_files)
        # Standard input is a regular file read a byte a poll: its offset
        # counts the polls.
        with open(f"/proc/{pid}/fdinfo/0") as f:
            self.polls = int(next(line for line in f if line.startswith("pos:")).split()[1])


class XResources:
    """The X server's count of the resources the client that owns `window`
    holds, by type, and the bytes of its pixmaps (the X-Resource extension)."""

    def __init__(self, display_name, window):
        self.connection = xdisplay.Display(display_name)
        assert self.connection.has_extension("X-Resource"), "the X server has no X-Resource"
        self.window = int(window)
        self.names = {}

    def figures(self):
        counts = {}
        for entry in self.connection.res_query_client_resources(self.window).types:
            if entry.resource_type not in self.names:
                self.names[entry.resource_type] = \
                    self.connection.get_atom_name(entry.resource_type)
            counts[self.names[entry.resource_type]] = entry.count
        pixmaps = self.connection.res_query_client_pixmap_bytes(self.window)
        counts["pixmap bytes"] = pixmaps.bytes + (pixmaps.bytes_overflow << 32)
        return counts

    def close(self):
        self.connection.close()


class Watched:
    """A program under watch: its pid, and whether it still runs."""

    def __init__(self, pid, still_running):
        self.pid = pid
        self.still_running = still_running


class Sample:
    def __init__(self, seconds, process, x_resources, fresh):
        self.seconds = seconds
        self.process = process
        self.x_resources = x_resources
        # The fresh program's figures, once it runs.
        self.fresh = fresh


def soak(soaking, start_fresh, x_resources=None):
    """Samples the soaking program every SAMPLE_SECONDS until SOAK_SECONDS
    have gone by, and the fresh one that `start_fresh()` starts from
    FRESH_START_SECONDS on; each must keep running and polling all the
    while."""
    started = time.monotonic()
    samples = []
    fresh = None
    while True:
        elapsed = time.monotonic() - started
        if fresh is None and elapsed >= FRESH_START_SECONDS:
            fresh = start_fresh()
            elapsed = time.monotonic() - started
        assert soaking.still_running(), f"the program ended {elapsed:.0f} s into the soak"
        assert fresh is None or fresh.still_running(), \
            f"the fresh program ended {elapsed:.0f} s into the soak"
        samples.append(Sample(elapsed, ProcessFigures(soaking.pid),
                              x_resources.figures() if x_resources else None,
                              ProcessFigures(fresh.pid) if fresh else None))
        if len(samples) >= 2:
            before, now = samples[-2], samples[-1]
            assert now.process.polls > before.process.polls, \
                f"playback stopped polling {elapsed:.0f} s into the soak"
            assert before.fresh is None or now.fresh.polls > before.fresh.polls, \
                f"the fresh program stopped polling {elapsed:.0f} s into the soak"
        if elapsed >= SOAK_SECONDS:
            return samples
        time.sleep(max(0.0, started + elapsed + SAMPLE_SECONDS - time.monotonic()))


def rates(before, after, span):
    """CPU % and polls a second between two figures of one program."""
    return (100 * (after.cpu_seconds - before.cpu_seconds) / span,
            (after.polls - before.polls) / span)


def report(back_end, samples):
    """The figures, a line a minute (or a line a sample in a short soak)."""
    step = max(1, 60 // SAMPLE_SECONDS) if SOAK_SECONDS >= 180 else 1
    lines = [f"{back_end} soak, {SOAK_SECONDS} s, warm-up {WARM_UP_SECONDS} s, "
             f"a fresh program from {FRESH_START_SECONDS} s:",
             "    time  RSS KiB  CPU %  polls/s  fds  fresh: CPU %  polls/s  X resources"]
    shown = samples[::step]
    if shown[-1] is not samples[-1]:
        shown.append(samples[-1])
    for before, after in zip([samples[0]] + shown[:-1], shown):
        span = after.seconds - before.seconds or 1
        cpu, polls = rates(before.process, after.process, span)
        fresh = " " * 21
        if before.fresh is not None:
            fresh = "       {:5.1f}  {:7.1f}".format(*rates(before.fresh, after.fresh, span))
        x = "" if after.x_resources is None else \
            " ".join(f"{k}={v}" for k, v in sorted(after.x_resources.items()))
        lines.append(f"  {after.seconds:6.0f}  {after.process.rss_kib:7d}  {cpu:5.1f}  "
                     f"{polls:7.1f}  {after.process.fds:3d}{fresh}  {x}")
    print("\n".join(lines))


def work_per_poll(first, last):
    return (last.cpu_seconds - first.cpu_seconds) / max(1, last.polls - first.polls)


def check_steady(samples):
    warm = next(s for s in samples if s.seconds >= WARM_UP_SECONDS)
    later = [s for s in samples if s.seconds >= warm.seconds]
    assert len(later) >= 3, "the soak is too short to look past its warm-up"

    rss_growth = max(s.process.rss_kib for s in later) - warm.process.rss_kib
    assert rss_growth <= RSS_SLACK_KIB, \
        (f"resident memory grew by {rss_growth} KiB after the warm-up "
         f"({warm.process.rss_kib} KiB at {warm.seconds:.0f} s)")

    most = max(later, key=lambda s: s.process.fds)
    assert most.process.fds <= warm.process.fds, \
        (f"file descriptors grew from {warm.process.fds} to {most.process.fds} after the "
         f"warm-up, {most.seconds:.0f} s in; new: "
         f"{sorted(set(most.process.open_files) - set(warm.process.open_files))}")

    if warm.x_resources is not None:
        for s in later:
            grown = {k: (warm.x_resources.get(k, 0), v) for k, v in s.x_resources.items()
                     if v > warm.x_resources.get(k, 0)}
            assert not grown, f"X resources grew after the warm-up, {s.seconds:.0f} s in: {grown}"

    compared = [s for s in samples if s.fresh is not None and
                s.seconds >= SOAK_SECONDS - COMPARED_SECONDS]
    assert len(compared) >= 3, "the soak is too short to compare with a fresh program"
    first, last = compared[0], compared[-1]
    assert first.fresh.polls > DRAWING_BYTES + 1, \
        "the fresh program was still drawing when the comparison began"
    soaking = work_per_poll(first.process, last.process)
    fresh = work_per_poll(first.fresh, last.fresh)
    assert soaking <= WORK_PER_FRAME_GROWTH * fresh, \
        (f"the work per poll after {first.seconds:.0f} s is {1e6 * soaking:.0f} CPU "
         f"microseconds, against {1e6 * fresh:.0f} for a fresh program beside it")


# The soaks ----------------------------------------------------------------------

def soak_in_window(request, start_spindles, work_dir):
    x = request.getfixturevalue("x_session")
    playback = playback_input(work_dir)
    program = start_spindles(x.env, stdin=playback)
    window = x.find_window(WINDOW_TITLE)
    resources = XResources(x.display, window)
    request.addfinalizer(resources.close)

    def start_fresh():
        fresh = start_spindles(x.env, stdin=playback)
        return Watched(fresh.process.pid, fresh.running)
    samples = soak(Watched(program.process.pid, program.running), start_fresh, resources)
    assert program.stderr() == "", f"unexpected messages: {program.stderr()!r}"
    return samples


def play_in_pane(pane, playback):
    """Starts the program in the pane on the playback input; once its
    picture shows, gives it to watch."""
    run = f"echo $$ > pid; exec {shlex.quote(pane.spindles)}"
    script = f"""
trap true INT TERM HUP
bash -c {shlex.quote(run)} < {shlex.quote(playback)}
echo $? > status.part && mv status.part status
exec sleep 300
"""
    with open(pane.path("run.sh"), "w") as f:
        f.write(script)
    pane.start(f"bash {shlex.quote(pane.path('run.sh'))}")
    pane.wait_for_braille()
    return Watched(pane.pid(), lambda: pane.read("status") is None)


def soak_in_terminal(request, work_dir):
    open_pane = request.getfixturevalue("open_pane")
    playback = playback_input(work_dir)
    soaking = play_in_pane(open_pane(), playback)
    return soak(soaking, lambda: play_in_pane(open_pane(), playback))


@pytest.mark.slow
@pytest.mark.parametrize("back_end", ["window", "terminal"])
def test_playback_stays_steady(request, start_spindles, work_dir, soak_time_limit, back_end):
    if back_end == "window":
        samples = soak_in_window(request, start_spindles, work_dir)
    else:
        samples = soak_in_terminal(request, work_dir)
    report(back_end, samples)
    check_steady(samples)
