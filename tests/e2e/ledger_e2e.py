"""The payroll ledger window end to end: opened from the withholding page of the real program with
its data folder in a scratch place, a large month imported through the file chooser with its
progress bar in sight, a dozen people's month imported after it, and that month exported through
the chooser as CSV and as JSON, whose figures are checked against the rule worked out here."""
import csv
import io
import json
import os
import sys
import tempfile
import time

from e2e_util import (App, NAV_BUTTONS, PAYROLL_LEDGER, STAFF, check, money, page_point, resident_id, settle,
                      staff_first_row_tax, staff_sheet, wait_for, xvfb)

WINDOW = "工资薪金台账"
BIG = 60000  # people in the large month


def controls(app, window=WINDOW):
    return app.state()["controls"].get(window, {"places": {}, "texts": {}})


def click_control(app, name, window=WINDOW):
    x, y, w, h = wait_for(lambda: controls(app, window)["places"].get(name), 10, what=f"{name} in {window}")
    app.click_at(x + w // 2, y + h // 2)


def choose_file(app, title, path):
    """Types a path into the file chooser's name field (Qt's own chooser gives it the focus) and
    takes it with Enter."""
    wid = wait_for(lambda: app.window(f"^{title}$"), 10, what=f"the file chooser {title}")
    app.xdo("windowfocus", "--sync", wid)
    time.sleep(0.3)
    app.xdo("key", "ctrl+a")
    app.xdo("type", "--delay", "10", path)
    time.sleep(0.2)
    app.xdo("key", "Return")
    wait_for(lambda: not app.window(f"^{title}$"), 10, what=f"the file chooser {title} to close")


def status(app):
    return controls(app)["texts"].get("lblImportStatus", "")


def import_month(app, path, watch_progress=False):
    click_control(app, "btnImportMonth")
    choose_file(app, "选择工资表", path)
    # The month comes from the file's name; Enter takes it.
    app.press_in("^导入月份$")
    wait_for(lambda: status(app).startswith("已导入"), 120, what=f"the import's end (status {status(app)!r})")
    if watch_progress:
        # Painted while the import ran (never before it), and gone when it ended.
        return "prgImport" in app.state()["painted"] and "prgImport" not in controls(app)["places"]
    return False


def export(app, path):
    click_control(app, "btnExportLedger")
    choose_file(app, "导出", path)
    wait_for(lambda: os.path.exists(path), 20, what=f"the exported {os.path.basename(path)}")
    time.sleep(0.3)


def main(talvex_probe):
    data = tempfile.TemporaryDirectory()
    work = tempfile.TemporaryDirectory()
    big = os.path.join(work.name, "2024-01.csv")
    with open(big, "w", encoding="utf-8") as f:
        f.write("工号,姓名,证件类型,证件号码,本期收入,基本养老保险费\n")
        for n in range(1, BIG + 1):
            f.write(f"E{n},员工{n},居民身份证,{resident_id(f'110105{n:011d}')},{8000 + n % 5000}.00,640.00\n")
    dozen = os.path.join(work.name, "2024-02.csv")
    with open(dozen, "w", encoding="utf-8") as f:
        f.write(staff_sheet(2))

    with xvfb() as env:
        env = dict(env, XDG_DATA_HOME=data.name)
        app = App(env, talvex_probe, probe=True)
        try:
            settle(app)
            app.click(*NAV_BUTTONS["chkBtnGSYJ"])
            app.click(*page_point(*PAYROLL_LEDGER))
            wait_for(lambda: WINDOW in app.state()["windows"], 10, what="the ledger window")
            ledger_file = os.path.join(data.name, "Talvex", "ledger.sqlite")
            check("尚未建立" in status(app) and not os.path.exists(ledger_file),
                  f"工资薪金台账… opens the window on the default ledger, not made yet (status {status(app)!r})")

            check("prgImport" not in app.state()["painted"], "no progress bar before an import")
            check(import_month(app, big, watch_progress=True),
                  "the progress bar shows while a large month imports and goes when it ends")
            check(status(app) == f"已导入 2024-01：{BIG} 人。", f"and the result follows (status {status(app)!r})")
            check(os.path.exists(ledger_file), "the first import makes the ledger in the data folder")

            import_month(app, dozen)
            check(status(app) == "已导入 2024-02：12 人。", f"the dozen's February goes in (status {status(app)!r})")
            texts = controls(app)["texts"]
            check(texts.get("lblLedgerCount") == "2024-02：共 12 人",
                  f"the window shows February's twelve (got {texts.get('lblLedgerCount')!r})")

            expected = [staff_first_row_tax(wage, (child + elderly) * 2) for _, wage, child, elderly in STAFF]
            out_csv = os.path.join(work.name, "february.csv")
            export(app, out_csv)
            with open(out_csv, "rb") as f:
                raw = f.read()
            check(raw.startswith(b"\xef\xbb\xbf"), "the CSV starts with a byte-order mark")
            rows = list(csv.reader(io.StringIO(raw[3:].decode("utf-8"))))
            check(rows[0][1] == "姓名" and rows[0][-1] == "本期应预扣预缴税额" and len(rows) == 14,
                  f"a header, the twelve and the 合计 row (got {len(rows)} rows, header {rows[0]})")
            check([r[1] for r in rows[1:13]] == [s[0] for s in STAFF], "in the order of the month's sheet")
            check([r[-1] for r in rows[1:13]] == [money(t) for t in expected],
                  f"each one's tax as the rule gives it (got {[r[-1] for r in rows[1:13]]})")
            check(rows[13][1] == "合计" and rows[13][-1] == money(sum(expected)), f"the 合计 row (got {rows[13]})")

            out_json = os.path.join(work.name, "february.json")
            export(app, out_json)
            with open(out_json, encoding="utf-8") as f:
                report = json.load(f)
            check(report["month"] == "2024-02" and len(report["people"]) == 12
                  and report["total_tax"] == money(sum(expected)),
                  f"a name ending in .json exports JSON (month {report['month']}, total {report['total_tax']})")
        finally:
            app.close()
    work.cleanup()
    data.cleanup()
    print("1 passed, 0 failed")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
