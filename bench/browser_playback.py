#!/usr/bin/python3
"""Measures the browser build in Debian's headless chromium (figures, not
assertions):

- bytes: the page, its style, its .js and its .wasm, uncompressed;
- first page: from navigation to the first whole-page change on the canvas;
- playback CPU: the tab's task time per second (DevTools
  Performance.getMetrics) during playback, against a floor page that only
  puts a changing 320x200 picture on a canvas each animation frame;
- idle sleeps: how long the program's timers (its idle batches) took against
  what they asked for during playback at the start speed, to show that the
  browser's 4 ms clamp of nested timers does not stretch them.

  bench/browser_playback.py [WEB_BUILD] [--seconds S] [--runs N]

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
import devtools  # noqa: E402

PAGE_FILES = ("index.html", "spindles.css", "spindles.js", "spindles.wasm")
VIEWPORT = (1280, 960)

# Records when the canvas first shows a whole-page change, from navigation.
FIRST_PAGE_PROBE = """
new MutationObserver((_, observer) => {
  const canvas = document.getElementById('screen');
  if (canvas && canvas.dataset.pageChanges) {
    window.spindlesFirstPage = performance.now();
    observer.disconnect();
  }
}).observe(document, {subtree: true, attributes: true, attributeFilter: ['data-page-changes']});
"""


# Notes each timer's asked and actual milliseconds.
TIMER_PROBE = """
window.spindlesSleeps = [];
const setTimeoutAsIs = window.setTimeout.bind(window);
window.setTimeout = function (callback, ms) {
  const start = performance.now();
  return setTimeoutAsIs(function () {
    spindlesSleeps.push([ms, performance.now() - start]);
    callback();
  }, ms);
};
"""


class Quiet(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def log_message(self, *args):
        pass


def serve(folder):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                             functools.partial(Quiet, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def task_seconds(tab):
    metrics = {m["name"]: m["value"] for m in tab.send("Performance.getMetrics")["metrics"]}
    return metrics["TaskDuration"]


def cpu_per_second(tab, seconds):
    start, began = task_seconds(tab), time.monotonic()
    time.sleep(seconds)
    return (task_seconds(tab) - start) / (time.monotonic() - began)


def open_tab(browser, url, probe=None):
    tab = browser.tab()
    tab.send("Page.enable")
    tab.send("Performance.enable")
    tab.send("Emulation.setDeviceMetricsOverride", width=VIEWPORT[0], height=VIEWPORT[1],
             deviceScaleFactor=1, mobile=False)
    if probe:
        tab.send("Page.addScriptToEvaluateOnNewDocument", source=probe)
    tab.send("Page.navigate", url=url)
    return tab


def wait_for(tab, expression, timeout=30):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = tab.evaluate(expression)
        if value:
            return value
        time.sleep(0.02)
    raise RuntimeError(f"timed out waiting for {expression}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("web_build", nargs="?", default=os.path.join(ROOT, "build-web"))
    parser.add_argument("--seconds", type=float, default=5)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()

    sizes = {name: os.path.getsize(os.path.join(args.web_build, name)) for name in PAGE_FILES}
    total = sum(sizes.values())
    print("bytes: " + ", ".join(f"{n} {s}" for n, s in sizes.items()) +
          f"; total {total} ({total / 1024:.1f} KiB, limit 250 KB)")

    # The floor page beside the program's, on the same server.
    folder = tempfile.mkdtemp(prefix="spindles-bench-")
    try:
        for name in PAGE_FILES:
            shutil.copy(os.path.join(args.web_build, name), folder)
        shutil.copy(os.path.join(HERE, "browser_floor.html"), folder)
        server = serve(folder)
        base = f"http://127.0.0.1:{server.server_address[1]}/"
        first_pages, program_cpu, floor_cpu = [], [], []
        for _ in range(args.runs):
            browser = devtools.Chromium(*VIEWPORT)
            try:
                tab = open_tab(browser, base + "index.html", FIRST_PAGE_PROBE)
                first_pages.append(wait_for(tab, "window.spindlesFirstPage"))
                # Playback: Enter ends the drawing.
                wait_for(tab, "Number(document.getElementById('screen').dataset.pageChanges) > 5")
                tab.key("Enter", key_code=13, text="\r")
                time.sleep(0.5)
                program_cpu.append(cpu_per_second(tab, args.seconds))
                tab.close()
                tab = open_tab(browser, base + "browser_floor.html")
                time.sleep(0.5)
                floor_cpu.append(cpu_per_second(tab, args.seconds))
                tab.close()
            finally:
                browser.close()

        # The timers, in a tab of their own: the probe costs a little.
        browser = devtools.Chromium(*VIEWPORT)
        try:
            tab = open_tab(browser, base + "index.html", TIMER_PROBE)
            wait_for(tab, "Number(document.getElementById('screen').dataset.pageChanges) > 5")
            tab.key("Enter", key_code=13, text="\r")
            time.sleep(0.5)
            tab.evaluate("spindlesSleeps.length = 0")
            time.sleep(2)
            sleeps = tab.evaluate("spindlesSleeps")
        finally:
            browser.close()
        server.shutdown()
    finally:
        shutil.rmtree(folder, ignore_errors=True)

    by_asked = {}
    for asked, actual in sleeps:
        by_asked.setdefault(asked, []).append(actual)
    for asked in sorted(by_asked):
        took = by_asked[asked]
        print(f"idle sleeps of {asked} ms: {len(took)}, took {statistics.mean(took):.2f} ms "
              f"on average, {max(took):.2f} ms at most")

    first = statistics.median(first_pages)
    program, floor = statistics.median(program_cpu), statistics.median(floor_cpu)
    print(f"first page: {first:.0f} ms after navigation (median of {args.runs}; limit 300 ms)")
    print(f"playback CPU: {program * 1000:.1f} ms/s; floor page {floor * 1000:.1f} ms/s; "
          f"ratio {program / floor:.2f} (limit 1.2)")


if __name__ == "__main__":
    main()
