#!/usr/bin/env python3
"""What each end-to-end test costs the machine: its wall time, the CPU time of
every process it started (servers, browsers, the program, pytest itself), and
the mean number of cores that makes. Its reservation in
tests/e2e/CMakeLists.txt is set from these figures.

    tools/e2e_cpu_use.py BUILD [-R REGEX] [-j N] [--tsv FILE]

Each test runs as CTest would run it (its command, folder and environment),
under a small process of its own that adopts whatever the test leaves behind
(a subreaper): a daemon that a test's server forks off still has its CPU time
counted when it ends, and one still running a while after the test has ended
is named and killed, since a test must leave nothing running. CPU time barely
depends on what else the machine runs; the wall times do, so measure with -j
no higher than the cores that are free.
"""

import argparse
import concurrent.futures
import ctypes
import json
import os
import re
import resource
import signal
import subprocess
import sys
import tempfile
import time

PR_SET_CHILD_SUBREAPER = 36
# How long the processes a test leaves behind get to end by themselves.
STRAGGLER_SECONDS = 20


def descendants_of(pid):
    """The live processes whose parent is pid, by their command names."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        fields = stat[stat.rindex(")") + 2:].split()
        if int(fields[1]) == pid and fields[0] != "Z":
            found.append((int(entry), name))
    return found


def run_one(described):
    """Runs one test (described in JSON on the command line) and prints a JSON line
    of its figures. Runs as a process of its own: it is the subreaper."""
    test = json.loads(described)
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")
    env = dict(os.environ)
    env.update(test["environment"])
    with open(os.devnull, "rb") as no_input, tempfile.TemporaryFile() as output:
        started = time.monotonic()
        process = subprocess.Popen(test["command"], cwd=test["directory"], env=env,
                                   stdin=no_input, stdout=output, stderr=subprocess.STDOUT)
        # Every process the test orphans is reaped at once, as init would:
        # a test that looks for what its browser left finds no zombies.
        while True:
            pid, status = os.waitpid(-1, 0)
            if pid == process.pid:
                break
        wall = time.monotonic() - started
        returncode = os.waitstatus_to_exitcode(status)
        output.seek(0)
        text = output.read().decode(errors="replace")
    # Whatever it left running is ours now: wait for it, then end it.
    deadline = time.monotonic() + STRAGGLER_SECONDS
    stragglers = []
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            break
        if pid:
            continue
        if time.monotonic() > deadline:
            left = descendants_of(os.getpid())
            stragglers += [name for _, name in left]
            for pid, _ in left:
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            deadline = float("inf")
        time.sleep(0.1)
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    print(json.dumps({
        "name": test["name"], "status": returncode, "wall": wall,
        "cpu": usage.ru_utime + usage.ru_stime, "stragglers": stragglers,
        "output": "" if returncode == 0 else text[-4000:],
    }))


def ctest_tests(build, regex):
    listing = subprocess.run(["ctest", "-N", "-L", "e2e", "--show-only=json-v1"]
                             + (["-R", regex] if regex else []),
                             cwd=build, capture_output=True, check=True, text=True).stdout
    tests = []
    for test in json.loads(listing)["tests"]:
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        environment = dict(item.split("=", 1) for item in properties.get("ENVIRONMENT", []))
        tests.append({"name": test["name"], "command": test["command"],
                      "directory": properties.get("WORKING_DIRECTORY", build),
                      "environment": environment,
                      "processors": properties.get("PROCESSORS", 1)})
    return tests


def measure(test):
    result = subprocess.run([sys.executable, "-B", os.path.abspath(__file__), "--one",
                             json.dumps(test)], capture_output=True, text=True, check=True)
    figures = json.loads(result.stdout.splitlines()[-1])
    figures["processors"] = test["processors"]
    return figures


def group_of(name):
    """e2e.browser.test_x[chromium] -> browser[chromium]; e2e.window.test_y -> window."""
    module = name.split(".")[1]
    engine = re.search(r"\[(chromium|firefox|webkit)\b", name)
    return f"{module}[{engine.group(1)}]" if module == "browser" and engine else module


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--one":
        run_one(sys.argv[2])
        return 0
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build", help="a build folder configured with the tests")
    parser.add_argument("-R", dest="regex", help="only the tests whose names match")
    parser.add_argument("-j", dest="jobs", type=int, default=1, help="tests at once")
    parser.add_argument("--tsv", help="write every test's figures to this file")
    args = parser.parse_args()

    tests = ctest_tests(os.path.abspath(args.build), args.regex)
    results = []
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for figures in pool.map(measure, tests):
            results.append(figures)
            mark = "" if figures["status"] == 0 else f"  FAILED ({figures['status']})"
            if figures["stragglers"]:
                mark += "  left running: " + " ".join(figures["stragglers"])
            print(f"{figures['wall']:7.1f} s {figures['cpu']:7.1f} s cpu "
                  f"{figures['cpu'] / figures['wall']:5.2f} cores  {figures['name']}{mark}",
                  flush=True)
            if figures["status"] != 0:
                print(figures["output"], flush=True)

    if args.tsv:
        with open(args.tsv, "w") as f:
            f.write("name\twall\tcpu\tprocessors\tstatus\n")
            for r in results:
                f.write(f"{r['name']}\t{r['wall']:.2f}\t{r['cpu']:.2f}\t{r['processors']}\t"
                        f"{r['status']}\n")

    groups = {}
    for r in results:
        g = groups.setdefault(group_of(r["name"]), {"tests": 0, "wall": 0.0, "cpu": 0.0,
                                                    "peak": 0.0})
        g["tests"] += 1
        g["wall"] += r["wall"]
        g["cpu"] += r["cpu"]
        g["peak"] = max(g["peak"], r["cpu"] / r["wall"])
    print(f"\n{'group':24} {'tests':>5} {'wall s':>8} {'cpu s':>8} {'mean cores':>10} "
          f"{'busiest test':>12}")
    for name, g in sorted(groups.items(), key=lambda item: -item[1]["wall"]):
        print(f"{name:24} {g['tests']:5} {g['wall']:8.1f} {g['cpu']:8.1f} "
              f"{g['cpu'] / g['wall']:10.2f} {g['peak']:12.2f}")
    failed = [r["name"] for r in results if r["status"] != 0 or r["stragglers"]]
    if failed:
        print("\nfailed or left processes running: " + " ".join(failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
