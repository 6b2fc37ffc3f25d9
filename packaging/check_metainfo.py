#!/usr/bin/env python3
"""Holds an installed AppStream component against what was installed with it.

    check_metainfo.py PREFIX ID VERSION [STILLS_DIR]

PREFIX is the installed tree (/usr, or a DESTDIR's prefix) that holds the
component ID, share/metainfo/<ID>.metainfo.xml. It must pass `appstreamcli validate
--pedantic --no-net` without a remark; its id must be its file's name; its
launchable desktop entry must be installed and start the binary it provides,
which must be installed too (in bin/, or games/ as a Debian game's); the icon the entry names must be there at 64
pixels or more, as software centres need; its newest release must be VERSION.
With STILLS_DIR, each screenshot must be a still the build made there, at the
size the component states. Prints what it checked; exits 1 naming the first
fault.
"""

import configparser
import pathlib
import struct
import subprocess
import sys
import urllib.parse
import xml.etree.ElementTree as ElementTree


class Fault(Exception):
    pass


def png_size(path):
    data = path.read_bytes()[:24]
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise Fault(f"{path} is not a PNG file")
    return struct.unpack(">II", data[16:24])


def validate(metainfo):
    run = subprocess.run(
        ["appstreamcli", "validate", "--pedantic", "--no-net", "--no-color", str(metainfo)],
        capture_output=True, text=True, check=False)
    said = (run.stdout + run.stderr).strip()
    remarks = [line for line in said.splitlines() if line[:2] in ("E:", "W:", "I:", "P:")]
    if run.returncode != 0 or remarks:
        raise Fault(f"appstreamcli validate --pedantic --no-net {metainfo}:\n{said}")


def desktop_entry(path):
    parser = configparser.RawConfigParser(interpolation=None, strict=True)
    parser.optionxform = str
    parser.read(path, encoding="utf-8")
    return parser["Desktop Entry"]


def check(prefix, wanted_id, version, stills):
    metainfo = prefix / "share/metainfo" / f"{wanted_id}.metainfo.xml"
    if not metainfo.is_file():
        raise Fault(f"no AppStream component {metainfo}")
    validate(metainfo)
    component = ElementTree.parse(metainfo).getroot()
    component_id = component.findtext("id")
    if metainfo.name != f"{component_id}.metainfo.xml":
        raise Fault(f"{metainfo.name} holds the component {component_id}")

    launchable = component.find("launchable[@type='desktop-id']")
    if launchable is None:
        raise Fault("no desktop entry to launch")
    entry_path = prefix / "share/applications" / launchable.text
    if launchable.text != f"{component_id}.desktop" or not entry_path.is_file():
        raise Fault(f"the launchable {launchable.text} is not the installed entry of {component_id}")
    entry = desktop_entry(entry_path)

    # In games/ in a Debian package of the games section.
    binaries = [b.text for b in component.findall("provides/binary")]
    if len(binaries) != 1 or not any((prefix / folder / binaries[0]).is_file()
                                     for folder in ("bin", "games")):
        raise Fault(f"the provided binaries {binaries} are not one installed program")
    if entry["Exec"].split()[0] != binaries[0]:
        raise Fault(f"the entry starts {entry['Exec']}, not the provided {binaries[0]}")

    icons = [png_size(p)[0] for p in
             (prefix / "share/icons/hicolor").glob(f"*/apps/{entry['Icon']}.png")]
    if not any(size >= 64 for size in icons):
        raise Fault(f"no icon {entry['Icon']} of 64 pixels or more (sizes: {sorted(icons)})")

    releases = component.findall("releases/release")
    if not releases or releases[0].get("version") != version:
        raise Fault(f"the newest release is not {version}: "
                    f"{[r.get('version') for r in releases]}")

    if stills is not None:
        images = component.findall("screenshots/screenshot/image")
        if not images:
            raise Fault("no screenshots")
        for image in images:
            name = pathlib.PurePosixPath(urllib.parse.urlparse(image.text).path).name
            still = stills / name
            if not still.is_file():
                raise Fault(f"the screenshot {image.text} is no still of the build's ({still})")
            stated = (int(image.get("width")), int(image.get("height")))
            if png_size(still) != stated:
                raise Fault(f"{still} is {png_size(still)}, the component says {stated}")
    return component_id


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__.strip().splitlines()[2])
    prefix = pathlib.Path(sys.argv[1])
    stills = pathlib.Path(sys.argv[4]) if len(sys.argv) == 5 else None
    try:
        component_id = check(prefix, sys.argv[2], sys.argv[3], stills)
    except (Fault, OSError, KeyError, ElementTree.ParseError, configparser.Error) as fault:
        sys.exit(f"check_metainfo: {fault}")
    print(f"check_metainfo: {component_id} is valid and matches what was installed")


if __name__ == "__main__":
    main()
