"""The real program in a tmux pane, with no X display. Every way out must
leave the pane as it was: the main screen back, the cursor visible, keypad
mode off and the line settings (`stty -g`) unchanged."""

import os
import shlex
import signal
import subprocess
import time

import pytest

from harness import (DRAWING_BYTES, EXIT_FATAL, EXIT_OK, FATAL_LINES, FILLER, TimedOut,
                     braille_cells, exit_after_signal, pause_off_the_beat,
                     slow_playback_with_left_arrows, wait_until, without_display)
from terminal_writes import TerminalRun


def still_drawing_input(seconds):
    """Redirected input that feeds the drawing, then holds the picture still
    for `seconds`, then ends."""
    return (f"{{ head -c {DRAWING_BYTES} /dev/zero | tr '\\0' {FILLER.decode()}; "
            f"sleep {seconds}; }}")


# How long tmux may take to show the last of what a program wrote.
PANE_CATCHES_UP_SECONDS = 5


def assert_restored(pane, status, expected_status):
    assert status == expected_status, f"exit status {status}, expected {expected_status}"
    wait_until("the line settings after the run", lambda: pane.read("after"))
    assert pane.read("before") == pane.read("after"), \
        f"line settings changed:\n{pane.read('before')}\n{pane.read('after')}"
    # tmux reads the program's last bytes in its own time, possibly after
    # the status is written: what the pane shows is awaited a little, and a
    # pane left broken still fails.
    for flag, expected in (("alternate_on", "0"), ("cursor_flag", "1"),
                           ("keypad_cursor_flag", "0")):
        try:
            wait_until(f"{flag} to be {expected}", lambda: pane.flag(flag) == expected,
                       PANE_CATCHES_UP_SECONDS, interval=0.05)
        except TimedOut:
            raise AssertionError(
                f"after the run {flag} is {pane.flag(flag)}, expected {expected}") from None
    # The picture must be gone with the alternate screen, or cleared away
    # where the terminal has none.
    try:
        wait_until("the picture to be gone", lambda: not braille_cells(pane.lines()),
                   PANE_CATCHES_UP_SECONDS, interval=0.05)
    except TimedOut:
        raise AssertionError("the picture is still on the pane after the run") from None


# Keys and the end of input ------------------------------------------------------

def test_enter_then_escape(pane):
    pane.run_spindles()
    pane.wait_for_braille()
    pane.keys("Enter")  # ends the drawing; playback shows the pages drawn
    time.sleep(0.5)
    assert pane.read("status") is None, "Enter during the drawing ended the program"
    pane.wait_for_braille(timeout=5)
    pane.press_until_ended("Escape")
    assert_restored(pane, pane.status(), EXIT_OK)


def test_enter_then_enter(pane):
    # The first Enter early in the drawing, before its dots.
    pane.run_spindles()
    pane.wait_for_full_screen()
    pane.keys("Enter")
    time.sleep(0.3)
    pane.press_until_ended("Enter")
    assert_restored(pane, pane.status(), EXIT_OK)


def test_end_of_piped_input(pane):
    pane.run_spindles(input_source=still_drawing_input(2))
    pane.wait_for_braille()
    assert_restored(pane, pane.status(), EXIT_OK)


# Signals ------------------------------------------------------------------------

NO_INPUT_YET = "exec sleep 60"


@pytest.mark.parametrize("number, key, input_source", [
    pytest.param(signal.SIGTERM, None, None, id="sigterm"),
    pytest.param(signal.SIGHUP, None, None, id="sighup"),
    pytest.param(signal.SIGINT, "C-c", None, id="ctrl_c"),
    pytest.param(signal.SIGTERM, None, NO_INPUT_YET, id="sigterm_while_waiting_for_input"),
    pytest.param(signal.SIGINT, "C-c", NO_INPUT_YET, id="ctrl_c_while_waiting_for_input"),
])
def test_signal_restores(pane, number, key, input_source):
    # The terminal is put back, and then the signal itself ends the process,
    # so that whatever started it knows it was killed (an exit with 128 + n
    # shows the same `$?` but is no death by a signal).
    pane.run_spindles(input_source=input_source, report_ending=True)
    pane.wait_for_full_screen()
    time.sleep(0.3)
    if key:
        pane.keys(key)
    else:
        os.kill(pane.pid(), number)
    assert_restored(pane, pane.status(timeout=10), exit_after_signal(number))
    assert pane.read("ending") == f"signal {number}"


@pytest.mark.parametrize("command", [
    pytest.param("{spindles}; echo continued > continued", id="a_script"),
    pytest.param("for i in 1 2 3; do {spindles}; done; echo continued > continued",
                 id="a_loop"),
])
def test_ctrl_c_stops_what_ran_the_program(pane, command):
    # A shell goes on after a command that exits, even with 130; one that
    # Ctrl+C killed stops the shell too.
    script = command.format(spindles=shlex.quote(pane.spindles))
    pane.run_noting(f"bash -c {shlex.quote(script)}", first="trap true INT TERM HUP")
    pane.wait_for_full_screen()
    pane.wait_for_braille()
    pane.keys("C-c")
    assert_restored(pane, pane.status(timeout=10), exit_after_signal(signal.SIGINT))
    assert pane.read("continued") is None, "the shell went on after Ctrl+C"


# Terminals ----------------------------------------------------------------------

NO_WINDOW = "in select_screen: no display: neither DISPLAY nor WAYLAND_DISPLAY is set; "


@pytest.mark.parametrize("extra_env, option, place", [
    pytest.param("TERM=dumb", "",
                 NO_WINDOW + 'no terminal: the terminal type "dumb" cannot place the cursor',
                 id="dumb"),
    pytest.param("TERM=no-such-terminal", "",
                 NO_WINDOW + 'no terminal: the terminal type "no-such-terminal" is unknown',
                 id="unknown_term"),
    # Before, --terminal said it "cannot place the cursor".
    pytest.param("TERM=no-such-terminal", "--terminal",
                 'in select_screen: no terminal: the terminal type "no-such-terminal" is unknown',
                 id="unknown_term_terminal_only"),
    pytest.param("unset TERM;", "--terminal", "in select_screen: no terminal: TERM is not set",
                 id="no_term"),
    # Before, "it cannot place the cursor".
    pytest.param("ulimit -n 4;", "",
                 NO_WINDOW + "no terminal: it cannot be set up: too many open files",
                 id="too_many_open_files"),
])
def test_unusable_terminal_takes_the_fatal_path(pane, extra_env, option, place):
    # The fatal path, naming every reason the choice fell through, on the
    # main screen; a key, then status 1. Standard error goes to its file
    # first, while the shell has a descriptor to spare.
    pane.run_spindles(extra_env=f"exec 2> stderr; {extra_env}", redirections=option)
    wait_until("the fatal message", lambda: FATAL_LINES[1] in (pane.read("stderr") or ""))
    assert pane.read("stderr").split("\n") == [FATAL_LINES[0], place, FATAL_LINES[1]]
    pane.keys("x")
    assert_restored(pane, pane.status(), EXIT_FATAL)


@pytest.mark.parametrize("extra_env", [
    pytest.param("LC_ALL=C LANG=C", id="c_locale"),
    # The Linux console's terminal description has no alternate screen: the
    # picture is drawn on the main screen and cleared away at the end.
    pytest.param("TERM=linux", id="no_alternate_screen"),
])
def test_braille_shows_and_ctrl_c_restores(pane, extra_env):
    pane.run_spindles(extra_env=extra_env)
    pane.wait_for_braille()
    pane.keys("C-c")
    assert_restored(pane, pane.status(), exit_after_signal(signal.SIGINT))


@pytest.mark.parametrize("term, sequences", [
    # Light blue on a terminal of eight colours: blue, bold for bright.
    pytest.param("screen", ["\x1b[1m", "\x1b[34m"], id="eight_colours"),
    pytest.param("tmux-256color", ["\x1b[94m"], id="sixteen_colours"),
])
def test_dots_are_light_blue(open_pane, term, sequences):
    pane = open_pane(term=term)
    pane.run_spindles()
    pane.wait_for_braille()
    coloured = pane.coloured()
    for sequence in sequences:
        assert sequence in coloured, f"no {sequence!r} in {coloured[:300]!r}"
    pane.keys("C-c")
    assert_restored(pane, pane.status(), exit_after_signal(signal.SIGINT))


# Redrawing ----------------------------------------------------------------------

def test_resize_redraws(pane):
    pane.run_spindles(input_source=still_drawing_input(60))
    # Once the picture is still, only a redraw can change it.
    before = pane.wait_for_still_picture()
    pane.resize(160, 48)

    # At 80 x 24 the 4:3 picture is 64 x 24 cells from column 8; at 160 x 48
    # it is 128 x 48 from column 16: every dot lands twice as far out.
    def expected_place(row, column):
        return 2 * row, 16 + 2 * (column - 8)

    def edges(cells):
        return [(edge(r for r, _ in cells), edge(c for _, c in cells)) for edge in (min, max)]
    expected = [expected_place(row, column) for row, column in edges(before)]

    def redrawn():
        cells = braille_cells(pane.lines())
        time.sleep(0.3)
        if not cells or braille_cells(pane.lines()) != cells:
            return None
        close = all(abs(got[0] - want[0]) <= 2 and abs(got[1] - want[1]) <= 2
                    for got, want in zip(edges(cells), expected))
        return cells if close else None
    wait_until(f"the picture at the new size, its edges near {expected}", redrawn, timeout=10)
    pane.resize(80, 24)
    wait_until("the picture at the first size again",
               lambda: braille_cells(pane.lines()) == before, timeout=10)
    os.kill(pane.pid(), signal.SIGTERM)
    assert_restored(pane, pane.status(timeout=10), exit_after_signal(signal.SIGTERM))


def test_suspend_and_resume(pane):
    pane.start_shell()
    # Both ends of the pipeline note their pid, to be ended one by one: a
    # Ctrl+C would end the input too, and its end could win over the signal.
    feeder = (f"{{ echo $BASHPID > feeder; head -c {DRAWING_BYTES} /dev/zero | "
              f"tr '\\0' {FILLER.decode()}; exec sleep 120; }}")
    program = ("bash -c "
               + shlex.quote("echo $$ > pid; exec env -u DISPLAY " + shlex.quote(pane.spindles)))
    pane.keys(f"{feeder} | {program}", "Enter")
    picture = pane.wait_for_still_picture()

    pane.keys("C-z")
    wait_until("the job to stop", lambda: any("Stopped" in line for line in pane.lines()))
    assert pane.flag("alternate_on") == "0" and pane.flag("cursor_flag") == "1", \
        "while stopped the terminal is still in full screen"
    pane.keys("stty -g > stopped", "Enter")
    wait_until("the line settings while stopped", lambda: pane.read("stopped"))
    assert pane.read("stopped") == pane.read("before"), \
        "line settings while stopped differ from those before"

    pane.keys("fg", "Enter")
    pane.wait_for_full_screen()
    wait_until("the picture redrawn", lambda: braille_cells(pane.lines()) == picture, timeout=10)

    pid = pane.pid()
    os.kill(pid, signal.SIGTERM)
    wait_until("the program to end", lambda: not os.path.exists(f"/proc/{pid}"))
    os.kill(int(pane.read("feeder")), signal.SIGTERM)
    wait_until("the prompt after the run", lambda: pane.flag("alternate_on") == "0")
    pane.keys("echo $? > status; stty -g > after", "Enter")
    assert_restored(pane, pane.status(), exit_after_signal(signal.SIGTERM))


# No terminal ----------------------------------------------------------------------

def test_left_arrows_slow_playback_by_whole_refreshes(spindles):
    # The terminal keeps a 60 Hz beat, and a frame whose count-down outlasts
    # a refresh lasts the next whole number of them, as in the window. Its
    # frames are timed by its writes, on a terminal of the test's own.
    with TerminalRun(spindles, 120, 40) as run:
        # Only a page change that changes cells writes anything: the drawing
        # first puts dots on every page, a few seconds in.
        def drawing_every_step():
            times = run.writes.times()
            return len([t for t in times if t >= times[-1] - 1000]) >= 50 if times else False
        wait_until("the drawing's steps on the terminal", drawing_every_step, 30)
        run.press("enter")
        time.sleep(1.0)
        pressed, n = slow_playback_with_left_arrows(lambda: run.press("left"), run.writes.times,
                                                    run.running)
        print(f"after {pressed} Left arrows: {60 / n:.1f} frames a second, {n} refreshes each")
        # An Esc typed during the idle time holds that frame's read for the
        # terminal's 25 ms wait for the rest of a key's sequence, which can
        # push the frame past its beat; with pauses spread over less than a
        # frame, the presses then kept falling in the idle time, where the
        # look that follows drops them (one run in twenty on a busy machine,
        # all 80 presses lost). Pauses spread over two slowed frames give
        # each press its share of the frame's first look.
        for _ in range(80):
            if not run.running():
                break
            run.press("esc")
            time.sleep(pause_off_the_beat(0.15, spread=0.1))
        assert run.program.wait(5) == EXIT_OK


def test_stdout_not_a_terminal(spindles):
    result = subprocess.run([spindles], stdin=subprocess.DEVNULL, capture_output=True,
                            env=without_display(os.environ), timeout=20)
    assert result.returncode == EXIT_FATAL, \
        f"exit status {result.returncode}, expected {EXIT_FATAL}"
    assert not result.stdout, \
        f"wrote to a standard output that is no terminal: {result.stdout[:80]!r}"
    assert FATAL_LINES[0].encode() in result.stderr, f"no fatal message: {result.stderr!r}"
