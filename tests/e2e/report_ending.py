"""Runs a program and notes how it ended, as a shell cannot tell: killed by
a signal, or exited with a status (both show as 128 + n in `$?`).

    python3 report_ending.py FOLDER PROGRAM [ARGUMENTS...]

writes the program's pid to FOLDER/pid as soon as it runs, and then
"signal N" or "status N" to FOLDER/ending, and exits with the status a shell
shows for the program. Signals that reach the whole terminal's process group
(Ctrl+C) are left to the program: the wrapper only waits.
"""

import os
import signal
import subprocess
import sys


def write(folder, name, text):
    """Whole or not at all, for a reader that polls the file."""
    part = os.path.join(folder, name + ".part")
    with open(part, "w") as f:
        f.write(text)
    os.rename(part, os.path.join(folder, name))


def main():
    folder, command = sys.argv[1], sys.argv[2:]
    # A handler of the wrapper's own, unlike an ignored signal, is not
    # inherited by the program.
    for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT):
        signal.signal(number, lambda *_: None)
    program = subprocess.Popen(command)
    write(folder, "pid", str(program.pid))
    status = program.wait()
    write(folder, "ending", f"signal {-status}" if status < 0 else f"status {status}")
    sys.exit(128 - status if status < 0 else status)


if __name__ == "__main__":
    main()
