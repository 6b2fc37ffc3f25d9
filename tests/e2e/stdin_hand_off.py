"""Hands an open file of the test to a program started somewhere the test is
not the parent (a tmux pane), as that program's standard input: the same
open file description, so that the test sees the program's reads in the
file's offset.

The test listens on a Unix socket of Linux's abstract namespace (no file,
so no limit from the length of a folder's path and nothing to remove); in
the pane, this file run as a script connects, takes the descriptor
(SCM_RIGHTS), makes it standard input and runs the program in its own place:

    python3 stdin_hand_off.py SOCKET_NAME PROGRAM [ARGUMENTS...]
"""

import itertools
import os
import shlex
import socket
import sys

_names = itertools.count()


def address(name):
    return "\0" + name


class StdinHandOff:
    """The test's end: a socket that gives `fd` to the first process that
    connects."""

    def __init__(self, fd):
        self.name = f"spindles-e2e-stdin-{os.getpid()}-{next(_names)}"
        self.fd = fd
        self.listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.listener.bind(address(self.name))
        self.listener.listen(1)

    def command(self, *program):
        """The shell command that runs `program` with the file as its input."""
        return shlex.join([sys.executable, "-B", os.path.abspath(__file__), self.name, *program])

    def hand_over(self, timeout):
        """Waits for the pane's end to connect and gives it the file."""
        self.listener.settimeout(timeout)
        try:
            connection, _ = self.listener.accept()
        except socket.timeout:
            raise AssertionError(f"nothing came for the input within {timeout} s") from None
        with connection:
            socket.send_fds(connection, [b"f"], [self.fd])
            # The other end says when it holds the file.
            connection.settimeout(timeout)
            connection.recv(1)

    def close(self):
        self.listener.close()


def take_stdin_and_run(name, program):
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as connection:
        connection.connect(address(name))
        _, fds, _, _ = socket.recv_fds(connection, 1, 1)
        if len(fds) != 1:
            sys.exit("stdin_hand_off: no file came")
        os.dup2(fds[0], 0)
        os.close(fds[0])
        connection.sendall(b"k")
    os.execv(program[0], program)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit("usage: stdin_hand_off.py SOCKET_NAME PROGRAM [ARGUMENTS...]")
    take_stdin_and_run(sys.argv[1], sys.argv[2:])
