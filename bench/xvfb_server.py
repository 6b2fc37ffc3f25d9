"""An Xvfb of the measurement's own, for the benchmarks that open a window."""

import os
import subprocess
import sys


def start_xvfb(*arguments):
    """Starts Xvfb on a display number it picks itself (-displayfd), in a
    session of its own, with the further `arguments`; gives the server's
    process and the display."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
         "-nolisten", "tcp", "-noreset", *arguments],
        pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL, start_new_session=True)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read_end, 1)
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    if not number.strip():
        sys.exit("Xvfb did not start")
    return server, ":" + number.decode().strip()
