#!/usr/bin/env python3
"""Writes the page's service worker from its template: the files it keeps,
and a version that is the digest of their contents, so that any change to
any of them makes a new worker.

  offline_worker.py TEMPLATE OUTPUT PAGE_DIR FILE...

FILE names are relative to PAGE_DIR, as the page refers to them."""

import hashlib
import json
import os
import sys


def main():
    template, output, page_dir, *files = sys.argv[1:]
    if not files:
        sys.exit("offline_worker.py: no files to keep")
    digest = hashlib.sha256()
    for name in sorted(files):
        with open(os.path.join(page_dir, name), "rb") as f:
            digest.update(name.encode() + b"\0" + hashlib.sha256(f.read()).digest())
    with open(template) as f:
        text = f.read()
    for placeholder in ("@VERSION@", "@FILES@"):
        if text.count(placeholder) != 1:
            sys.exit(f"offline_worker.py: {template} must hold {placeholder} once")
    # The folder itself too, which a server answers with index.html.
    kept = ["./", *files]
    text = text.replace("@VERSION@", digest.hexdigest()[:16]).replace("@FILES@", json.dumps(kept))
    with open(output, "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
