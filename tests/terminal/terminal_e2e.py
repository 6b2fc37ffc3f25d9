#!/usr/bin/env python3
"""End-to-end runs of spindles in a tmux pane, with no X display.

usage: terminal_e2e.py SPINDLES_BINARY CASE

Each run starts its own tmux server on a socket of its own and removes it and
its files afterwards. Every way out must leave the pane as it was: the main
screen back, the cursor visible, keypad mode off and the line settings
(`stty -g`) unchanged.
"""

import os
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

BRAILLE_DOTS = {chr(c) for c in range(0x2801, 0x2900)}
# Bytes of redirected input: enough cross-sections for dots to reach the
# screen, after which the program waits for more and the picture stays still.
DRAWING_BYTES = 360
SIGINT, SIGHUP, SIGTERM = 2, 1, 15
# Well inside CTest's timeout, so that a run that hangs still cleans up.
RUN_LIMIT_SECONDS = 100


class Failure(Exception):
    pass


def wait_for(what, condition, timeout=30.0, interval=0.1):
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out waiting for {what}")
        time.sleep(interval)


def braille_cells(lines):
    return [(row, col) for row, line in enumerate(lines)
            for col, ch in enumerate(line) if ch in BRAILLE_DOTS]


class Pane:
    """A tmux server with one pane, and a scratch folder for the run's files."""

    def __init__(self, case, width=80, height=24, term="tmux-256color"):
        self.folder = tempfile.mkdtemp(prefix=f"spindles-e2e-{case}-")
        self.socket = f"spindles-e2e-{case}-{os.getpid()}"
        self.width, self.height = width, height
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY", "TMUX", "TMUX_PANE")}
        self.env.update(LANG="C.UTF-8", LC_ALL="C.UTF-8", HOME=self.folder, PS1="$ ")
        self.config = os.path.join(self.folder, "tmux.conf")
        with open(self.config, "w") as config:
            config.write(f"set -g default-terminal {term}\nset -g history-limit 0\n")

    def path(self, name):
        return os.path.join(self.folder, name)

    def tmux(self, *args, check=True):
        result = subprocess.run(["tmux", "-L", self.socket, "-f", self.config, *args],
                                env=self.env, capture_output=True, text=True,
                                encoding="utf-8", errors="replace")
        if check and result.returncode != 0:
            raise Failure(f"tmux {' '.join(args)}: {result.stderr.strip()}")
        return result.stdout

    def start(self, command):
        self.tmux("new-session", "-d", "-s", "e2e", "-x", str(self.width), "-y",
                  str(self.height), "-c", self.folder, command)

    def close(self):
        socket_path = self.tmux("display-message", "-p", "#{socket_path}", check=False).strip()
        self.tmux("kill-server", check=False)
        if socket_path.endswith(self.socket):
            try:
                os.unlink(socket_path)
            except FileNotFoundError:
                pass
        shutil.rmtree(self.folder, ignore_errors=True)

    def lines(self):
        return self.tmux("capture-pane", "-p", "-t", "e2e").split("\n")

    def flag(self, name):
        return self.tmux("display-message", "-p", "-t", "e2e", "#{" + name + "}").strip()

    def keys(self, *keys):
        self.tmux("send-keys", "-t", "e2e", *keys)

    def read(self, name):
        try:
            with open(self.path(name)) as f:
                return f.read().strip()
        except FileNotFoundError:
            return None

    def wait_for_braille(self, timeout=30.0):
        return wait_for("braille on the pane", lambda: braille_cells(self.lines()), timeout)

    def wait_for_still_picture(self):
        """Braille that stays the same for half a second."""
        def still():
            first = braille_cells(self.lines())
            time.sleep(0.5)
            return first if first and braille_cells(self.lines()) == first else None
        return wait_for("a still picture", still)

    def wait_for_full_screen(self):
        wait_for("the full screen", lambda: self.flag("alternate_on") == "1" and
                 self.flag("cursor_flag") == "0")


def run_script(pane, spindles, input_source=None, extra_env=""):
    """The pane's shell script: notes the line settings, runs spindles (its pid in `pid`), then notes its status and
    the line settings again and stays open for inspection."""
    run = f"{extra_env} exec {shlex.quote(spindles)}"
    program = f"bash -c {shlex.quote('echo $$ > pid; ' + run)}"
    if input_source:
        # Input from a process substitution: the status is the program's as
        # soon as it ends, and the input does not end on the pane's Ctrl+C.
        feeder = f"trap '' INT TERM HUP; {input_source}"
        program = f"{program} < <(bash -c {shlex.quote(feeder)})"
    script = f"""
trap true INT TERM HUP
stty -g > before
{program}
echo $? > status.part && mv status.part status
stty -g > after
exec sleep 300
"""
    path = pane.path("run.sh")
    with open(path, "w") as f:
        f.write(script)
    pane.start(f"bash {shlex.quote(path)}")


def still_drawing_input(seconds):
    """Redirected input that feeds the drawing for a while, then holds the
    picture still for `seconds`, then ends."""
    return f"{{ head -c {DRAWING_BYTES} /dev/zero | tr '\\0' x; sleep {seconds}; }}"


def wait_for_status(pane, timeout=30.0):
    return int(wait_for("the exit status", lambda: pane.read("status"), timeout))


def check_restored(pane, status, expected_status):
    if status != expected_status:
        raise Failure(f"exit status {status}, expected {expected_status}")
    wait_for("the line settings after the run", lambda: pane.read("after"))
    if pane.read("before") != pane.read("after"):
        raise Failure(f"line settings changed:\n{pane.read('before')}\n{pane.read('after')}")
    for flag, expected in (("alternate_on", "0"), ("cursor_flag", "1"),
                           ("keypad_cursor_flag", "0")):
        if pane.flag(flag) != expected:
            raise Failure(f"after the run {flag} is {pane.flag(flag)}, expected {expected}")
    # The program cleared the main screen at start, as the text mode does;
    # its picture must be gone with the alternate screen.
    if braille_cells(pane.lines()):
        raise Failure("the picture is still on the pane after the run")


def press_until_ended(pane, key, timeout=20.0):
    """Some keys act only when a particular poll of a frame takes them, so
    press again until the program has ended."""
    deadline = time.monotonic() + timeout
    while pane.read("status") is None:
        if time.monotonic() > deadline:
            raise Failure(f"{key} did not end the program")
        pane.keys(key)
        time.sleep(0.15)


# --- Cases --------------------------------------------------------------------

def case_enter_then_escape(pane, spindles):
    run_script(pane, spindles)
    pane.wait_for_braille()
    pane.keys("Enter")  # ends the drawing; playback shows the pages drawn
    time.sleep(0.5)
    if pane.read("status") is not None:
        raise Failure("Enter during the drawing ended the program")
    pane.wait_for_braille(timeout=5)
    press_until_ended(pane, "Escape")
    check_restored(pane, wait_for_status(pane), 0)


def case_enter_then_enter(pane, spindles):
    run_script(pane, spindles)
    pane.wait_for_full_screen()
    pane.keys("Enter")
    time.sleep(0.3)
    press_until_ended(pane, "Enter")
    check_restored(pane, wait_for_status(pane), 0)


def case_end_of_piped_input(pane, spindles):
    run_script(pane, spindles, input_source=still_drawing_input(2))
    pane.wait_for_braille()
    check_restored(pane, wait_for_status(pane), 0)


def signal_case(signal_number, by_key=None, input_source=None):
    def case(pane, spindles):
        run_script(pane, spindles, input_source=input_source)
        pane.wait_for_full_screen()
        time.sleep(0.3)
        if by_key:
            pane.keys(by_key)
        else:
            os.kill(int(wait_for("the pid", lambda: pane.read("pid"))), signal_number)
        check_restored(pane, wait_for_status(pane, timeout=10), 128 + signal_number)
    return case


def fatal_path_case(term):
    """A terminal that cannot show the picture: the fatal path, on the main
    screen, a key, then status 1."""
    return lambda pane, spindles: fatal_path(pane, spindles, term)


def fatal_path(pane, spindles, term):
    run_script(pane, spindles, extra_env=f"TERM={term}")
    wait_for("the fatal message", lambda: any(
        "Hit any key to return to system" in line for line in pane.lines()))
    if not any("Illegal function call" in line for line in pane.lines()):
        raise Failure("no 'Illegal function call' on the pane")
    pane.keys("x")
    check_restored(pane, wait_for_status(pane), 1)


def case_resize_redraws(pane, spindles):
    run_script(pane, spindles, input_source=still_drawing_input(60))
    # Once the picture is still, only a redraw can change it.
    before = pane.wait_for_still_picture()
    pane.tmux("resize-window", "-t", "e2e", "-x", "160", "-y", "48")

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
    wait_for(f"the picture at the new size, its edges near {expected}", redrawn, timeout=10)
    pane.tmux("resize-window", "-t", "e2e", "-x", "80", "-y", "24")
    wait_for("the picture at the first size again",
             lambda: braille_cells(pane.lines()) == before, timeout=10)
    os.kill(int(pane.read("pid")), SIGTERM)
    check_restored(pane, wait_for_status(pane, timeout=10), 128 + SIGTERM)


def case_suspend_and_resume(pane, spindles):
    pane.start("bash --norc --noprofile -i")
    wait_for("the prompt", lambda: any(line.rstrip().endswith(("$", "#")) for line in pane.lines()))
    pane.keys("stty -g > before", "Enter")
    wait_for("the line settings", lambda: pane.read("before"))
    # Both ends of the pipeline note their pid, to be ended one by one: a
    # Ctrl+C would end the input too, and its end could win over the signal.
    feeder = f"{{ echo $BASHPID > feeder; head -c {DRAWING_BYTES} /dev/zero | tr '\\0' x; exec sleep 120; }}"
    program = f"bash -c {shlex.quote('echo $$ > pid; exec env -u DISPLAY ' + shlex.quote(spindles))}"
    pane.keys(f"{feeder} | {program}", "Enter")
    picture = pane.wait_for_still_picture()

    pane.keys("C-z")
    wait_for("the job to stop", lambda: any("Stopped" in line for line in pane.lines()))
    if pane.flag("alternate_on") != "0" or pane.flag("cursor_flag") != "1":
        raise Failure("while stopped the terminal is still in full screen")
    pane.keys("stty -g > stopped", "Enter")
    wait_for("the line settings while stopped", lambda: pane.read("stopped"))
    if pane.read("stopped") != pane.read("before"):
        raise Failure("line settings while stopped differ from those before")

    pane.keys("fg", "Enter")
    pane.wait_for_full_screen()
    wait_for("the picture redrawn", lambda: braille_cells(pane.lines()) == picture, timeout=10)

    pid = int(pane.read("pid"))
    os.kill(pid, SIGTERM)
    wait_for("the program to end", lambda: not os.path.exists(f"/proc/{pid}"))
    os.kill(int(pane.read("feeder")), SIGTERM)
    wait_for("the prompt after the run", lambda: pane.flag("alternate_on") == "0")
    pane.keys("echo $? > status; stty -g > after", "Enter")
    check_restored(pane, wait_for_status(pane), 128 + SIGTERM)


def case_braille_in_c_locale(pane, spindles):
    run_script(pane, spindles, extra_env="LC_ALL=C LANG=C")
    pane.wait_for_braille()
    pane.keys("C-c")
    check_restored(pane, wait_for_status(pane), 128 + SIGINT)


def case_no_alternate_screen(pane, spindles):
    """The Linux console's terminal description has no alternate screen: the
    picture is drawn on the main screen and cleared away at the end."""
    run_script(pane, spindles, extra_env="TERM=linux")
    pane.wait_for_braille()
    pane.keys("C-c")
    check_restored(pane, wait_for_status(pane), 128 + SIGINT)


def case_eight_colour_terminal(pane, spindles):
    run_script(pane, spindles)
    pane.wait_for_braille()
    coloured = pane.tmux("capture-pane", "-p", "-e", "-t", "e2e")
    # Light blue on a terminal of eight colours: blue, bold for bright.
    if "\x1b[1m" not in coloured or "\x1b[34m" not in coloured:
        raise Failure("no bold blue dots: " + repr(coloured[:300]))
    pane.keys("C-c")
    check_restored(pane, wait_for_status(pane), 128 + SIGINT)


def case_sixteen_colour_terminal(pane, spindles):
    run_script(pane, spindles)
    pane.wait_for_braille()
    coloured = pane.tmux("capture-pane", "-p", "-e", "-t", "e2e")
    if "\x1b[94m" not in coloured:  # bright blue
        raise Failure("no bright blue dots: " + repr(coloured[:300]))
    pane.keys("C-c")
    check_restored(pane, wait_for_status(pane), 128 + SIGINT)


def case_stdout_not_a_terminal(spindles):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    result = subprocess.run([spindles], stdin=subprocess.DEVNULL, capture_output=True,
                            env=env, timeout=20)
    if result.returncode != 1:
        raise Failure(f"exit status {result.returncode}, expected 1")
    if result.stdout:
        raise Failure(f"wrote to a standard output that is no terminal: {result.stdout[:80]!r}")
    if b"Illegal function call" not in result.stderr:
        raise Failure(f"no fatal message: {result.stderr!r}")


CASES = {
    "enter_then_escape": (case_enter_then_escape, {}),
    "enter_then_enter": (case_enter_then_enter, {}),
    "end_of_piped_input": (case_end_of_piped_input, {}),
    "sigterm": (signal_case(SIGTERM), {}),
    "sighup": (signal_case(SIGHUP), {}),
    "ctrl_c": (signal_case(SIGINT, by_key="C-c"), {}),
    "sigterm_while_waiting_for_input": (
        signal_case(SIGTERM, input_source="exec sleep 60"), {}),
    "ctrl_c_while_waiting_for_input": (
        signal_case(SIGINT, by_key="C-c", input_source="exec sleep 60"), {}),
    "fatal_path_unknown_terminal": (fatal_path_case("no-such-terminal"), {}),
    "fatal_path_dumb_terminal": (fatal_path_case("dumb"), {}),
    "resize_redraws": (case_resize_redraws, {}),
    "suspend_and_resume": (case_suspend_and_resume, {}),
    "braille_in_c_locale": (case_braille_in_c_locale, {}),
    "no_alternate_screen": (case_no_alternate_screen, {}),
    "eight_colour_terminal": (case_eight_colour_terminal, {"term": "screen"}),
    "sixteen_colour_terminal": (case_sixteen_colour_terminal, {"term": "tmux-256color"}),
}


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    spindles, case = os.path.abspath(sys.argv[1]), sys.argv[2]

    def out_of_time(_signal, _frame):
        raise Failure(f"still running after {RUN_LIMIT_SECONDS} s")
    signal.signal(signal.SIGALRM, out_of_time)
    signal.alarm(RUN_LIMIT_SECONDS)
    try:
        if case == "stdout_not_a_terminal":
            case_stdout_not_a_terminal(spindles)
        else:
            run, pane_options = CASES[case]
            pane = Pane(case, **pane_options)
            try:
                run(pane, spindles)
            except Failure:
                print("pane at failure:\n" + "\n".join(pane.lines()), file=sys.stderr)
                raise
            finally:
                pane.close()
    except Failure as failure:
        print(f"FAIL {case}: {failure}", file=sys.stderr)
        return 1
    print(f"ok {case}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
