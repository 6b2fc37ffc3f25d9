"""What the cost scripts read of a process they started, and how they end it."""

import os
import signal
import subprocess


def cpu_seconds(pid):
    """User and system CPU time of `pid`, in clock ticks' precision."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def input_offset(pid):
    """How far `pid` has read into its standard input (a file)."""
    with open(f"/proc/{pid}/fdinfo/0") as f:
        for line in f:
            if line.startswith("pos:"):
                return int(line.split()[1])
    return 0


def stop(program):
    """Ends `program` (a Popen) by SIGTERM, or kills it after 5 s."""
    program.send_signal(signal.SIGTERM)
    try:
        program.wait(5)
    except subprocess.TimeoutExpired:
        program.kill()
        program.wait()
