"""The ledger window hands out a run month as a clerk does at the month's end: 工资条… saves the
payslips as a PDF (pdftotext finds every name and net pay, the font embedded) and as XLSX strips,
打印工资条… opens the print preview of the same slips, and 申报表… saves the tax client's sheet, which
the ledger's own import reads back to the same withholding in a second ledger.

    ledger_slips_e2e.py TALVEX_PROBE TALVEX_CALC [SHOTS_FOLDER]

With SHOTS_FOLDER, the window and the print preview are also saved there as pictures."""
import json
import os
import subprocess
import sys
import tempfile
import time
import zipfile
from decimal import Decimal

from e2e_util import App, check, resident_id, type_path, wait_for, xvfb

WINDOW = "工资薪金台账"
TAX_ID = "91310115MA1K4A2B3A"
PEOPLE = [("E01", "张伟", "8500"), ("E02", "王芳", "12000"), ("E03", "李娜", "36000")]
# Invented figures, shaped as 上海's are.
RULES = {"cities": {"上海": {
    "pension": [{"from": "2025-01", "floor": "7460", "ceiling": "37302", "employee": "8", "employer": "16",
                 "rounding": "cent", "source": "e2e"}],
    "medical": [{"from": "2025-01", "floor": "7460", "ceiling": "37302", "employee": "2", "employer": "10",
                 "rounding": "cent", "source": "e2e"}],
    "unemployment": "not-applicable",
    "housing_fund": [{"from": "2025-01", "floor": "2690", "ceiling": "37302", "employee_min": "5",
                      "employee_max": "7", "rounding": "yuan", "source": "e2e"}]}}}


def controls(app, window=WINDOW):
    return app.state()["controls"].get(window, {"places": {}, "texts": {}})


def click_control(app, name):
    x, y, w, h = wait_for(lambda: controls(app)["places"].get(name), 10, what=f"{name} in {WINDOW}")
    app.click_at(x + w // 2, y + h // 2)


def save_through(app, button, title, path):
    """Clicks `button` and types `path` into the save chooser it opens (Qt's own chooser gives its
    name field the focus), then waits for the file."""
    click_control(app, button)
    wid = wait_for(lambda: app.window(f"^{title}$"), 10, what=f"the chooser {title}")
    app.xdo("windowfocus", "--sync", wid)
    time.sleep(0.3)
    app.xdo("key", "ctrl+a")
    type_path(app, path)
    time.sleep(0.2)
    app.xdo("key", "Return")
    wait_for(lambda: not app.window(f"^{title}$"), 10, what=f"the chooser {title} to close")
    wait_for(lambda: os.path.exists(path) and os.path.getsize(path) > 0, 20, what=f"{os.path.basename(path)}")
    time.sleep(0.3)


def status(app):
    return controls(app)["texts"].get("lblImportStatus", "")


def snap(app, title, shots, name):
    if shots:
        subprocess.run(["import", "-window", app.window(f"^{title}$"), os.path.join(shots, name)], env=app.env,
                       check=True, timeout=60)


def main(talvex_probe, talvex_calc, shots=None):
    data = tempfile.TemporaryDirectory()
    work = tempfile.TemporaryDirectory()
    env_base = dict(os.environ, XDG_DATA_HOME=data.name, HOME=work.name)

    def calc(*args):
        return subprocess.run([talvex_calc, *args], env=env_base, check=True, capture_output=True, text=True).stdout

    def file(name, text):
        path = os.path.join(work.name, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return path

    # An employer in 上海 with its pay items, and July run from its wage list.
    calc("roster", "company", "add", "--tax-id", TAX_ID, "--name", "榕信科技", "--city", "上海")
    calc("payrun", "items", "--set", file("items.csv", "项目,类型\n基本工资,应发\n午餐补助,免税\n工会费,税后扣款\n"))
    wage_list = "工号,姓名,证件类型,证件号码,基本工资,午餐补助,工会费\n" + "".join(
        f"{number},{name},居民身份证,{resident_id(f'31010119850101{n:03d}')},{pay},300,10\n"
        for n, (number, name, pay) in enumerate(PEOPLE))
    calc("payrun", "run", "--month", "2025-07", "--rules", file("rules.json", json.dumps(RULES, ensure_ascii=False)),
         file("wages.csv", wage_list))
    run = json.loads(calc("payrun", "report", "--month", "2025-07", "--format", "json"))
    check([p["name"] for p in run["people"]] == [p[1] for p in PEOPLE], "the month was run")

    with xvfb(screen="1600x1000x24") as env:
        env = dict(env, XDG_DATA_HOME=data.name, HOME=work.name)
        app = App(env, talvex_probe, probe=True, args=["--ledger-window"], first_window=f"^{WINDOW}$")
        try:
            texts = controls(app)["texts"]
            check(texts.get("lblLedgerCount") == "2025-07：共 3 人",
                  f"the window shows the run month (got {texts.get('lblLedgerCount')!r})")
            snap(app, WINDOW, shots, "ledger-slips-window.png")

            pdf = os.path.join(work.name, "工资条-2025-07.pdf")
            save_through(app, "btnLedgerSlips", "保存工资条", pdf)
            text = subprocess.run(["pdftotext", "-enc", "UTF-8", pdf, "-"], capture_output=True, text=True).stdout
            missing = [p["name"] for p in run["people"]
                       if p["name"] not in text or f"{Decimal(p['net']):,.2f}" not in text]
            check(not missing, f"工资条… saves a PDF with every name and net pay (missing {missing})")
            fonts = subprocess.run(["pdffonts", pdf], capture_output=True, text=True).stdout.splitlines()[2:]
            check(fonts and all(line.split()[-5] == "yes" for line in fonts), f"its font is embedded ({fonts})")
            check(status(app).startswith("已保存 2025-07 的工资条"), f"the window says so ({status(app)!r})")

            strips = os.path.join(work.name, "工资条-2025-07.xlsx")
            save_through(app, "btnLedgerSlips", "保存工资条", strips)
            with zipfile.ZipFile(strips) as book:
                shared = book.read("xl/sharedStrings.xml").decode("utf-8")
            check(all(p["name"] in shared for p in run["people"]) and shared.count("姓名") >= 1,
                  "and XLSX strips with every name")

            taxsheet = os.path.join(work.name, "申报表-2025-07.xlsx")
            save_through(app, "btnLedgerTaxSheet", "保存申报表", taxsheet)
            second = os.path.join(work.name, "second.sqlite")
            subprocess.run([talvex_calc, "roster", "--ledger", second, "import", "--month", "2025-07", taxsheet],
                           env=env_base, check=True, stdout=subprocess.DEVNULL)
            first_report = calc("roster", "report", "--month", "2025-07", "--format", "csv")
            second_report = calc("roster", "--ledger", second, "report", "--month", "2025-07", "--format", "csv")
            check(first_report == second_report,
                  "申报表… saves the tax sheet, which a second ledger imports to the same withholding")

            click_control(app, "btnLedgerPrintSlips")
            preview = "打印工资条 2025-07"
            wait_for(lambda: app.window(f"^{preview}$"), 20, what="the print preview")
            time.sleep(1.0)  # the pages are painted after the dialog shows
            snap(app, preview, shots, "ledger-print-preview.png")
            app.press_in(f"^{preview}$", "Escape")
            wait_for(lambda: not app.window(f"^{preview}$"), 10, what="the print preview to close")
            check(app.window(f"^{WINDOW}$"), "打印工资条… opens the print preview, and the window stays")

            app.close_first_window()
            wait_for(lambda: app.proc.poll() is not None, 10, what="the program to end")
        finally:
            app.close()
    work.cleanup()
    data.cleanup()
    print("1 passed, 0 failed")


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
