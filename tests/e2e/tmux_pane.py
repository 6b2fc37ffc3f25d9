"""A private tmux pane for the tests to run the program in on a terminal: a
tmux server on a socket of its own, the shell in the pane, what the pane
shows, and the files its scripts note the program's end in.

Closing a pane ends everything run in it, then its tmux server, and removes
its socket."""

import itertools
import os
import shlex
import signal
import subprocess
import time

from harness import braille_cells, session_processes, wait_until

# Runs a program in a pane and notes whether a signal ended it.
REPORT_ENDING = os.path.join(os.path.dirname(os.path.abspath(__file__)), "report_ending.py")

_panes = itertools.count()


def kill_session(session):
    """Kills every process of a session other than this one's. While any of
    them is left, no new process can take the session's number."""
    if session == os.getsid(0):
        return
    for pid in session_processes(session):
        try:
            os.kill(pid, signal.SIGKILL)
        except (ProcessLookupError, PermissionError):
            pass


class Pane:
    """A tmux server on a socket of its own in `folder` (`tmux -S`, so that
    nothing is left in tmux's folder under /tmp), with one pane whose shell
    runs in `folder`."""

    def __init__(self, spindles, folder, width=80, height=24, term="tmux-256color"):
        self.spindles = spindles
        self.folder = folder
        self.socket = os.path.join(folder, f"tmux-{next(_panes)}.socket")
        self.width, self.height = width, height
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("DISPLAY", "WAYLAND_DISPLAY", "TMUX", "TMUX_PANE")}
        self.env.update(LANG="C.UTF-8", LC_ALL="C.UTF-8", HOME=folder, PS1="$ ")
        # The pane's session, noted when the server is killed under it.
        self.orphaned_session = None
        self.config = self.path("tmux.conf")
        with open(self.config, "w") as config:
            config.write(f"set -g default-terminal {term}\nset -g history-limit 0\n")

    def path(self, name):
        return os.path.join(self.folder, name)

    def tmux(self, *args, check=True):
        result = subprocess.run(["tmux", "-S", self.socket, "-f", self.config, *args],
                                env=self.env, capture_output=True, text=True,
                                encoding="utf-8", errors="replace", timeout=30)
        assert not check or result.returncode == 0, \
            f"tmux {' '.join(args)}: {result.stderr.strip()}"
        return result.stdout

    def start(self, command):
        self.tmux("new-session", "-d", "-s", "e2e", "-x", str(self.width), "-y",
                  str(self.height), "-c", self.folder, command)

    def close(self):
        """Ends what runs in the pane (an input feeder that ignores the hang-up
        included), then the server, and removes its socket."""
        socket_path = self.tmux("display-message", "-p", "#{socket_path}", check=False).strip()
        shell = self.tmux("display-message", "-p", "-t", "e2e", "#{pane_pid}", check=False)
        if shell.strip().isdigit():
            kill_session(int(shell))
        if self.orphaned_session is not None:
            kill_session(self.orphaned_session)
            socket_path = socket_path or self.socket_path
        self.tmux("kill-server", check=False)
        if socket_path.endswith(self.socket):
            try:
                os.unlink(socket_path)
            except FileNotFoundError:
                pass

    def hang_up(self):
        """Kills the tmux server, as a closed terminal window does: the
        pane's terminal hangs up under what runs in it, which lives on."""
        self.orphaned_session = int(self.flag("pane_pid"))
        self.socket_path = self.tmux("display-message", "-p", "#{socket_path}").strip()
        self.tmux("kill-server")

    def lines(self):
        return self.tmux("capture-pane", "-p", "-t", "e2e").split("\n")

    def coloured(self):
        """The pane's text with its colours as escape sequences."""
        return self.tmux("capture-pane", "-p", "-e", "-t", "e2e")

    def flag(self, name):
        return self.tmux("display-message", "-p", "-t", "e2e", "#{" + name + "}").strip()

    def keys(self, *keys):
        self.tmux("send-keys", "-t", "e2e", *keys)

    def resize(self, width, height):
        self.tmux("resize-window", "-t", "e2e", "-x", str(width), "-y", str(height))

    def read(self, name):
        """A file the pane's shell wrote, or None while there is none."""
        try:
            with open(self.path(name)) as f:
                return f.read().strip()
        except FileNotFoundError:
            return None

    def run_spindles(self, input_source=None, extra_env="", redirections="",
                     report_ending=False):
        """Runs the program in the pane (see `run_noting`), its pid noted in
        `pid`. `input_source`: a shell command whose
        output is the program's standard input; `redirections`: the shell's
        redirections of the program's own streams (`<&-`, `2>err`);
        `report_ending`: how the program ended is noted in `ending` ("signal
        N" or "status N", see report_ending.py)."""
        if report_ending:
            run = (f"{extra_env} exec /usr/bin/python3 -B {shlex.quote(REPORT_ENDING)} . "
                   f"{shlex.quote(self.spindles)} {redirections}")
        else:
            run = f"echo $$ > pid; {extra_env} exec {shlex.quote(self.spindles)} {redirections}"
        program = f"bash -c {shlex.quote(run)}"
        if input_source:
            # Input from a process substitution: the status is the program's as
            # soon as it ends, and the input does not end on the pane's Ctrl+C.
            feeder = f"trap '' INT TERM HUP; {input_source}"
            program = f"{program} < <(bash -c {shlex.quote(feeder)})"
        self.run_noting(program, first="trap true INT TERM HUP")

    def start_shell(self):
        """An interactive bash in the pane, with job control as a user has it:
        a job that stops gives the terminal back to it, and it puts its own
        line settings back. The line settings are noted in `before`."""
        self.start("bash --norc --noprofile -i")
        wait_until("the prompt",
                   lambda: any(line.rstrip().endswith(("$", "#")) for line in self.lines()))
        self.keys("stty -g > before", "Enter")
        wait_until("the line settings before the run", lambda: self.read("before"))

    def run_noting(self, command, first=""):
        """Runs `command` in the pane from a script that notes the line
        settings in `before`, the command's status in `status` and the line
        settings again in `after`, and keeps the pane open to be looked at;
        `first` is the script's first line."""
        script = f"""
{first}
stty -g > before
{command}
echo $? > status.part && mv status.part status
stty -g > after
exec sleep 300
"""
        path = self.path("run.sh")
        with open(path, "w") as f:
            f.write(script)
        self.start(f"bash {shlex.quote(path)}")

    def pid(self):
        return int(wait_until("the pid", lambda: self.read("pid")))

    def status(self, timeout=30.0):
        return int(wait_until("the exit status", lambda: self.read("status"), timeout))

    def wait_for_braille(self, timeout=30.0):
        return wait_until("braille on the pane", lambda: braille_cells(self.lines()), timeout)

    def wait_for_still_picture(self):
        """Braille that stays the same for half a second."""
        def still():
            first = braille_cells(self.lines())
            time.sleep(0.5)
            return first if first and braille_cells(self.lines()) == first else None
        return wait_until("a still picture", still)

    def press_until_ended(self, key, timeout=20.0):
        """Some keys act only when a particular poll of a frame takes them, so
        the key is pressed again until the program has ended."""
        deadline = time.monotonic() + timeout
        while self.read("status") is None:
            assert time.monotonic() <= deadline, f"{key} did not end the program"
            self.keys(key)
            time.sleep(0.15)

    def wait_for_full_screen(self):
        wait_until("the full screen", lambda: self.flag("alternate_on") == "1" and
                   self.flag("cursor_flag") == "0")
