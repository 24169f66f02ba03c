"""Pages 1 and 4 end to end: a salary and a fund base typed on page 1, the results read through
their copy buttons, a rate changed and saved on page 4, and the program restarted with it."""
import os
import sys
import tempfile
import time

from e2e_util import App, NAV_BUTTONS, check, copied, enter, page_point, settle, wait_for, xvfb

# Page 1 fields (page coordinates): inputs 296 wide, copy buttons at their right end.
SALARY = (80 + 148, 14 + 12)
BASE = (80 + 148, 54 + 12)
COPY = {"edtKCSJ": (80 + 281, 269 + 12), "edtYJGS": (80 + 281, 309 + 12), "edtSHSR": (80 + 281, 349 + 12)}
# Page 4: edtSetGrYangLao inside GroupBox1 at (16, 3); Button1 "保存设置".
PENSION_RATE = (16 + 83 + 60, 3 + 48 + 12)
SAVE = (288 + 45, 378 + 13)


def payroll_results(app):
    app.click(*NAV_BUTTONS["chkBtnSJ"])
    enter(app, SALARY, "8000")
    enter(app, BASE, "6000")
    time.sleep(0.3)
    return [copied(app, COPY[name]) for name in ("edtKCSJ", "edtYJGS", "edtSHSR")]




def main(talvex):
    config = tempfile.TemporaryDirectory()
    hive = os.path.join(config.name, "Talvex", "registry.reg")
    with xvfb() as env:
        app = App(env, talvex, config_dir=config.name)
        try:
            settle(app)
            check(os.path.exists(hive), "the first start creates the registry file")
            results = payroll_results(app)
            check(results == ["6,920.00", "613.00", "6,307.00"],
                  f"8,000 on a base of 6,000 at the default rates (got {results})")

            app.click(*NAV_BUTTONS["chkBtnSetting"])
            app.click(*page_point(*PENSION_RATE))
            app.keys("ctrl+a")
            app.type("9")
            app.click(*page_point(*SAVE))
            time.sleep(0.5)
            with open(hive, encoding="utf-8", errors="replace") as f:
                text = f.read()
            check('"GR_YangLao"=hex:00,00,00,00,00,00,22,40' in text.replace("\r", ""),
                  "保存设置 stores the pension rate 9.0")
            check(text.count("=hex:") == 10, "保存设置 stores all ten rates")
        finally:
            app.close()

        app = App(env, talvex, config_dir=config.name)
        try:
            settle(app)
            app.click(*NAV_BUTTONS["chkBtnSetting"])
            app.click(*page_point(*PENSION_RATE))
            app.keys("ctrl+a", "ctrl+c")
            rate = wait_for(lambda: app.clipboard() or None, 10, what="the rate on the clipboard")
            check(rate == "9.00", f"after a restart page 4 shows the pension rate 9.00 (got {rate!r})")
            results = payroll_results(app)
            check(results == ["6,860.00", "604.00", "6,256.00"],
                  f"after a restart page 1 uses the saved rate (got {results})")
        finally:
            app.close()
    config.cleanup()
    print("1 passed, 0 failed")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
