#!/usr/bin/env python3
"""Takes the README's pictures of the program: each page's window client area under a private
Xvfb, with the default rates, after a click on its navigation button.

    python3 tools/screenshots.py build/talvex docs/screenshots [PAGE...]

PAGE is a navigation button's name (chkBtnJERQ ...); the files are page0.png ... in button order.
Compare two sets with `compare -metric AE a.png b.png null:` (0 means pixel for pixel equal)."""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from e2e_util import App, NAV_BUTTONS, xvfb  # noqa: E402

PAGES = ["chkBtnJERQ", "chkBtnSJ", "chkBtnZL", "chkBtnZC", "chkBtnSetting"]


def main(talvex, out_dir, pages):
    os.makedirs(out_dir, exist_ok=True)
    with xvfb() as env:
        app = App(env, talvex)
        try:
            time.sleep(2.0)  # let the window settle; an early click can be lost
            for name in pages:
                index = PAGES.index(name)
                for _ in range(2):
                    app.click(*NAV_BUTTONS[name])
                # Park the pointer on the banner, so no button shows its hover picture.
                app.xdo("mousemove", "--sync", app.origin[0] + 700, app.origin[1] + 20)
                time.sleep(0.8)
                path = os.path.join(out_dir, f"page{index}.png")
                # Looked up again: the window gets a new native window when the web panes join it.
                wid = app.window("^Talvex$")
                subprocess.run(["import", "-window", wid, path], env=app.env, check=True, timeout=60)
                print(path)
        finally:
            app.close()


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2], sys.argv[3:] or PAGES)
