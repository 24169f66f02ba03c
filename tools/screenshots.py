#!/usr/bin/env python3
"""Takes the README's pictures of the program: each page's window client area under a private
Xvfb, with the default rates, after a click on its navigation button.

    python3 tools/screenshots.py build/talvex docs/screenshots [PAGE...]

PAGE is a navigation button's name (chkBtnJERQ ...); the files are page0.png ... in button order.
The amount page shows 1234.56 typed in; chkBtnGSYJ, the withholding page, is shown with a worked example typed in (page5.png), and then
its detail window (page5-detail.png); chkBtnComprehensiveIncome, the labour and settlement page, with a labour
payment of 50000 (page6.png) and the settlement's example on its second tab (page6-settlement.png).
Compare two sets with `compare -metric AE a.png b.png null:` (0 means pixel for pixel equal)."""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from e2e_util import (ADDITIONAL, AMOUNT, BONUS, DETAIL, NAV_BUTTONS, PAYMENT, SETTLEMENT_EXAMPLE,  # noqa: E402
                      SETTLEMENT_FIELDS, SETTLEMENT_TAB, SPECIAL, WAGE, App, enter, page_point, wait_for, xvfb)

PAGES = ["chkBtnJERQ", "chkBtnSJ", "chkBtnZL", "chkBtnZC", "chkBtnSetting", "chkBtnGSYJ", "chkBtnComprehensiveIncome"]
# The withholding page's worked example: each field and the whole yuan typed.
WORKED_EXAMPLE = [(WAGE, "30000"), (SPECIAL, "4500"), (ADDITIONAL, "2000"), (BONUS, "36000")]

def park_pointer(app):
    """On the banner, so no button shows its hover picture."""
    app.xdo("mousemove", "--sync", app.origin[0] + 700, app.origin[1] + 20)




def snap(app, window, path):
    # Looked up each time, by title.
    wid = app.window(window)
    subprocess.run(["import", "-window", wid, path], env=app.env, check=True, timeout=60)
    print(path)


def main(talvex, out_dir, pages):
    os.makedirs(out_dir, exist_ok=True)
    with xvfb() as env:
        app = App(env, talvex)
        try:
            # The withholding page last: its detail window stays open over the main window.
            for name in sorted(pages, key=lambda n: n == "chkBtnGSYJ"):
                index = PAGES.index(name)
                app.click(*NAV_BUTTONS[name])
                if name == "chkBtnJERQ":
                    app.click(*page_point(*AMOUNT))
                    app.keys("Home")
                    app.type("1234.5")
                    app.keys("Right")
                    app.type("6")
                if name == "chkBtnGSYJ":
                    for field, digits in WORKED_EXAMPLE:
                        enter(app, field, digits)
                if name == "chkBtnComprehensiveIncome":
                    enter(app, PAYMENT, "50000")
                park_pointer(app)
                time.sleep(0.8)
                snap(app, "^Talvex$", os.path.join(out_dir, f"page{index}.png"))
                if name == "chkBtnComprehensiveIncome":
                    app.click(*page_point(*SETTLEMENT_TAB))
                    for field, digits in SETTLEMENT_EXAMPLE:
                        enter(app, SETTLEMENT_FIELDS[field], digits)
                    park_pointer(app)
                    time.sleep(0.8)
                    snap(app, "^Talvex$", os.path.join(out_dir, f"page{index}-settlement.png"))
                if name == "chkBtnGSYJ":
                    app.click(*page_point(*DETAIL))
                    wait_for(lambda: app.window("^个税预扣明细$"), 10, what="the detail window")
                    park_pointer(app)
                    time.sleep(1.5)
                    snap(app, "^个税预扣明细$", os.path.join(out_dir, f"page{index}-detail.png"))
        finally:
            app.close()


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2], sys.argv[3:] or PAGES)
