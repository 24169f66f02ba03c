#!/usr/bin/env python3
"""Takes the README's pictures of the program: each page's window client area under a private
Xvfb, with the default rates, after a click on its navigation button.

    python3 tools/screenshots.py build/talvex docs/screenshots [PAGE...]

PAGE is a navigation button's name (chkBtnJERQ ...); the files are page0.png ... in button order.
The amount page shows 1234.56 typed in; chkBtnGSYJ, the withholding page, is shown with a worked example typed in (page5.png), and then
its detail window (page5-detail.png); chkBtnComprehensiveIncome, the labour and settlement page, with a labour
payment of 50000 (page6.png), the settlement's example on its second tab (page6-settlement.png) and a
severance of 500000 on an average wage of 100000 on its third (page6-lump.png).
PAGE "ledger" is the payroll ledger window (ledger.png) on a dozen people's January to March, put in
the default ledger of a scratch home folder beforehand with talvex-calc roster (cli/talvex-calc in
the program's build folder), on a screen wide enough for all its columns.
PAGE "ledger-alone" is the ledger window as `talvex --ledger-window` opens it (ledger-alone.png), on an
employer in 上海 with July and August 2025, and its dialogs: 缴费规则… (ledger-rules.png), 新增单位… refusing
a wrong check character (ledger-new-company.png), 打开账本…'s chooser with 数据库… (ledger-open.png) and
the database dialog (ledger-database.png). It clicks through the e2e probe build
(tests/e2e/talvex_probe in the program's build folder), which tells where each control is.
PAGE "ledger-reconcile" is the dozen's August 2025 with a year-end bonus and a labour payment, the
window showing their sections (ledger-sections.png), and 核对申报结果… on the client's export with
a difference of each kind planted (ledger-reconcile.png). PAGE "ledger-run" is a month run from a
wage list with the employer's pay items (ledger-run.png) and 工资项目… (ledger-pay-items.png).
Compare two sets with `compare -metric AE a.png b.png null:` (0 means pixel for pixel equal)."""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from e2e_util import (ADDITIONAL, AMOUNT, BONUS, DETAIL, LUMP_AMOUNT, LUMP_SECOND, LUMP_TAB, NAV_BUTTONS,  # noqa: E402
                      PAYMENT, PAYROLL_LEDGER,
                      SETTLEMENT_EXAMPLE, SETTLEMENT_FIELDS, SETTLEMENT_TAB, SPECIAL, STAFF, WAGE, App, choose_file,
                      enter, page_point, staff_bonus_sheet, staff_client_export, staff_id, staff_labour_sheet,
                      staff_sheet, wait_for, xvfb)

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


def snap_ledger(talvex, out_dir):
    """The ledger window in a screen of 1600 pixels' width, as on a clerk's wide screen."""
    calc = os.path.join(os.path.dirname(talvex), "cli", "talvex-calc")
    with tempfile.TemporaryDirectory() as home, xvfb(screen="1600x1000x24") as env:
        # The default ledger, shown as ~/.local/share/Talvex/ledger.sqlite.
        env = dict(env, HOME=home)
        env.pop("XDG_DATA_HOME", None)
        for month in (1, 2, 3):
            sheet = os.path.join(home, f"2024-{month:02d}.csv")
            with open(sheet, "w", encoding="utf-8") as f:
                f.write(staff_sheet(month))
            subprocess.run([calc, "roster", "import", "--month", f"2024-{month:02d}", sheet], env=env, check=True)
        app = App(env, talvex)
        try:
            app.click(*NAV_BUTTONS["chkBtnGSYJ"])
            app.click(*page_point(*PAYROLL_LEDGER))
            wait_for(lambda: app.window("^工资薪金台账$"), 10, what="the ledger window")
            # Clear of every window, so that no tool tip shows.
            app.xdo("mousemove", "--sync", 1599, 999)
            time.sleep(1.5)
            snap(app, "^工资薪金台账$", os.path.join(out_dir, "ledger.png"))
        finally:
            app.close()


def click_control(app, window, name):
    """Clicks the middle of a named control of one of the program's windows, as the probe places it."""
    def place():
        return app.state()["controls"].get(window, {}).get("places", {}).get(name)
    x, y, w, h = wait_for(place, 10, what=f"{name} in {window}")
    app.click_at(x + w // 2, y + h // 2)


def snap_ledger_alone(talvex, out_dir):
    """The ledger window alone and its dialogs, in a screen of 1600 pixels' width."""
    build = os.path.dirname(talvex)
    calc = os.path.join(build, "cli", "talvex-calc")
    probe = os.path.join(build, "tests", "e2e", "talvex_probe")
    window = "工资薪金台账"
    with tempfile.TemporaryDirectory() as home, xvfb(screen="1600x1000x24") as env:
        env = dict(env, HOME=home)
        env.pop("XDG_DATA_HOME", None)
        for month in (7, 8):
            sheet = os.path.join(home, f"2025-{month:02d}.csv")
            with open(sheet, "w", encoding="utf-8") as f:
                f.write(staff_sheet(month - 6))
            subprocess.run([calc, "roster", "import", "--month", f"2025-{month:02d}", sheet], env=env, check=True)
        subprocess.run([calc, "roster", "company", "set", "--tax-id", "91310115MA1K4A2B3A", "--name",
                        "上海示例贸易有限公司", "--city", "上海"], env=env, check=True)
        app = App(env, probe, probe=True, args=["--ledger-window"], first_window=f"^{window}$")

        def clear_and_snap(title, name):
            wait_for(lambda: app.window(f"^{title}$"), 10, what=title)
            app.xdo("mousemove", "--sync", 1599, 999)
            time.sleep(1.0)
            snap(app, f"^{title}$", os.path.join(out_dir, name))

        try:
            clear_and_snap(window, "ledger-alone.png")
            click_control(app, window, "btnContributionRules")
            clear_and_snap("缴费规则 上海", "ledger-rules.png")
            app.press_in("^缴费规则 上海$", "Escape")
            click_control(app, window, "btnAddCompany")
            wait_for(lambda: app.window("^新增单位$"), 10, what="新增单位")
            app.xdo("type", "--delay", "20", "91310115MA1K4A2B3B")
            app.keys("Tab")
            app.xdo("type", "--delay", "20", "Pudong Consulting")
            app.keys("Return")
            clear_and_snap("新增单位", "ledger-new-company.png")
            app.press_in("^新增单位$", "Escape")
            click_control(app, window, "btnOpenLedger")
            clear_and_snap("打开账本", "ledger-open.png")
            click_control(app, "打开账本", "btnLedgerDatabase")
            wait_for(lambda: app.window("^打开数据库中的账本$"), 10, what="the database dialog")
            for field, text in [("edtDatabaseHost", "db.example"), ("edtDatabaseName", "payroll"),
                                ("edtDatabaseRole", "clerk")]:
                click_control(app, "打开数据库中的账本", field)
                app.xdo("type", "--delay", "20", text)
            clear_and_snap("打开数据库中的账本", "ledger-database.png")
            app.press_in("^打开数据库中的账本$", "Escape")
        finally:
            app.close()


def ledger_alone(talvex, env, window):
    """The ledger window alone in the probe build, and a function snapping a window of it."""
    probe = os.path.join(os.path.dirname(talvex), "tests", "e2e", "talvex_probe")
    app = App(env, probe, probe=True, args=["--ledger-window"], first_window=f"^{window}$")

    def clear_and_snap(title, path):
        wait_for(lambda: app.window(f"^{title}$"), 10, what=title)
        app.xdo("mousemove", "--sync", 1599, 999)
        time.sleep(1.0)
        snap(app, f"^{title}$", path)
    return app, clear_and_snap


def snap_ledger_reconcile(talvex, out_dir):
    """The month's bonus and labour sections, and the reconciliation, in a screen 1600 pixels wide."""
    calc = os.path.join(os.path.dirname(talvex), "cli", "talvex-calc")
    window = "工资薪金台账"
    with tempfile.TemporaryDirectory() as home, xvfb(screen="1600x1000x24") as env:
        env = dict(env, HOME=home)
        env.pop("XDG_DATA_HOME", None)
        text, _ = staff_client_export()
        files = {"2025-08.csv": staff_sheet(1), "bonus.csv": staff_bonus_sheet(), "labour.csv": staff_labour_sheet(),
                 "申报结果-2025-08.csv": text}
        for name, content in files.items():
            with open(os.path.join(home, name), "w", encoding="utf-8") as f:
                f.write(content)
        for kind, name in [("wages", "2025-08.csv"), ("bonus", "bonus.csv"), ("labour", "labour.csv")]:
            subprocess.run([calc, "roster", "import", "--month", "2025-08", "--kind", kind, os.path.join(home, name)],
                           env=env, check=True)
        subprocess.run([calc, "roster", "company", "set", "--tax-id", "91310115MA1K4A2B3A", "--name",
                        "上海示例贸易有限公司", "--city", "上海"], env=env, check=True)
        app, clear_and_snap = ledger_alone(talvex, env, window)
        try:
            clear_and_snap(window, os.path.join(out_dir, "ledger-sections.png"))
            click_control(app, window, "btnReconcile")
            choose_file(app, "选择扣缴客户端导出的申报数据（2025-08）", os.path.join(home, "申报结果-2025-08.csv"))
            clear_and_snap("核对申报结果", os.path.join(out_dir, "ledger-reconcile.png"))
        finally:
            app.close()


def snap_ledger_run(talvex, out_dir):
    """A month run from a wage list in 上海 by the shipped rules, and its employer's pay items."""
    calc = os.path.join(os.path.dirname(talvex), "cli", "talvex-calc")
    window = "工资薪金台账"
    with tempfile.TemporaryDirectory() as home, xvfb(screen="1600x1000x24") as env:
        env = dict(env, HOME=home)
        env.pop("XDG_DATA_HOME", None)
        subprocess.run([calc, "roster", "company", "add", "--tax-id", "91310115MA1K4A2B3A", "--name",
                        "上海示例贸易有限公司", "--city", "上海"], env=env, check=True)
        items = os.path.join(home, "items.csv")
        with open(items, "w", encoding="utf-8") as f:
            f.write("项目,类型\n基本工资,应发\n岗位津贴,应发\n午餐补助,免税\n考勤扣款,扣发\n工会会费,税后扣款\n")
        subprocess.run([calc, "payrun", "items", "--set", items], env=env, check=True)
        wages = os.path.join(home, "工资表2025-09.csv")
        with open(wages, "w", encoding="utf-8") as f:
            f.write("工号,姓名,证件类型,证件号码,基本工资,岗位津贴,午餐补助,考勤扣款,工会会费,缴费基数\n")
            for n, (name, wage, _, _) in enumerate(STAFF, 1):
                allowance = wage // 10 // 100 * 100
                absence = 200 if n % 5 == 0 else 0
                f.write(f"A{n:03d},{name},居民身份证,{staff_id(n)},{wage - allowance}.00,{allowance}.00,300.00,"
                        f"{absence}.00,{wage // 200}.00,{wage}.00\n")
        subprocess.run([calc, "payrun", "run", "--month", "2025-09", wages], env=env, check=True)
        app, clear_and_snap = ledger_alone(talvex, env, window)
        try:
            clear_and_snap(window, os.path.join(out_dir, "ledger-run.png"))
            click_control(app, window, "btnPayItems")
            clear_and_snap("工资项目 上海示例贸易有限公司", os.path.join(out_dir, "ledger-pay-items.png"))
            app.press_in("^工资项目 上海示例贸易有限公司$", "Escape")
        finally:
            app.close()


def main(talvex, out_dir, pages):
    os.makedirs(out_dir, exist_ok=True)
    if "ledger-reconcile" in pages:
        snap_ledger_reconcile(talvex, out_dir)
        pages = [p for p in pages if p != "ledger-reconcile"]
    if "ledger-run" in pages:
        snap_ledger_run(talvex, out_dir)
        pages = [p for p in pages if p != "ledger-run"]
    if "ledger-alone" in pages:
        snap_ledger_alone(talvex, out_dir)
        pages = [p for p in pages if p != "ledger-alone"]
    if "ledger" in pages:
        snap_ledger(talvex, out_dir)
        pages = [p for p in pages if p != "ledger"]
    if not pages:
        return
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
                    # The severance's worked example on the third tab.
                    app.click(*page_point(*LUMP_TAB))
                    enter(app, LUMP_AMOUNT, "500000")
                    enter(app, LUMP_SECOND, "100000")
                    park_pointer(app)
                    time.sleep(0.8)
                    snap(app, "^Talvex$", os.path.join(out_dir, f"page{index}-lump.png"))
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
    main(os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3:] or PAGES + ["ledger"])
