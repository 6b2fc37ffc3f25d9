#!/usr/bin/env python3
"""Writes the page as one self-contained HTML file, which plays when opened
from disk: the style sheet, the favicon, the program's JavaScript and its
WebAssembly (as base64) inside it. The manifest and the service worker stay
out: a page opened from a file can use neither.

  one_file_page.py PAGE_DIR OUTPUT"""

import base64
import os
import re
import sys


def read(page_dir, name, mode="r"):
    with open(os.path.join(page_dir, name), mode) as f:
        return f.read()


def replace_once(text, old, new):
    if text.count(old) != 1:
        sys.exit(f"one_file_page.py: index.html must hold {old!r} once")
    return text.replace(old, new)


def script(body):
    # Inside a script element, only these would end it early or change how
    # the rest is read.
    if re.search(r"</script|<!--", body, re.IGNORECASE):
        sys.exit("one_file_page.py: the script holds text that would end its element")
    return f"<script>\n{body}\n</script>"


def main():
    page_dir, output = sys.argv[1:]
    page = read(page_dir, "index.html")
    css = read(page_dir, "spindles.css")
    favicon = base64.b64encode(read(page_dir, "icons/spindles-32.png", "rb")).decode()
    wasm = base64.b64encode(read(page_dir, "spindles.wasm", "rb")).decode()
    program = read(page_dir, "spindles.js")

    page = replace_once(page, '<link rel="stylesheet" href="spindles.css">',
                        f"<style>\n{css}</style>")
    page = replace_once(page, 'href="icons/spindles-32.png"',
                        f'href="data:image/png;base64,{favicon}"')
    page = replace_once(page, '<link rel="apple-touch-icon" href="icons/spindles-180.png">\n', "")
    page = replace_once(page, '<link rel="manifest" href="spindles.webmanifest">\n', "")
    # The page's script reads the WebAssembly from here instead of fetching it.
    page = replace_once(page, '<script src="spindles.js"></script>',
                        script(f'var SpindlesEmbeddedWasm = "{wasm}";') + "\n" + script(program))
    with open(output, "w") as f:
        f.write(page)


if __name__ == "__main__":
    main()
