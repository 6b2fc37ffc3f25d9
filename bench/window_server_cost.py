#!/usr/bin/python3
"""What a second of playback in the window costs with the X server counted,
against the surface floor (window_surface_floor_program: a finished 960x720
picture copied into the window's own surface each 60 Hz beat), by perf stat's
task-clock, which counts to the nanosecond where /proc counts in ticks of
10 ms. The two take turns on one Xvfb of the measurement's own, `--rounds`
times; each turn warms up, then counts the program and the server over the
same `--seconds`. Prints each round, then the medians and ranges: the
program's CPU, the server's beside it, their sum, and the sums' ratio.

With `--syscalls`, also one `strace -c -f` of each over the same span: the
system calls a frame (at 60 frames a second), by name.

    bench/window_server_cost.py [--build build] [--rounds 3] [--seconds 5] [--syscalls]

Needs Xvfb and perf (linux-perf); strace for --syscalls.
"""

import argparse
import os
import re
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from xvfb_server import start_xvfb
from process_figures import stop

WARM_UP = 2.5
FRAMES_A_SECOND = 60


def task_clock_ms(pid, seconds):
    """perf stat's task-clock of every thread of `pid` over `seconds`, started
    now, in milliseconds; the call returns once counted."""
    return subprocess.Popen(
        ["perf", "stat", "-x", ",", "-e", "task-clock", "-p", str(pid), "--", "sleep",
         str(seconds)], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)


def read_ms(counting):
    _, err = counting.communicate(timeout=60)
    for line in err.splitlines():
        fields = line.split(",")
        if len(fields) > 2 and fields[2] == "task-clock":
            return float(fields[0])
    sys.exit(f"perf stat gave no task-clock: {err!r}")


def syscalls_a_frame(pid, seconds):
    """strace -c of every thread of `pid` over `seconds`: calls a frame by
    name, the commonest first."""
    tracing = subprocess.Popen(["strace", "-c", "-f", "-p", str(pid)], stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, text=True)
    time.sleep(seconds)
    tracing.send_signal(signal.SIGINT)
    _, err = tracing.communicate(timeout=30)
    calls = {}
    for line in err.splitlines():
        match = re.match(r"\s*[\d.]+\s+[\d.]+\s+\d+\s+(\d+)\s+(?:\d+\s+)?(\w+)$", line)
        if match and match.group(2) != "total":
            calls[match.group(2)] = int(match.group(1)) / seconds / FRAMES_A_SECOND
    return dict(sorted(calls.items(), key=lambda item: -item[1]))


def one_turn(command, env, seconds, server, stdin, trace):
    program = subprocess.Popen(command, env=env, stdin=stdin, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        time.sleep(WARM_UP)
        if program.poll() is not None:
            sys.exit(f"{command[0]} ended with status {program.returncode}")
        own, beside = task_clock_ms(program.pid, seconds), task_clock_ms(server, seconds)
        own_ms, server_ms = read_ms(own) / seconds, read_ms(beside) / seconds
        calls = syscalls_a_frame(program.pid, seconds) if trace else None
    finally:
        stop(program)
    return {"own": own_ms, "server": server_ms, "both": own_ms + server_ms, "calls": calls}


def spread(values, unit="", digits=1):
    def shown(value):
        return f"{value:.{digits}f}"
    if len(values) == 1:
        return shown(values[0]) + unit
    return f"{shown(statistics.median(values))}{unit} ({shown(min(values))}–{shown(max(values))})"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "build"))
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--seconds", type=float, default=5.0)
    parser.add_argument("--syscalls", action="store_true")
    args = parser.parse_args()
    spindles = os.path.join(args.build, "spindles")
    floor = os.path.join(args.build, "bench", "window_surface_floor_program")

    server, display = start_xvfb()
    env = dict(os.environ, DISPLAY=display)
    env.pop("WAYLAND_DISPLAY", None)
    rounds = {"surface floor": [], "spindles playback": []}
    try:
        for round_number in range(args.rounds):
            trace = args.syscalls and round_number == 0
            rounds["surface floor"].append(
                one_turn([floor, str(WARM_UP + args.seconds * (3 if trace else 1) + 5)], env,
                         args.seconds, server.pid, subprocess.DEVNULL, trace))
            with tempfile.TemporaryFile() as keys:
                # Enter ends the drawing at its first poll; then bytes that
                # are no key, one per poll, for longer than the turn lasts.
                keys.write(b"\r" + b"\0" * (1 << 20))
                keys.seek(0)
                rounds["spindles playback"].append(
                    one_turn([spindles], env, args.seconds, server.pid, keys, trace))
            floor_row, playback_row = (rounds[name][-1] for name in rounds)
            print(f"round {round_number + 1}: floor {floor_row['own']:.1f} + "
                  f"{floor_row['server']:.1f} ms/s, playback {playback_row['own']:.1f} + "
                  f"{playback_row['server']:.1f} ms/s, ratio with the server "
                  f"{playback_row['both'] / floor_row['both']:.2f}", flush=True)
    finally:
        server.terminate()
        server.wait()

    print(f"\n{'':20}{'own CPU':>22}{'X server beside it':>24}{'both':>22}")
    for name, turns in rounds.items():
        print(f"{name:20}" + "".join(f"{spread([t[key] for t in turns], ' ms/s'):>23}"
                                     for key in ("own", "server", "both")))
    ratios = [p["both"] / f["both"] for f, p in zip(rounds["surface floor"],
                                                     rounds["spindles playback"])]
    own = [p["own"] / f["own"] for f, p in zip(rounds["surface floor"],
                                               rounds["spindles playback"])]
    print(f"\nplayback / floor, the server counted: {spread(ratios, digits=2)} (goal at most 1.0)")
    print(f"playback / floor, own CPU alone:      {spread(own, digits=2)} (goal below 1.0)")
    if args.syscalls:
        for name, turns in rounds.items():
            calls = turns[0]["calls"]
            total = sum(calls.values())
            listed = ", ".join(f"{call} {count:.1f}" for call, count in calls.items()
                               if count >= 0.05)
            print(f"\n{name}: {total:.1f} system calls a frame: {listed}")


if __name__ == "__main__":
    main()
