"""The ledger window as a clerk starts it from the menu entry 工资台账 (talvex --ledger-window): the
window alone, with no calculator; 缴费规则… showing the shipped rules of the employer's city for the
month shown; an employer added with 新增单位… (a wrong check character refused in the dialog, then
put right), which the employer box then shows and works on; and closing the window ends the
program."""
import json
import os
import subprocess
import sys
import tempfile
import time

from e2e_util import App, check, staff_sheet, wait_for, xvfb

WINDOW = "工资薪金台账"
FIRST_ID = "91310115MA1K4A2B3A"
GOOD_ID = "91110108MA01000010"
BAD_ID = "91110108MA01000011"  # the same code with a wrong check character


def controls(app, window):
    return app.state()["controls"].get(window, {"places": {}, "texts": {}})


def click_control(app, window, name):
    x, y, w, h = wait_for(lambda: controls(app, window)["places"].get(name), 10, what=f"{name} in {window}")
    app.click_at(x + w // 2, y + h // 2)


def type_into(app, window, name, text):
    click_control(app, window, name)
    app.xdo("key", "ctrl+a")
    app.xdo("type", "--delay", "20", text)
    time.sleep(0.2)


def main(talvex_probe, talvex_calc):
    data = tempfile.TemporaryDirectory()
    work = tempfile.TemporaryDirectory()
    env_base = dict(os.environ, XDG_DATA_HOME=data.name, HOME=work.name)
    # The ledger's first employer, made by a first import, then given a tax id and a city.
    sheet = os.path.join(work.name, "2025-08.csv")
    with open(sheet, "w", encoding="utf-8") as f:
        f.write(staff_sheet(1))
    subprocess.run([talvex_calc, "roster", "import", "--month", "2025-08", sheet], env=env_base, check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run([talvex_calc, "roster", "company", "set", "--tax-id", FIRST_ID, "--city", "上海"],
                   env=env_base, check=True, stdout=subprocess.DEVNULL)
    ledger_file = os.path.join(data.name, "Talvex", "ledger.sqlite")

    with xvfb() as env:
        env = dict(env, XDG_DATA_HOME=data.name, HOME=work.name)
        app = App(env, talvex_probe, probe=True, args=["--ledger-window"], first_window=f"^{WINDOW}$")
        try:
            state = app.state()
            check(app.titles() == [WINDOW] and state["windows"] == [WINDOW] and "caption" not in state,
                  f"--ledger-window shows the ledger window alone (windows {app.titles()})")
            texts = controls(app, WINDOW)["texts"]
            check(texts.get("lblLedgerCount") == "2025-08：共 12 人",
                  f"on the default ledger's month (got {texts.get('lblLedgerCount')!r})")
            check("cbLedgerCompany" not in controls(app, WINDOW)["places"],
                  "one employer: no employer box, as the window always was")

            # The rules shipped beside the program: 上海's housing fund from 2025-07.
            click_control(app, WINDOW, "btnContributionRules")
            wait_for(lambda: app.window("^缴费规则 上海$"), 10, what="the rules of 上海")
            housing = controls(app, "缴费规则 上海")["texts"].get("lblRules_housing_fund", "")
            check("2025-08 适用自 2025-07 起的规定" in housing,
                  f"缴费规则… shows the shipped rules of the employer's city for the month shown ({housing!r})")
            app.press_in("^缴费规则 上海$", "Escape")
            wait_for(lambda: not app.window("^缴费规则 上海$"), 10, what="the rules to close")

            click_control(app, WINDOW, "btnAddCompany")
            wait_for(lambda: app.window("^新增单位$"), 10, what="the 新增单位 dialog")
            type_into(app, "新增单位", "edtCompanyTaxId", BAD_ID)
            type_into(app, "新增单位", "edtCompanyName", "Yi Trading")
            app.keys("Return")
            refusal = wait_for(lambda: controls(app, "新增单位")["texts"].get("lblCompanyRefusal"), 10,
                               what="the refusal in the dialog")
            check("校验码不对" in refusal and BAD_ID in refusal and app.window("^新增单位$"),
                  f"a wrong check character is refused in the dialog, which stays open ({refusal!r})")

            # The tax id is selected for typing over.
            app.xdo("type", "--delay", "20", GOOD_ID)
            app.keys("Return")
            wait_for(lambda: not app.window("^新增单位$"), 10, what="the dialog to close")
            texts = controls(app, WINDOW)["texts"]
            check(texts.get("lblImportStatus") == f"已添加扣缴单位 Yi Trading（{GOOD_ID}）。",
                  f"the window says so (status {texts.get('lblImportStatus')!r})")
            check("cbLedgerCompany" in controls(app, WINDOW)["places"], "two employers: the employer box shows")
            check("lblLedgerCount" not in texts or texts["lblLedgerCount"] == "",
                  "the new employer is the one shown: no month yet")

            listed = subprocess.run([talvex_calc, "roster", "--ledger", ledger_file, "company", "list",
                                     "--format", "json"], env=env_base, check=True, capture_output=True, text=True)
            companies = json.loads(listed.stdout)["companies"]
            check([c["tax_id"] for c in companies] == [FIRST_ID, GOOD_ID] and companies[1]["name"] == "Yi Trading",
                  f"the ledger holds the new employer after the first ({companies})")

            app.close_first_window()
            wait_for(lambda: app.proc.poll() is not None, 10, what="the program to end")
            check(app.proc.returncode == 0, f"closing the window ends the program (status {app.proc.returncode})")
        finally:
            app.close()
    work.cleanup()
    data.cleanup()
    print("1 passed, 0 failed")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
