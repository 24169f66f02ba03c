"""The month's money out from the ledger window, as a clerk hands it on: a wage list with 部门 (one
person split 研发部:33;销售部:33；管理部:34 on an amount that leaves a cent over, one without a
department) and 银行账号 is run through 导入工资表…, then 凭证… saves the vouchers as XLSX and
代发文件… the bank's salary file as CSV. Both are read back as the accounting software and the bank
would: every voucher balances, the wage cost lines add up to the run's 应发合计 and 银行存款 to its
实发合计; the bank file has one row per person paid, their accounts' digits and the run's total.

    ledger_money_e2e.py TALVEX_PROBE TALVEX_CALC [OUTPUT_FOLDER]

With OUTPUT_FOLDER, the two files are also kept there."""
import csv
import io
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET
import zipfile
from decimal import Decimal

from e2e_util import App, check, choose_file, resident_id, type_path, wait_for, xvfb

WINDOW = "工资薪金台账"
TAX_ID = "91310115MA1K4A2B3A"
MONTH = "2025-09"


def luhn(digits):
    """`digits` with the check digit a card number ends in."""
    total = 0
    for i, d in enumerate(reversed(digits)):
        n = int(d) * (2 if i % 2 == 0 else 1)
        total += n - 9 if n > 9 else n
    return digits + str((10 - total % 10) % 10)


# 姓名, 基本工资, 事假扣款 (扣发), 部门, 银行账号 as a clerk types it (spaces and dashes in some);
# everyone also has 300 午餐补助 (免税) and 10 工会会费 (税后扣款). 张伟 is split three ways on an
# amount that leaves a cent over; 陈静 has no department (未分配部门); 黄强's account is a
# passbook's, too short to be a card.
PEOPLE = [("张伟", "10000.01", "", "研发部:33;销售部:33；管理部:34", luhn("622202100012345678")),
          ("王芳", "12000.00", "", "销售部", " ".join(re.findall(".{1,4}", luhn("621700001000123")))),
          ("李娜", "6800.00", "", "研发部", "-".join(re.findall(".{1,4}", luhn("403391000000001")))),
          ("刘洋", "23000.00", "500.00", "管理部", luhn("622848001234567890")),
          ("陈静", "15500.00", "", "", luhn("622588000011112")),
          ("黄强", "5200.00", "", "研发部", "310066771018")]


def controls(app, window=WINDOW):
    return app.state()["controls"].get(window, {"places": {}, "texts": {}, "tables": {}})


def click_control(app, name, window=WINDOW):
    x, y, w, h = wait_for(lambda: controls(app, window)["places"].get(name), 10, what=f"{name} in {window}")
    app.click_at(x + w // 2, y + h // 2)


def status(app):
    return controls(app)["texts"].get("lblImportStatus", "")


def save_through(app, button, title, path):
    """Clicks `button` and types `path` into the save chooser it opens (Qt's own chooser gives its
    name field the focus), then waits for the window to say the file is saved."""
    click_control(app, button)
    wid = wait_for(lambda: app.window(f"^{title}$"), 10, what=f"the chooser {title}")
    app.xdo("windowfocus", "--sync", wid)
    time.sleep(0.3)
    app.xdo("key", "ctrl+a")
    type_path(app, path)
    time.sleep(0.2)
    app.xdo("key", "Return")
    wait_for(lambda: not app.window(f"^{title}$"), 10, what=f"the chooser {title} to close")
    try:
        wait_for(lambda: status(app).startswith(f"已保存 {MONTH} 的"), 20)
    except AssertionError:
        # An error box says why; the probe reads its text.
        others = [c["texts"] for name, c in app.state()["controls"].items() if name != WINDOW]
        raise AssertionError(f"the window does not say {os.path.basename(path)} is saved: status {status(app)!r}, "
                             f"windows {app.titles()} saying {others}, the file there: {os.path.exists(path)}; "
                             f"the program wrote {app.output()!r}") from None


def cents(text):
    return int((Decimal(text) * 100).to_integral_value())


def xlsx_rows(path):
    """The first sheet's rows as lists of cell values (text, or a number's text), by column."""
    ns = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}
    with zipfile.ZipFile(path) as book:
        names = book.namelist()
        shared = []
        if "xl/sharedStrings.xml" in names:
            for si in ET.fromstring(book.read("xl/sharedStrings.xml")).findall("m:si", ns):
                shared.append("".join(t.text or "" for t in si.iter(f"{{{ns['m']}}}t")))
        sheet = ET.fromstring(book.read("xl/worksheets/sheet1.xml"))
    rows = []
    for row in sheet.iter(f"{{{ns['m']}}}row"):
        cells = {}
        for c in row.findall("m:c", ns):
            letters = re.match("[A-Z]+", c.get("r")).group(0)
            column = 0
            for ch in letters:
                column = column * 26 + ord(ch) - ord("A") + 1
            kind, v = c.get("t"), c.find("m:v", ns)
            if kind == "s":
                value = shared[int(v.text)]
            elif kind == "inlineStr":
                value = "".join(t.text or "" for t in c.iter(f"{{{ns['m']}}}t"))
            else:
                value = v.text if v is not None else ""
            cells[column - 1] = value
        rows.append([cells.get(i, "") for i in range(max(cells, default=-1) + 1)])
    return rows


def main(talvex_probe, talvex_calc, keep=None):
    data = tempfile.TemporaryDirectory()
    work = tempfile.TemporaryDirectory()
    env_base = dict(os.environ, XDG_DATA_HOME=data.name, HOME=work.name)

    def calc(*args):
        return subprocess.run([talvex_calc, *args], env=env_base, check=True, capture_output=True, text=True).stdout

    calc("roster", "company", "add", "--tax-id", TAX_ID, "--name", "上海示例贸易有限公司", "--city", "上海")
    items = os.path.join(work.name, "items.csv")
    with open(items, "w", encoding="utf-8") as f:
        f.write("项目,类型\n基本工资,应发\n午餐补助,免税\n事假扣款,扣发\n工会会费,税后扣款\n")
    calc("payrun", "items", "--set", items)
    wages = os.path.join(work.name, f"工资表{MONTH}.csv")
    with open(wages, "w", encoding="utf-8") as f:
        f.write("工号,姓名,证件类型,证件号码,基本工资,午餐补助,事假扣款,工会会费,部门,银行账号,开户行\n")
        for n, (name, pay, leave, department, account) in enumerate(PEOPLE, 1):
            f.write(f"A{n:03d},{name},居民身份证,{resident_id(f'3101011985{n:02d}01{n:03d}')},{pay},300.00,"
                    f"{leave},10.00,{department},{account},中国工商银行上海分行\n")

    with xvfb(screen="1600x1000x24") as env:
        env = dict(env, XDG_DATA_HOME=data.name, HOME=work.name)
        app = App(env, talvex_probe, probe=True, args=["--ledger-window"], first_window=f"^{WINDOW}$")
        try:
            click_control(app, "btnImportWageList")
            choose_file(app, "选择工资表", wages)
            wait_for(lambda: app.window("^导入工资表$"), 10, what="the 导入工资表 dialog")
            app.press_in("^导入工资表$", "Return")
            wait_for(lambda: status(app).startswith("已导入"), 60, what=f"the run's end (status {status(app)!r})")
            check(status(app) == f"已导入 {MONTH}：{len(PEOPLE)} 人。", f"the month is run ({status(app)!r})")
            table = controls(app)["tables"]["grdLedger"]
            shown = [row[table["headings"].index("部门")] for row in table["rows"]] if "部门" in table["headings"] else []
            check(shown[:len(PEOPLE)] == [p[3] for p in PEOPLE], f"the run's table shows 部门 ({shown})")
            report = json.loads(calc("payrun", "report", "--month", MONTH, "--format", "json"))
            totals = report["totals"]

            vouchers = os.path.join(work.name, f"凭证-{MONTH}.xlsx")
            save_through(app, "btnLedgerVouchers", "保存凭证", vouchers)
            rows = xlsx_rows(vouchers)
            headings = rows[0]
            check(headings == ["日期", "凭证字", "凭证号", "摘要", "科目代码", "科目名称", "借方金额", "贷方金额", "部门"],
                  f"凭证… saves the vouchers' sheet in the generic layout ({headings})")
            at = {h: headings.index(h) for h in headings}
            lines = [r + [""] * (len(headings) - len(r)) for r in rows[1:]]
            debit, credit, summaries = {}, {}, {}
            for line in lines:
                number = line[at["凭证号"]]
                debit[number] = debit.get(number, 0) + cents(line[at["借方金额"]] or "0")
                credit[number] = credit.get(number, 0) + cents(line[at["贷方金额"]] or "0")
                summaries[number] = line[at["摘要"]]
            check(list(summaries.values()) == ["计提2025年9月工资", "计提2025年9月社保", "计提2025年9月公积金",
                                               "发放2025年9月工资"],
                  f"the four vouchers of the month ({list(summaries.values())})")
            check(all(debit[n] == credit[n] > 0 for n in debit),
                  f"every voucher's debits equal its credits ({debit} against {credit})")
            check(all(line[at["日期"]] == "2025-09-30" for line in lines), "dated the month's last day")
            wage_cost = {}
            for line in lines:
                if line[at["摘要"]] == "计提2025年9月工资" and cents(line[at["借方金额"]] or "0"):
                    department = line[at["部门"]]
                    wage_cost[department] = wage_cost.get(department, 0) + cents(line[at["借方金额"]])
            check(sum(wage_cost.values()) == cents(totals["gross"]),
                  f"the 工资费用 lines add up to the run's 应发合计 {totals['gross']} ({wage_cost})")
            # 张伟's 10300.01 is 3399.0033, 3399.0033 and 3502.0034: the cent over goes to 管理部,
            # beside 刘洋's 23300 less 500; 研发部 has 李娜's 7100 and 黄强's 5500, 销售部 王芳's 12300.
            check(wage_cost.get("管理部") == cents("3502.01") + cents("23300.00") - cents("500.00")
                  and wage_cost.get("研发部") == cents("3399.00") + cents("7100.00") + cents("5500.00")
                  and wage_cost.get("销售部") == cents("3399.00") + cents("12300.00")
                  and wage_cost.get("未分配部门") == cents("15800.00") and len(wage_cost) == 4,
                  f"by department, the split person's cent over to 管理部 ({wage_cost})")
            bank_line = [line for line in lines if line[at["科目名称"]] == "银行存款"]
            check(len(bank_line) == 1 and cents(bank_line[0][at["贷方金额"]]) == cents(totals["net"]),
                  f"银行存款 is the run's 实发合计 {totals['net']} ({bank_line})")

            bank = os.path.join(work.name, f"代发文件-{MONTH}.csv")
            save_through(app, "btnLedgerBank", "保存代发文件", bank)
            with open(bank, encoding="utf-8-sig", newline="") as f:
                sheet = list(csv.reader(io.StringIO(f.read())))
            check(sheet[0] == ["序号", "账号", "户名", "金额", "备注"], f"代发文件… saves the bank's sheet ({sheet[0]})")
            paid = [p for p in report["people"] if cents(p["net"]) > 0]
            body, total = sheet[1:-1], sheet[-1]
            check(len(body) == len(paid) == len(PEOPLE), f"one row per person paid ({len(body)} of {len(paid)})")
            check([r[1] for r in body] == [re.sub("[ -]", "", p[4]) for p in PEOPLE],
                  f"each account as its digits ({[r[1] for r in body]})")
            check(all(r[2] == p["name"] and r[3] == p["net"] and r[4] == f"工资 {MONTH}" for r, p in zip(body, paid)),
                  "each with the person's name and net pay, two decimals and no grouping")
            check(sum(cents(r[3]) for r in body) == cents(totals["net"]) and total[3] == totals["net"]
                  and "合计" in total, f"the total row is the run's 实发合计 {totals['net']} ({total})")
            check(all(re.fullmatch(r"\d+\.\d\d", r[3]) for r in body + [total]), "amounts with two decimals")
            check(all(os.stat(path).st_mode & 0o777 == 0o600 for path in (vouchers, bank)),
                  "both files readable by their owner only")
            if keep:
                os.makedirs(keep, exist_ok=True)
                for path in (vouchers, bank):
                    shutil.copy(path, keep)

            app.close_first_window()
            wait_for(lambda: app.proc.poll() is not None, 10, what="the program to end")
        finally:
            app.close()
    work.cleanup()
    data.cleanup()
    print("1 passed, 0 failed")


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
