#!/usr/bin/python3
"""Measures the browser build in Debian's headless Chromium and Firefox
(figures, not assertions), each engine against its own floor in the same
run:

- bytes: what a first visit fetches (the page, its style, script,
  WebAssembly, manifest, favicon and service worker), what the service
  worker then keeps (the icons too), and the page in one file;
- first page: from navigation to the first whole-page change on the canvas
  (the page's performance mark), served from this machine;
- playback CPU: the CPU time of all the browser's processes (/proc) per
  second of playback, against a floor page that only puts a changing
  320x200 picture on a canvas each animation frame, at the same size (goal:
  at most 0.8 of it in Chromium, 1.0 in Firefox, medians of five runs); in
  Chromium also the tab's main-thread task time (DevTools
  Performance.getMetrics), the figure measured before;
- idle sleeps: how long the program's timers (its idle batches) took
  against what they asked for during playback at the start speed, to show
  that no 4 ms clamp of nested timers stretches them.

  bench/browser_playback.py [WEB_BUILD] [--seconds S] [--runs N]
                            [--engines chromium,firefox]

WEB_BUILD is build-web (make web) unless given."""

import argparse
import functools
import http.server
import os
import shutil
import statistics
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import browser_driver  # noqa: E402

FIRST_VISIT = ("index.html", "spindles.css", "spindles.js", "spindles.wasm",
               "spindles.webmanifest", "icons/spindles-32.png", "service_worker.js")
ONE_FILE = "spindles.html"
VIEWPORT = (1280, 960)
BYTE_BUDGET = 250_000
# The most playback may cost against the floor, by engine.
CPU_GOALS = {"chromium": 0.8, "firefox": 1.0}

# Notes each short timer's asked and actual milliseconds.
TIMER_PROBE = """
window.spindlesSleeps = [];
const setTimeoutAsIs = window.setTimeout.bind(window);
window.setTimeout = function (callback, ms, ...rest) {
  const start = performance.now();
  return setTimeoutAsIs(function () {
    if (ms <= 20) spindlesSleeps.push([ms, performance.now() - start]);
    callback();
  }, ms, ...rest);
};
"""
PAGE_CHANGES = "Number(document.getElementById('screen')?.dataset.pageChanges || 0)"


class Quiet(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".webmanifest": "application/manifest+json"}

    def log_message(self, *args):
        pass


def serve(folder):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                             functools.partial(Quiet, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def wait_for(driver, expression, timeout=30):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = driver.evaluate(expression)
        if value:
            return value
        time.sleep(0.02)
    raise RuntimeError(f"timed out waiting for {expression}")


def task_seconds(driver):
    """Chromium's main-thread task time of the tab so far; None elsewhere."""
    if driver.engine != "chromium":
        return None
    metrics = driver.tab.send("Performance.getMetrics")["metrics"]
    return {m["name"]: m["value"] for m in metrics}["TaskDuration"]


def cpu_per_second(driver, seconds):
    """(CPU of all the browser's processes, the tab's task time where
    known), each per second."""
    if driver.engine == "chromium":
        driver.tab.send("Performance.enable")
    start, tasks, began = driver.cpu_seconds(), task_seconds(driver), time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - began
    cpu = (driver.cpu_seconds() - start) / elapsed
    return cpu, None if tasks is None else (task_seconds(driver) - tasks) / elapsed


# Enter once the drawing has put dots on every page, so that playback shows
# pictures, not black pages.
DOTS_DRAWN = 400


def start_playback(driver, url):
    driver.navigate(url)
    wait_for(driver, f"{PAGE_CHANGES} > {DOTS_DRAWN}", timeout=60)
    driver.press("Enter")
    time.sleep(0.5)


def measure(engine, base, seconds, runs):
    first_pages, program_cpu, floor_cpu = [], [], []
    for _ in range(runs):
        driver = browser_driver.launch(engine, *VIEWPORT)
        try:
            driver.navigate(base + "index.html")
            first_pages.append(wait_for(
                driver, "performance.getEntriesByName('spindles-first-page')[0]?.startTime"))
            wait_for(driver, f"{PAGE_CHANGES} > {DOTS_DRAWN}", timeout=60)
            driver.press("Enter")
            time.sleep(0.5)
            program_cpu.append(cpu_per_second(driver, seconds))
            driver.navigate(base + "browser_floor.html")
            time.sleep(0.5)
            floor_cpu.append(cpu_per_second(driver, seconds))
        finally:
            driver.close()
    # The timers, in a browser of their own: the probe costs a little.
    driver = browser_driver.launch(engine, *VIEWPORT)
    try:
        start_playback(driver, base + "index.html")
        driver.evaluate(TIMER_PROBE)
        time.sleep(2)
        sleeps = driver.evaluate("spindlesSleeps")
    finally:
        driver.close()
    return first_pages, program_cpu, floor_cpu, sleeps


def report(engine, first_pages, program_cpu, floor_cpu, sleeps, runs):
    print(f"{engine}:")
    by_asked = {}
    for asked, actual in sleeps:
        by_asked.setdefault(asked, []).append(actual)
    for asked in sorted(by_asked):
        took = by_asked[asked]
        print(f"  idle sleeps of {asked} ms: {len(took)}, took {statistics.mean(took):.2f} ms "
              f"on average, {max(took):.2f} ms at most")
    print(f"  first page: {statistics.median(first_pages):.0f} ms after navigation "
          f"(median of {runs}: {', '.join(f'{t:.0f}' for t in first_pages)}; goal 300 ms)")
    for index, what in ((0, "CPU of the browser's processes"), (1, "the tab's task time")):
        program = [p[index] for p in program_cpu]
        floor = [f[index] for f in floor_cpu]
        if None in program:
            continue
        ratios = [p / f for p, f in zip(program, floor)]
        goal = f"; goal at most {CPU_GOALS[engine]}" if index == 0 and engine in CPU_GOALS else ""
        print(f"  playback, {what}: {statistics.median(program) * 1000:.0f} ms/s; floor page "
              f"{statistics.median(floor) * 1000:.0f} ms/s; ratio {statistics.median(ratios):.2f}"
              f" (median of {runs}: {', '.join(f'{r:.2f}' for r in ratios)}{goal})")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("web_build", nargs="?", default=os.path.join(ROOT, "build-web"))
    parser.add_argument("--seconds", type=float, default=5)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--engines", default="chromium,firefox")
    args = parser.parse_args()

    def size(name):
        return os.path.getsize(os.path.join(args.web_build, name))
    first = sum(size(name) for name in FIRST_VISIT)
    icons = sum(size(os.path.join("icons", n))
                for n in os.listdir(os.path.join(args.web_build, "icons")))
    kept = first - size("icons/spindles-32.png") + icons
    files = ", ".join(f"{name} {size(name)}" for name in FIRST_VISIT)
    print(f"bytes: a first visit fetches {first} ({files}); the service worker keeps {kept};"
          f" {ONE_FILE} {size(ONE_FILE)}; goal under {BYTE_BUDGET}")

    # The floor page beside the program's, on the same server.
    folder = tempfile.mkdtemp(prefix="spindles-bench-")
    try:
        shutil.copytree(args.web_build, os.path.join(folder, "page"),
                        ignore=shutil.ignore_patterns("CMake*", "*.cmake", "Makefile", "animation",
                                                      "numerics", "platform"))
        shutil.copy(os.path.join(HERE, "browser_floor.html"), os.path.join(folder, "page"))
        server = serve(os.path.join(folder, "page"))
        base = f"http://127.0.0.1:{server.server_address[1]}/"
        try:
            for engine in args.engines.split(","):
                report(engine, *measure(engine, base, args.seconds, args.runs), args.runs)
        finally:
            server.shutdown()
            server.server_close()
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
