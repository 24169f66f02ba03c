"""The ledger window's month beside its wages and the client's answer, as a clerk works them in the
real program (talvex --ledger-window) under Xvfb: a bonus sheet and a labour sheet imported through
导入月份… with their kind chosen in its dialog, each then shown in a section of its own with the
month's total tax; and 核对申报结果… on the client's export with a difference of each kind planted:
every person and income with its status, the differing cells marked, the counts, and the filter
keeping the 不一致 rows only."""
import os
import subprocess
import sys
import tempfile
import time

from e2e_util import (STAFF, STAFF_BONUS_TAX, STAFF_LABOUR_TAX, App, check, choose_file, money, staff_bonus_sheet,
                      staff_client_export, staff_first_row_tax, staff_labour_sheet, staff_sheet, wait_for, xvfb)

WINDOW = "工资薪金台账"
RECONCILE = "核对申报结果"


def controls(app, window=WINDOW):
    return app.state()["controls"].get(window, {"places": {}, "texts": {}, "tables": {}})


def click_control(app, name, window=WINDOW):
    x, y, w, h = wait_for(lambda: controls(app, window)["places"].get(name), 10, what=f"{name} in {window}")
    app.click_at(x + w // 2, y + h // 2)


def status(app):
    return controls(app)["texts"].get("lblImportStatus", "")


def import_sheet(app, path, kind_steps):
    """导入月份… with the sheet's kind chosen `kind_steps` below 工资薪金 in the dialog's box."""
    click_control(app, "btnImportMonth")
    choose_file(app, "选择工资表", path)
    wait_for(lambda: app.window("^导入月份$"), 10, what="the 导入月份 dialog")
    # From the month (the dialog's focus) back to the kind, which the arrow keys change.
    app.press_in("^导入月份$", "shift+Tab")
    for _ in range(kind_steps):
        app.press_in("^导入月份$", "Down")
    app.press_in("^导入月份$", "Return")
    wait_for(lambda: status(app).startswith("已导入"), 60, what=f"the import's end (status {status(app)!r})")


def main(talvex_probe, talvex_calc):
    data = tempfile.TemporaryDirectory()
    work = tempfile.TemporaryDirectory()
    env_base = dict(os.environ, XDG_DATA_HOME=data.name, HOME=work.name)
    sheet = os.path.join(work.name, "2025-08.csv")
    with open(sheet, "w", encoding="utf-8") as f:
        f.write(staff_sheet(1))
    subprocess.run([talvex_calc, "roster", "import", "--month", "2025-08", sheet], env=env_base, check=True,
                   stdout=subprocess.DEVNULL)
    bonus = os.path.join(work.name, "2025-08-年终奖.csv")
    labour = os.path.join(work.name, "2025-08-劳务.csv")
    answer = os.path.join(work.name, "申报结果.csv")
    text, expected = staff_client_export()
    for path, content in [(bonus, staff_bonus_sheet()), (labour, staff_labour_sheet()), (answer, text)]:
        with open(path, "w", encoding="utf-8") as f:
            f.write(content)
    wages_tax = sum(staff_first_row_tax(wage, child + elderly) for _, wage, child, elderly in STAFF)

    with xvfb(screen="1600x1000x24") as env:
        env = dict(env, XDG_DATA_HOME=data.name, HOME=work.name)
        app = App(env, talvex_probe, probe=True, args=["--ledger-window"], first_window=f"^{WINDOW}$")
        try:
            wait_for(lambda: controls(app)["texts"].get("lblLedgerCount") == "2025-08：共 12 人", 10,
                     what="the month's wages")
            check("pnlLedgerSections" not in controls(app)["places"],
                  "a month of wages alone shows no sections, as the window always was")

            import_sheet(app, bonus, 1)
            check(status(app) == "已导入 2025-08 的全年一次性奖金：1 人。", f"the bonus is imported ({status(app)!r})")
            import_sheet(app, labour, 2)
            check(status(app) == "已导入 2025-08 的劳务报酬：1 人。", f"the labour is imported ({status(app)!r})")
            shown = controls(app)
            texts, tables = shown["texts"], shown["tables"]
            check(texts.get("lblBonusSection") == "全年一次性奖金收入（1 人）"
                  and texts.get("lblLabourSection") == "劳务报酬所得（1 笔）",
                  f"each sheet has its section ({texts.get('lblBonusSection')!r}, {texts.get('lblLabourSection')!r})")
            bonus_table = tables["grdBonus"]
            tax_column = bonus_table["headings"].index("应扣缴税额")
            check(bonus_table["rows"][0][1] == "张伟" and bonus_table["rows"][0][tax_column] == money(STAFF_BONUS_TAX)
                  and bonus_table["rows"][1][1] == "合计",
                  f"the bonus's section has 张伟's tax and a 合计 row ({bonus_table['rows']})")
            labour_table = tables["grdLabour"]
            check(labour_table["rows"][0][labour_table["headings"].index("所得项目")] == "一般劳务报酬所得",
                  "the labour's section names the payment's 所得项目")
            month_tax = wages_tax + STAFF_BONUS_TAX + STAFF_LABOUR_TAX
            grouped = lambda cents: f"{cents // 100:,}.{cents % 100:02d}"  # noqa: E731
            check(texts.get("lblMonthTax", "").startswith(f"本月扣缴税额合计 {grouped(month_tax)} 元"),
                  f"the month's tax is the three together ({texts.get('lblMonthTax')!r})")
            check(tables["grdLedger"]["row_count"] == 12, "the wages' table still shows the dozen")

            click_control(app, "btnReconcile")
            choose_file(app, "选择扣缴客户端导出的申报数据（2025-08）", answer)
            wait_for(lambda: app.window(f"^{RECONCILE}$"), 10, what="the reconciliation")
            shown = controls(app, RECONCILE)
            table = shown["tables"]["grdReconcile"]
            headings = table["headings"]
            check(headings[:4] == ["证件号码", "姓名", "所得项目", "状态"]
                  and headings[4:] == ["本期收入（账本）", "本期收入（申报）", "应补(退)税额（账本）", "应补(退)税额（申报）"],
                  f"the columns that differ anywhere, ours and theirs ({headings})")
            got = {(row[1], row[2]): row[3] for row in table["rows"]}
            check(got == expected, f"every person and income has its status ({got})")
            marked = {(table["rows"][r][1], headings[c]) for r, c in table["marked"]}
            check(marked == {("王芳", "应补(退)税额（账本）"), ("王芳", "应补(退)税额（申报）"),
                             ("李娜", "本期收入（账本）"), ("李娜", "本期收入（申报）")},
                  f"the differing cells, and only they, are marked ({sorted(marked)})")
            li = next(row for row in table["rows"] if row[1] == "李娜" and row[2] == "正常工资薪金所得")
            check(li[4:6] == ["6,800.00", "6,900.00"], f"李娜's wage, ours and theirs ({li})")
            counts = shown["texts"].get("lblReconcileCounts")
            check(counts == "共 15 项，一致 11，不一致 2，未申报 1，账本中没有 1", f"the counts ({counts!r})")

            click_control(app, "cbReconcileStatus", RECONCILE)
            time.sleep(0.5)
            app.keys("Down")
            app.keys("Return")
            table = wait_for(lambda: (lambda t: t if t["row_count"] == 2 else None)(
                controls(app, RECONCILE)["tables"]["grdReconcile"]), 10, what="the filter to 不一致")
            check({row[3] for row in table["rows"]} == {"不一致"}, f"不一致 keeps those two ({table['rows']})")
            app.press_in(f"^{RECONCILE}$", "Escape")
            wait_for(lambda: not app.window(f"^{RECONCILE}$"), 10, what="the reconciliation to close")
            check(status(app) == "已核对 申报结果.csv：4 项需要查看。", f"the window says so ({status(app)!r})")
        finally:
            app.close()
    work.cleanup()
    data.cleanup()
    print("1 passed, 0 failed")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
