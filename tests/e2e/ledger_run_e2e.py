"""The payroll run in the ledger window, as a clerk works it in the real program (talvex
--ledger-window) under Xvfb: 工资项目… lists the employer's pay items and takes its housing-fund rate
(one outside 上海's range refused in the dialog, which stays open); 导入工资表… runs the month from a
wage list by the shipped rules, and the table shows the run's columns with the figures talvex-calc
payrun report gives for the same ledger."""
import json
import os
import subprocess
import sys
import tempfile
import time

from e2e_util import STAFF, App, check, choose_file, staff_id, wait_for, xvfb

WINDOW = "工资薪金台账"
TAX_ID = "91310115MA1K4A2B3A"


def controls(app, window=WINDOW):
    return app.state()["controls"].get(window, {"places": {}, "texts": {}, "tables": {}})


def click_control(app, name, window=WINDOW):
    x, y, w, h = wait_for(lambda: controls(app, window)["places"].get(name), 10, what=f"{name} in {window}")
    app.click_at(x + w // 2, y + h // 2)


def type_into(app, window, name, text):
    click_control(app, name, window)
    app.xdo("key", "ctrl+a")
    app.xdo("type", "--delay", "20", text)
    time.sleep(0.2)


def status(app):
    return controls(app)["texts"].get("lblImportStatus", "")


def main(talvex_probe, talvex_calc):
    data = tempfile.TemporaryDirectory()
    work = tempfile.TemporaryDirectory()
    env_base = dict(os.environ, XDG_DATA_HOME=data.name, HOME=work.name)
    calc = lambda *args: subprocess.run([talvex_calc, *args], env=env_base, check=True,  # noqa: E731
                                        capture_output=True, text=True).stdout
    calc("roster", "company", "add", "--tax-id", TAX_ID, "--name", "上海示例贸易有限公司", "--city", "上海")
    items = os.path.join(work.name, "items.csv")
    with open(items, "w", encoding="utf-8") as f:
        f.write("项目,类型\n基本工资,应发\n午餐补助,免税\n工会会费,税后扣款\n")
    calc("payrun", "items", "--set", items)
    wages = os.path.join(work.name, "工资表2025-09.csv")
    with open(wages, "w", encoding="utf-8") as f:
        f.write("工号,姓名,证件类型,证件号码,基本工资,午餐补助,工会会费,缴费基数\n")
        for n, (name, wage, _, _) in enumerate(STAFF, 1):
            f.write(f"A{n:03d},{name},居民身份证,{staff_id(n)},{wage}.00,300.00,{wage // 200}.00,{wage}.00\n")

    with xvfb(screen="1600x1000x24") as env:
        env = dict(env, XDG_DATA_HOME=data.name, HOME=work.name)
        app = App(env, talvex_probe, probe=True, args=["--ledger-window"], first_window=f"^{WINDOW}$")
        items_window = "工资项目 上海示例贸易有限公司"
        try:
            click_control(app, "btnPayItems")
            wait_for(lambda: app.window(f"^{items_window}$"), 10, what="工资项目…")
            shown = controls(app, items_window)
            listed = [row[0] for row in shown["tables"]["grdPayItems"]["rows"]]
            check(listed == ["基本工资", "午餐补助", "工会会费"], f"工资项目… lists the employer's items ({listed})")
            check(shown["texts"].get("lblHousingFundRange") == "上海：5% 至 7%",
                  f"with the city's housing-fund range ({shown['texts'].get('lblHousingFundRange')!r})")
            type_into(app, items_window, "edtHousingFundRate", "12")
            click_control(app, "btnPayItemsSave", items_window)
            refusal = wait_for(lambda: controls(app, items_window)["texts"].get("lblPayItemsRefusal"), 10,
                               what="the refusal")
            check(app.window(f"^{items_window}$") and "12" in refusal,
                  f"a rate outside the range is refused in the dialog ({refusal!r})")
            type_into(app, items_window, "edtHousingFundRate", "7")
            click_control(app, "btnPayItemsSave", items_window)
            wait_for(lambda: not app.window(f"^{items_window}$"), 10, what="the dialog to close")

            click_control(app, "btnImportWageList")
            choose_file(app, "选择工资表", wages)
            wait_for(lambda: app.window("^导入工资表$"), 10, what="the 导入工资表 dialog")
            app.press_in("^导入工资表$", "Return")
            wait_for(lambda: status(app).startswith("已导入"), 60, what=f"the run's end (status {status(app)!r})")
            check(status(app) == "已导入 2025-09：12 人。", f"the month is run ({status(app)!r})")

            table = controls(app)["tables"]["grdLedger"]
            headings = table["headings"]
            for heading in ["基本工资", "午餐补助", "工会会费", "应发合计", "缴费基数", "公积金基数", "住房公积金(个人)",
                            "专项扣除", "个人所得税", "税后扣款", "实发工资", "单位成本"]:
                check(heading in headings, f"the run's column {heading} is shown")
            report = json.loads(calc("payrun", "report", "--month", "2025-09", "--format", "json"))
            grouped = lambda text: f"{int(text.split('.')[0]):,}.{text.split('.')[1]}"  # noqa: E731
            for row, person in zip(table["rows"], report["people"]):
                name = row[headings.index("姓名")]
                check(name == person["name"]
                      and row[headings.index("实发工资")] == grouped(person["net"])
                      and row[headings.index("住房公积金(个人)")] == grouped(person["employee"]["housing_fund"])
                      and row[headings.index("单位成本")] == grouped(person["employer_cost"]),
                      f"{name}'s net, housing fund and cost are the run's ({row})")
            base = STAFF[0][1]
            check(report["people"][0]["employee"]["housing_fund"] == f"{round(base * 0.07)}.00",
                  "the run took the housing-fund rate saved in 工资项目… (7%)")
        finally:
            app.close()
    work.cleanup()
    data.cleanup()
    print("1 passed, 0 failed")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
