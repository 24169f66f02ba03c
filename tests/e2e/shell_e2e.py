"""The main window end to end: start-up state, page 0 and its copy button, navigation, About, exit."""
import subprocess
import sys

from e2e_util import App, NAV_BUTTONS, check, page_point, wait_for, xvfb

CAPITALS = "壹仟贰佰叁拾肆圆伍角陆分"
PAGES = [("chkBtnSJ", 1, "四金及个税计算"), ("chkBtnZL", 2, "滞纳金计算"),
         ("chkBtnZC", 3, "固定资产折旧计算"), ("chkBtnSetting", 4, "系统参数设置"),
         ("chkBtnComprehensiveIncome", 6, "劳务报酬及年度汇算"), ("chkBtnJERQ", 0, "金额大写")]


def main(talvex, probe):
    with xvfb() as env:
        app = App(env, probe, probe=True)
        try:
            # One click as soon as the window shows, while the web panes are still joining it, is
            # taken: the window is made as the panes need it, so it is never made anew under the
            # pointer.
            app.click(*NAV_BUTTONS["chkBtnSJ"])
            wait_for(lambda: app.state()["page"] == 1, 10, what="page 1 after one early click")
            print("ok: one click as the window shows changes the page")
            app.click(*NAV_BUTTONS["chkBtnJERQ"])
            wait_for(lambda: app.state()["page"] == 0, 10, what="page 0 again")

            s = app.state()
            check(s["caption"] == "金额大写", "caption reads 金额大写 after start")
            check(s["page"] == 0, "page 0 shows after start")
            check(s["checked"] == ["chkBtnJERQ"], "only chkBtnJERQ is checked")
            check(s["texts"]["edtDXJE"] == "", "the capitals field is empty before any change")

            # Type 1234.56 into the amount field from the start of its text. Digits typed after the
            # point go in front of the caret's digit, so the user steps over the 5 before the 6.
            app.click(*page_point(80 + 148, 14 + 12))
            app.keys("Home")
            app.type("1234.5")
            app.keys("Right")
            app.type("6")
            s = wait_for(lambda: (lambda st: st if st["texts"]["edtDXJE"] == CAPITALS else None)(app.state()),
                         10, what="capitals")
            check(s["texts"]["edtXXJE"] == "1,234.56", "the amount field shows 1,234.56")

            # The copy button sits at the right end of the capitals field.
            app.click(*page_point(80 + 281, 54 + 10))
            wait_for(lambda: "完成" in app.state()["windows"], 10, what="the copy box")
            # The title bars read exactly the captions; Qt must not add the program's name.
            titles = wait_for(lambda: (lambda t: t if "完成" in t else None)(app.titles()), 10,
                              what=f"a window titled exactly 完成 (titles {app.titles()})")
            check(titles == ["Talvex", "完成"], f"the copy box is titled 完成 beside the main window (got {titles})")
            check(app.clipboard() == CAPITALS, "the capitals are on the X clipboard")
            app.press_in("^完成$")
            wait_for(lambda: "完成" not in app.state()["windows"], 10, what="the copy box to close")

            for name, index, caption in PAGES:
                app.click(*NAV_BUTTONS[name])
                s = wait_for(lambda: (lambda st: st if st["page"] == index else None)(app.state()), 10,
                             what=f"page {index}")
                check(s["caption"] == caption and s["checked"] == [name], f"{name} shows page {index}, {caption}")

            # An edited rate asks on leaving page 4; No drops the edit.
            app.click(*NAV_BUTTONS["chkBtnSetting"])
            app.click(*page_point(16 + 83 + 60, 3 + 48 + 12))
            app.keys("ctrl+a")
            app.type("9")
            app.click(*NAV_BUTTONS["chkBtnJERQ"])
            wait_for(lambda: "询问" in app.titles(), 10, what=f"a window titled exactly 询问 (titles {app.titles()})")
            print("ok: the question box is titled 询问")
            app.press_in("询问", "n")
            wait_for(lambda: app.state()["page"] == 0, 10, what="page 0 after No")

            app.click(*NAV_BUTTONS["btnAbout"])
            wait_for(lambda: "关于" in app.state()["windows"], 10, what="the About box")
            wait_for(lambda: "关于" in app.titles(), 10, what=f"a window titled exactly 关于 (titles {app.titles()})")
            print("ok: About opens, titled 关于")
            app.press_in("^关于$")
            wait_for(lambda: "关于" not in app.state()["windows"], 10, what="the About box to close")
            print("ok: About closes")
            check(app.state()["texts"]["edtXXJE"] == "1,234.56", "the program keeps working")
        finally:
            app.close()

        # The plain program: the Exit button ends it with status 0.
        app = App(env, talvex)
        app.click(*NAV_BUTTONS["btnExit"])
        try:
            code = app.proc.wait(10)
        except subprocess.TimeoutExpired:
            code = None
        app.close()
        check(code == 0, f"btnExit ends the process with status 0 (got {code})")
    print("1 passed, 0 failed")


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
