"""Whole runs of the real program on a regular file of standard input, in the
window and in the terminal: the run ends with status 0, having read exactly
the bytes the model of where a run ends says (spindles_input_end), one a
poll, and nothing beyond.

The test opens the file and hands that open file to the program as its
standard input, so the program's reads move an offset the test can see once
the run is over: a run that read ahead, read a byte twice or stopped early
leaves it elsewhere, and the rest of the file stays for the next reader."""

import hashlib
import os
import shlex
import time

import pytest

from harness import EXIT_OK
from stdin_hand_off import StdinHandOff

# One page step of the drawing, and one frame of playback (two polls), are
# shown for a 60 Hz refresh each, in the window and in the terminal alike.
REFRESH_RATE = 60

KIB = 1 << 10
MIB = 1 << 20


class Input:
    def __init__(self, name, make):
        self.name = name
        self.make = make


def random_input(size, variant, label):
    """Bytes of every value, the same for a size and variant on every machine."""
    return Input(f"random_{label}_variant_{variant}",
                 lambda: hashlib.shake_256(f"spindles input {size} {variant}".encode())
                 .digest(size))


# Runs on random bytes are short whatever the size: an Enter soon ends the
# drawing, and an Esc or Enter at the poll that takes it ends playback. The
# rows together reach every way a run ends (test_the_inputs_reach_every_end).
INPUTS = [
    random_input(0, 1, "empty"),
    random_input(1, 1, "1_byte"),
    random_input(100, 1, "100_bytes"),
    random_input(300, 1, "300_bytes"),
    random_input(300, 2, "300_bytes"),
    random_input(4 * KIB, 1, "4KiB"),
    random_input(4 * KIB, 3, "4KiB"),
    random_input(MIB, 1, "1MiB"),
    random_input(MIB, 3, "1MiB"),
    random_input(MIB, 4, "1MiB"),
    random_input(10 * MIB, 1, "10MiB"),
    random_input(10 * MIB, 2, "10MiB"),
    random_input(10 * MIB, 3, "10MiB"),
    Input("nul_and_ff", lambda: b"\x00\xff" * 60),
    # Enter as byte 14 ends the drawing; Esc as byte 28 is a frame's
    # second poll, and so does nothing.
    Input("every_byte_value", lambda: bytes(range(256))),
    Input("a_megabyte", lambda: hashlib.shake_256(b"spindles window").digest(MIB)),
]

BACK_ENDS = ["window", "terminal"]


def write_input(work_dir, data):
    path = os.path.join(work_dir, "input")
    with open(path, "wb") as f:
        f.write(data)
    return path


def run_seconds(bytes_read, frames):
    """How long the run takes on the screen: a refresh for each poll of the
    drawing and for each frame."""
    drawing_polls = bytes_read - 2 * frames if frames else bytes_read
    return (drawing_polls + frames) / REFRESH_RATE


def run_in_window(request, start_spindles, fd, seconds):
    x = request.getfixturevalue("x_session")
    program = start_spindles(x.env, stdin=fd)
    status = program.wait(3 * seconds + 30)
    assert program.stderr() == "", f"unexpected messages: {program.stderr()!r}"
    return status


def run_in_terminal(request, fd, seconds):
    pane = request.getfixturevalue("pane")
    hand_off = StdinHandOff(fd)
    request.addfinalizer(hand_off.close)
    program = hand_off.command(pane.spindles)
    script = f"""
trap true INT TERM HUP
{program}
echo $? > status.part && mv status.part status
exec sleep 300
"""
    with open(pane.path("run.sh"), "w") as f:
        f.write(script)
    pane.start(f"bash {shlex.quote(pane.path('run.sh'))}")
    hand_off.hand_over(30)
    return pane.status(timeout=3 * seconds + 30)


@pytest.mark.parametrize("back_end, given", [
    pytest.param(back_end, given, id=f"{back_end}-{given.name}")
    for back_end in BACK_ENDS for given in INPUTS
])
def test_reads_what_the_model_says(request, start_spindles, input_end, work_dir, back_end,
                                   given):
    data = given.make()
    path = write_input(work_dir, data)
    bytes_read, why, frames = input_end(path)
    seconds = run_seconds(bytes_read, frames)
    fd = os.open(path, os.O_RDONLY)
    try:
        started = time.monotonic()
        if back_end == "window":
            status = run_in_window(request, start_spindles, fd, seconds)
        else:
            status = run_in_terminal(request, fd, seconds)
        elapsed = time.monotonic() - started
        offset = os.lseek(fd, 0, os.SEEK_CUR)
    finally:
        os.close(fd)
    print(f"{len(data)} bytes: the model says {why} after {bytes_read} bytes, {frames} "
          f"frames; the run took {elapsed:.1f} s")
    assert status == EXIT_OK, f"status {status}; the model says {why} after {bytes_read} bytes"
    assert offset == bytes_read, \
        (f"the program read {offset} of {len(data)} bytes; the model says {why} after "
         f"{bytes_read}, with {frames} frames of playback")


def test_the_inputs_reach_every_end(input_end, work_dir):
    # Each way a run ends, and the end of input in the drawing and in
    # playback apart, with the rest of the file left unread.
    ends = set()
    for given in INPUTS:
        data = given.make()
        bytes_read, why, frames = input_end(write_input(work_dir, data))
        ends.add((why, frames > 0, bytes_read < len(data)))
    expected = {("end of input", False, False), ("end of input", True, False),
                ("Esc", True, True), ("Enter", True, True)}
    assert expected <= ends, f"no input ends as {expected - ends}"
