"""The program on a host short of something ordinary: a stack limit as small
as the one `ls` and `python3` run under (128 KiB), for every way it runs, and
a standard output that is closed or full, which must not pass for success."""

import os
import resource
import shlex
import subprocess
import time

import pytest

from harness import (EXIT_FATAL, EXIT_OK, FATAL_LINES, NO_DISPLAY_LINE, WINDOW_TITLE,
                     die_with_parent, without_display)

SMALL_STACK = 128 * 1024


def with_a_small_stack():
    resource.setrlimit(resource.RLIMIT_STACK, (SMALL_STACK, SMALL_STACK))
    die_with_parent()


def run_with_a_small_stack(spindles, args, env, input_bytes=b""):
    return subprocess.run([spindles, *args], input=input_bytes, capture_output=True, env=env,
                          timeout=60, preexec_fn=with_a_small_stack)


@pytest.mark.parametrize("args, start", [
    pytest.param(["--help"], "Usage: spindles ", id="help"),
    pytest.param(["--version"], "spindles ", id="version"),
    # The self-test's run in memory holds the eight pages too.
    pytest.param(["--self-test"], "spindles: self-test passed: ", id="self_test"),
])
def test_a_small_stack_describes_the_program(spindles, args, start):
    run = run_with_a_small_stack(spindles, args, dict(os.environ))
    assert run.returncode == EXIT_OK, f"status {run.returncode}: {run.stderr!r}"
    assert run.stdout.decode().startswith(start)


def test_a_small_stack_takes_the_fatal_path(spindles):
    run = run_with_a_small_stack(spindles, [], without_display(os.environ))
    message = run.stderr.decode()
    assert run.returncode == EXIT_FATAL, f"status {run.returncode}: {message!r}"
    for line in (FATAL_LINES[0], NO_DISPLAY_LINE, FATAL_LINES[1]):
        assert line in message, f"{line!r} missing from {message!r}"


def test_a_small_stack_plays_in_the_window(spindles, x_session):
    process = subprocess.Popen([spindles, "--window"], stdin=subprocess.PIPE,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                               env=x_session.env, start_new_session=True,
                               preexec_fn=with_a_small_stack)
    try:
        x_session.find_window(WINDOW_TITLE)
        # Enter skips the drawing, Esc ends playback at its first poll.
        process.stdin.write(b"\r\x1b")
        process.stdin.close()
        status = process.wait(timeout=30)
        assert status == EXIT_OK, f"status {status}: {process.stderr.read()!r}"
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        process.stderr.close()


def test_a_small_stack_plays_in_the_terminal(pane):
    pane.run_spindles(extra_env=f"ulimit -s {SMALL_STACK // 1024};")
    pane.wait_for_full_screen()
    pane.keys("Enter")
    time.sleep(0.3)
    pane.press_until_ended("Escape")
    assert pane.status() == EXIT_OK


@pytest.mark.parametrize("args", [
    pytest.param(["--version"], id="version"),
    pytest.param(["--help"], id="help"),
    pytest.param(["--self-test"], id="self_test"),
])
@pytest.mark.parametrize("output, error", [
    # Closed before the program starts, its text would go nowhere.
    pytest.param("closed", "Bad file descriptor", id="closed"),
    pytest.param("/dev/full", "No space left on device", id="full"),
])
def test_text_that_cannot_be_written_is_a_failure(spindles, args, output, error):
    if output == "closed":
        command = shlex.join([spindles, *args]) + " >&-"
    else:
        command = shlex.join([spindles, *args]) + f" > {output}"
    run = subprocess.run(["bash", "-c", command], capture_output=True, timeout=30,
                         preexec_fn=die_with_parent)
    message = run.stderr.decode()
    assert run.returncode == EXIT_FATAL, f"status {run.returncode}: {message!r}"
    assert message == f"spindles: write error: {error}\n"
