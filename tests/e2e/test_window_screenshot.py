"""Print Screen in the window, on a private Xvfb: the page on screen saved as
a picture in the user's pictures folder (a scratch home's), the title saying
where for a few seconds, and nothing printed."""

import os
import re
import subprocess

from harness import DRAWING_BYTES, EXIT_OK, LIGHT_BLUE, PAGE_HEIGHT, PAGE_WIDTH, wait_until
from test_window import wait_for_page
from window_run import TO_A_STILL_PAGE, start_in_window

TITLE = "Spindles"
SAVED = TITLE + " \u2014 saved ~/Pictures/"
# Each page pixel a block of 5 x 6 pixels: the 4:3 picture.
BLOCK_WIDTH, BLOCK_HEIGHT = 5, 6
COLOURS = {0: (0, 0, 0), 9: LIGHT_BLUE}


def home_with_pictures(work_dir):
    """A home whose user's folders name Pictures in it, as a desktop's do."""
    home = os.path.join(work_dir, "home")
    os.makedirs(os.path.join(home, ".config"))
    os.mkdir(os.path.join(home, "Pictures"))
    with open(os.path.join(home, ".config", "user-dirs.dirs"), "w") as f:
        f.write('XDG_PICTURES_DIR="$HOME/Pictures"\n')
    return home


def picture_rgb(path):
    """(width, height, RGB bytes) of a PNG file, as ImageMagick reads it."""
    size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True,
                          text=True, check=True, timeout=60).stdout.split()
    rgb = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True,
                         check=True, timeout=60).stdout
    return int(size[0]), int(size[1]), rgb


def enlarged_rgb(page):
    """The RGB bytes of the page with each pixel a block of its colour."""
    rows = []
    for row in range(PAGE_HEIGHT):
        line = b"".join(bytes(COLOURS[page[row * PAGE_WIDTH + column]]) * BLOCK_WIDTH
                        for column in range(PAGE_WIDTH))
        rows.append(line * BLOCK_HEIGHT)
    return b"".join(rows)


def test_print_screen_saves_the_page_shown_and_the_title_says_where(x_session, start_spindles,
                                                                     expected_page, work_dir):
    home = home_with_pictures(work_dir)
    pictures = os.path.join(home, "Pictures")
    env = {k: v for k, v in x_session.env.items() if k != "XDG_CONFIG_HOME"}
    env["HOME"] = home
    page = expected_page(DRAWING_BYTES, 0)
    program, window = start_in_window(x_session, start_spindles, feed=TO_A_STILL_PAGE, env=env)
    wait_for_page(x_session, window, page, DRAWING_BYTES / 60 + 30, "the still page", program)

    x_session.key(window, "Print")
    saved = wait_until("a picture in the pictures folder",
                       lambda: [name for name in os.listdir(pictures)
                                if not name.startswith(".")], timeout=15)
    assert len(saved) == 1, saved
    name = saved[0]
    assert re.fullmatch(r"spindles-\d{4}(-\d\d){5}\.png", name), name

    def changed_title():
        title = x_session.window_name(window)
        return title if title != TITLE else None
    assert wait_until("the title saying where", changed_title, timeout=15) == SAVED + name

    width, height, rgb = picture_rgb(os.path.join(pictures, name))
    assert (width, height) == (PAGE_WIDTH * BLOCK_WIDTH, PAGE_HEIGHT * BLOCK_HEIGHT)
    assert rgb == enlarged_rgb(page), "the picture is not the page shown"

    wait_until("the title back", lambda: x_session.window_name(window) == TITLE, timeout=15)
    assert program.running()
    program.close_input()
    assert program.wait(10) == EXIT_OK
    assert program.stderr() == "", f"the window wrote {program.stderr()!r}"
    with open(program.stdout_path) as f:
        assert f.read() == "", "the window printed"
    assert sorted(os.listdir(pictures)) == [name], "a file beside the picture was left"
