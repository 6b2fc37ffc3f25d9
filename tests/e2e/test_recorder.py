"""`spindles --record` as a user runs it: no display and no waiting, keys
from redirected input or none, one line for what cannot be done, nothing
left under the file's name by a run that did not end whole, and the README's
picture still what the program writes."""

import filecmp
import os
import signal
import subprocess
import time

import pytest

from harness import die_with_parent, wait_until
from recording import (README, README_LOOP, README_LOOP_OPTIONS, environment_without_a_display,
                       pngcheck, run_spindles)


def test_the_readme_opens_with_the_loop_the_program_writes(spindles, work_dir):
    with open(README, encoding="utf-8") as f:
        lines = [line for line in f.read().splitlines() if line.strip()]
    assert lines[0] == "# spindles"
    assert lines[1].startswith("![") and lines[1].endswith("](docs/spindles.png)"), lines[1]

    written = os.path.join(work_dir, "spindles.png")
    ended = run_spindles(spindles, [f"--record={written}", *README_LOOP_OPTIONS])
    assert (ended.status, ended.stderr) == (0, "")
    assert filecmp.cmp(written, README_LOOP, shallow=False), (
        "docs/spindles.png is no longer what the program writes: make it again with "
        "`build/spindles --record=docs/spindles.png --loop` from a terminal")


def test_one_command_records_the_drawing_and_some_playback(spindles, work_dir):
    """With standard input a terminal there are no keys: the whole drawing
    and playback until the length, without a display, at once."""
    path = os.path.join(work_dir, "run.png")
    ended = run_spindles(spindles, ["--record", path])
    assert (ended.status, ended.stdout, ended.stderr) == (0, "", "")
    status, checked = pngcheck(path)
    assert status == 0, checked
    assert "1600x1200, 4-bit palette" in checked
    # The drawing's 41 s were not waited for.
    assert ended.seconds < 30
    assert os.listdir(work_dir) == ["run.png"]


def test_the_same_key_script_gives_the_same_file(spindles, work_dir):
    """Bytes of redirected input, one a key poll: Enter after 400 cross-
    sections, then a hundred polls of playback before the input ends."""
    script = b"x" * 399 + b"\r" + b"x" * 100
    files = []
    for run in range(2):
        path = os.path.join(work_dir, f"run{run}.png")
        ended = run_spindles(spindles, [f"--record={path}", "--size=320x200"], stdin=script)
        assert (ended.status, ended.stderr) == (0, "")
        files.append(path)
    assert filecmp.cmp(*files, shallow=False)
    status, checked = pngcheck(files[0])
    assert status == 0, checked
    assert "320x200, 4-bit palette" in checked


@pytest.mark.parametrize("where, reason", [
    ("missing/run.png", "No such file or directory"),
    (".", "Is a directory"),
], ids=["no_such_folder", "a_folder"])
def test_a_file_that_cannot_be_written_is_one_line_and_status_1(spindles, work_dir, where, reason):
    path = os.path.join(work_dir, where)
    ended = run_spindles(spindles, [f"--record={path}"], stdin=b"\r\r")
    assert ended.status == 1
    assert ended.stderr == f"spindles: cannot write {path}: {reason}\n"
    assert os.listdir(work_dir) == []


@pytest.mark.parametrize("arguments, line", [
    (["--loop"], "spindles: --loop needs --record"),
    (["--record=x.png", "--length=0"],
     "spindles: option '--length': '0' is not a number of seconds above 0"),
    (["--record=x.png", "--size=640x400"],
     "spindles: option '--size': '640x400' is not 1600x1200 or 320x200"),
    (["--terminal", "--length=5"], "spindles: --length is for the recorder, not --terminal"),
    (["--record"], "spindles: option '--record' needs a value"),
    (["--record=x.png", "--loop=yes"], "spindles: option '--loop' takes no value"),
], ids=["loop_alone", "no_length", "another_size", "for_another_back_end", "no_file",
        "a_value_for_loop"])
def test_a_refusal_is_one_line_and_status_2(spindles, work_dir, arguments, line):
    ended = subprocess.run([spindles, *arguments], cwd=work_dir, capture_output=True, text=True,
                           stdin=subprocess.DEVNULL, timeout=30)
    assert ended.returncode == 2
    assert ended.stderr.splitlines()[0] == line
    assert os.listdir(work_dir) == []


def test_a_loop_the_run_does_not_end_on_writes_nothing(spindles, work_dir):
    path = os.path.join(work_dir, "loop.png")
    ended = run_spindles(spindles, [f"--record={path}", "--loop"], stdin=b"x" * 500)
    assert ended.status == 1
    assert ended.stderr == ("spindles: the run did not end on a cycle of 6 pages shown twice at "
                            "one speed\n")
    assert os.listdir(work_dir) == []


@pytest.mark.parametrize("signal_number", [signal.SIGTERM, signal.SIGINT],
                         ids=["sigterm", "sigint"])
def test_an_interrupted_recording_leaves_nothing(spindles, work_dir, signal_number):
    """A day of playback takes far longer than the test: the signal comes
    while the file is being written beside its name."""
    path = os.path.join(work_dir, "day.png")
    master, terminal = os.openpty()
    try:
        process = subprocess.Popen([spindles, f"--record={path}", "--length=86400"],
                                   stdin=terminal, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL, env=environment_without_a_display(),
                                   start_new_session=True, preexec_fn=die_with_parent)
        os.close(terminal)
        wait_until("the file beside its name", lambda: os.listdir(work_dir), timeout=30)
        time.sleep(0.5)
        process.send_signal(signal_number)
        process.wait(timeout=30)
    finally:
        os.close(master)
    assert process.returncode == -signal_number
    assert os.listdir(work_dir) == []
