"""Long playback in the window (Xvfb) and in the terminal (tmux): after the
first stretch, the program's resident memory stays within 1 MiB of where it
was, it opens no more file descriptors, it holds no more X resources, and
its work per frame stays steady.

SPINDLES_SOAK_SECONDS sets how long each soak runs (90 s unless told); the
first minute, or the first third of a shorter soak, is the warm-up that the
later figures are held against. The figures are printed, minute by minute:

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

# How far resident memory may move after the warm-up.
RSS_SLACK_KIB = 1024
# Work per frame (CPU seconds over polls) late in the soak against early on:
# a cost that grows frame by frame shows as a ratio far beyond this; a busy
# machine moves it by a few tens of per cent.
WORK_PER_FRAME_GROWTH = 1.5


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


class Sample:
    def __init__(self, seconds, process, x_resources):
        self.seconds = seconds
        self.process = process
        self.x_resources = x_resources


def soak(pid, still_running, x_resources=None):
    """Samples the program every SAMPLE_SECONDS until SOAK_SECONDS have gone
    by; it must keep running and polling all the while."""
    started = time.monotonic()
    samples = []
    while True:
        elapsed = time.monotonic() - started
        assert still_running(), f"the program ended {elapsed:.0f} s into the soak"
        samples.append(Sample(elapsed, ProcessFigures(pid),
                              x_resources.figures() if x_resources else None))
        if len(samples) >= 2:
            assert samples[-1].process.polls > samples[-2].process.polls, \
                f"playback stopped polling {elapsed:.0f} s into the soak"
        if elapsed >= SOAK_SECONDS:
            return samples
        time.sleep(max(0.0, started + len(samples) * SAMPLE_SECONDS - time.monotonic()))


def report(back_end, samples):
    """The figures, a line a minute (or a line a sample in a short soak)."""
    step = max(1, 60 // SAMPLE_SECONDS) if SOAK_SECONDS >= 180 else 1
    lines = [f"{back_end} soak, {SOAK_SECONDS} s, warm-up {WARM_UP_SECONDS} s:",
             "    time  RSS KiB  CPU %  polls/s  fds  X resources"]
    shown = samples[::step]
    if shown[-1] is not samples[-1]:
        shown.append(samples[-1])
    for before, after in zip([samples[0]] + shown[:-1], shown):
        span = after.seconds - before.seconds or 1
        cpu = 100 * (after.process.cpu_seconds - before.process.cpu_seconds) / span
        polls = (after.process.polls - before.process.polls) / span
        x = "" if after.x_resources is None else \
            " ".join(f"{k}={v}" for k, v in sorted(after.x_resources.items()))
        lines.append(f"  {after.seconds:6.0f}  {after.process.rss_kib:7d}  {cpu:5.1f}  "
                     f"{polls:7.1f}  {after.process.fds:3d}  {x}")
    print("\n".join(lines))


def work_per_poll(first, last):
    return (last.process.cpu_seconds - first.process.cpu_seconds) / \
        max(1, last.process.polls - first.process.polls)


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

    third = len(later) // 3
    early = work_per_poll(later[0], later[third])
    late = work_per_poll(later[-1 - third], later[-1])
    assert late <= WORK_PER_FRAME_GROWTH * early, \
        (f"the work per poll grew from {1e6 * early:.0f} to {1e6 * late:.0f} CPU "
         f"microseconds after the warm-up")


# The soaks ----------------------------------------------------------------------

def soak_in_window(request, start_spindles, work_dir):
    x = request.getfixturevalue("x_session")
    program = start_spindles(x.env, stdin=playback_input(work_dir))
    window = x.find_window(WINDOW_TITLE)
    resources = XResources(x.display, window)
    request.addfinalizer(resources.close)
    samples = soak(program.process.pid, program.running, resources)
    assert program.stderr() == "", f"unexpected messages: {program.stderr()!r}"
    return samples


def soak_in_terminal(request, work_dir):
    pane = request.getfixturevalue("pane")
    run = f"echo $$ > pid; exec {shlex.quote(pane.spindles)}"
    script = f"""
trap true INT TERM HUP
bash -c {shlex.quote(run)} < {shlex.quote(playback_input(work_dir))}
echo $? > status.part && mv status.part status
exec sleep 300
"""
    with open(pane.path("run.sh"), "w") as f:
        f.write(script)
    pane.start(f"bash {shlex.quote(pane.path('run.sh'))}")
    pane.wait_for_braille()
    return soak(pane.pid(), lambda: pane.read("status") is None)


@pytest.mark.slow
@pytest.mark.parametrize("back_end", ["window", "terminal"])
def test_playback_stays_steady(request, start_spindles, work_dir, soak_time_limit, back_end):
    if back_end == "window":
        samples = soak_in_window(request, start_spindles, work_dir)
    else:
        samples = soak_in_terminal(request, work_dir)
    report(back_end, samples)
    check_steady(samples)
